# orvalen-host doing its work end to end: a demo file rendered through each bundle,
# a state saved and loaded, each bundle described.
#
#   cmake -DHOST=<orvalen-host> -DBUNDLE=<ORVALEN.vst3> -DLV2_BUNDLE=<ORVALEN.lv2> -DWORK=<folder>
#         -P CliWorkflow.cmake
cmake_minimum_required (VERSION 3.22)

include ("${CMAKE_CURRENT_LIST_DIR}/RunHost.cmake")

file (REMOVE_RECURSE "${WORK}")
file (MAKE_DIRECTORY "${WORK}")

function (expect_lines output)
    foreach (line IN LISTS ARGN)
        string (FIND "${output}" "${line}\n" found)

        if (found EQUAL -1)
            message (FATAL_ERROR "missing line '${line}' in:\n${output}")
        endif()
    endforeach()
endfunction()

# The channel count and sample rate in a WAV file's format chunk.
function (read_wav_format file channels_var rate_var)
    file (READ "${file}" header HEX LIMIT 256)
    string (FIND "${header}" "666d7420" fmt_at)   # "fmt "

    if (fmt_at EQUAL -1)
        message (FATAL_ERROR "${file} has no format chunk")
    endif()

    # After the chunk's name and size, the format tag (2 bytes), channels (2) and rate (4), little-endian.
    math (EXPR channels_at "${fmt_at} + 20")
    math (EXPR rate_at "${fmt_at} + 24")
    string (SUBSTRING "${header}" ${channels_at} 4 channels_hex)
    string (SUBSTRING "${header}" ${rate_at} 8 rate_hex)

    foreach (field channels rate)
        string (REGEX MATCHALL ".." bytes "${${field}_hex}")
        list (REVERSE bytes)
        list (JOIN bytes "" big_endian)
        math (EXPR value "0x${big_endian}")
        set (${${field}_var} ${value} PARENT_SCOPE)
    endforeach()
endfunction()

function (expect_equal actual expected what)
    if (NOT "${actual}" STREQUAL "${expected}")
        message (FATAL_ERROR "${what}: ${actual}, expected ${expected}")
    endif()
endfunction()

# Rendering: untouched at amount 0, changed at the defaults, mono kept mono at the rate asked for.
run_host (unused generate "${WORK}/demo.wav" --seconds 0.5)
run_host (unused render "${BUNDLE}" "${WORK}/demo.wav" "${WORK}/untouched.wav" --set amount=0 --block 100)
run_host (unused render "${BUNDLE}" "${WORK}/demo.wav" "${WORK}/changed.wav")

file (SHA256 "${WORK}/demo.wav" demo_hash)
file (SHA256 "${WORK}/untouched.wav" untouched_hash)
file (SHA256 "${WORK}/changed.wav" changed_hash)
expect_equal ("${untouched_hash}" "${demo_hash}" "the file rendered at amount 0")

if (changed_hash STREQUAL demo_hash)
    message (FATAL_ERROR "the file rendered at the defaults equals its input")
endif()

run_host (unused generate "${WORK}/mono.wav" --seconds 0.2 --rate 22050 --channels 1)
run_host (unused render "${BUNDLE}" "${WORK}/mono.wav" "${WORK}/mono-out.wav" --rate 44100 --set Pinch=0.5 --block 1)
read_wav_format ("${WORK}/mono-out.wav" channels rate)
expect_equal ("${channels}" 1 "channels of the rendered mono file")
expect_equal ("${rate}" 44100 "sample rate of the rendered mono file")

# State: saved with parameters set by ID and by VST3 ID in hex, loaded into a new instance.
run_host (saved state "${BUNDLE}" --set amount=0.25 --set 0x62797073=1 --save "${WORK}/saved.state")
expect_lines ("${saved}" "parameter.0.value: 0.250000" "parameter.3.value: 1.000000")

run_host (loaded state "${BUNDLE}" --load "${WORK}/saved.state")
expect_lines ("${loaded}" "setState: kResultOk (0)" "parameter.0.title: Amount" "parameter.0.value: 0.250000"
              "parameter.0.text: 0.25" "parameter.3.title: Bypass" "parameter.3.value: 1.000000")

# Description.
run_host (info info "${BUNDLE}")
expect_lines ("${info}" "factory.vendor: Calvessa" "factory.flags: 16 (unicode)" "factory.classCount: 2"
              "class.0.cid: ABCDEF01 9182FAEB 434C5653 4F72766E" "class.1.unicode.category: Component Controller Class"
              "bus.audio.in.0.name: Input" "bus.audio.out.0.channels: 2"
              "parameter.count: 4" "parameter.1.id: 2077459804 (0x7BD3855C)" "parameter.1.shortTitle: Frequenc"
              "parameter.0.defaultText: 0.50" "parameter.3.flags: 65537 (automatable bypass)"
              "programList.0.program.0: Default")

# The LV2 bundle: the same sound as the VST3 bundle, mono included; its state saved
# and loaded; described.
run_host (unused render "${LV2_BUNDLE}" "${WORK}/demo.wav" "${WORK}/changed-lv2.wav")
run_host (unused render "${LV2_BUNDLE}" "${WORK}/mono.wav" "${WORK}/mono-out-lv2.wav" --rate 44100 --set Pinch=0.5 --block 1)

foreach (rendered changed mono-out)
    file (SHA256 "${WORK}/${rendered}.wav" vst3_hash)
    file (SHA256 "${WORK}/${rendered}-lv2.wav" lv2_hash)
    expect_equal ("${lv2_hash}" "${vst3_hash}" "${rendered}.wav rendered through the LV2 bundle")
endforeach()

run_host (saved state "${LV2_BUNDLE}" --set amount=0.25 --set bypass=1 --save "${WORK}/saved-lv2.state")
expect_lines ("${saved}" "parameter.1.value: 0.250000" "parameter.0.value: 1.000000")

run_host (loaded state "${LV2_BUNDLE}" --load "${WORK}/saved-lv2.state")
expect_lines ("${loaded}" "setState: done" "parameter.0.title: Bypass" "parameter.0.value: 1.000000"
              "parameter.1.title: Amount" "parameter.1.value: 0.250000")

run_host (info info "${LV2_BUNDLE}")
expect_lines ("${info}" "plugin.format: LV2" "plugin.uri: urn:calvessa:orvalen" "plugin.name: ORVALEN" "plugin.vendor: Calvessa"
              "plugin.latency: 0" "bus.audio.in.0.channels: 2" "parameter.count: 4" "parameter.1.title: Amount"
              "parameter.1.default: 0.500000" "parameter.2.default: 0.330000")
