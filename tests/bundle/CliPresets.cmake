# The factory presets through orvalen-host, end to end: a preset by name, by its
# .vstpreset file and as the three values all render the same bits, through either
# bundle; --set applies on top of a preset; `response` describes every preset, and
# writes its CSV and PNG; the README's preset table shows the table's values and
# what `response` reports for them.
#
#   cmake -DHOST=<orvalen-host> -DBUNDLE=<ORVALEN.vst3> -DLV2_BUNDLE=<ORVALEN.lv2>
#         -DVST3_PRESETS=<built .vstpreset folder> -DTABLE=<presets/FactoryPresets.csv>
#         -DREADME=<README.md> -DWORK=<folder> -P CliPresets.cmake
cmake_minimum_required (VERSION 3.22)

include ("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PresetTable.cmake")
orvalen_read_preset_table ("${TABLE}")

include ("${CMAKE_CURRENT_LIST_DIR}/RunHost.cmake")

file (REMOVE_RECURSE "${WORK}")
file (MAKE_DIRECTORY "${WORK}")

function (expect_same_file a b what)
    file (SHA256 "${a}" hash_a)
    file (SHA256 "${b}" hash_b)

    if (NOT hash_a STREQUAL hash_b)
        message (FATAL_ERROR "${what}: ${a} and ${b} differ")
    endif()
endfunction()

run_host (unused generate "${WORK}/demo.wav" --seconds 0.5)

set (preset "Laser Zap")
string (REPLACE " " "_" key "${preset}")
set (values --set "amount=${ORVALEN_PRESET_${key}_AMOUNT}" --set "frequency=${ORVALEN_PRESET_${key}_FREQUENCY}"
            --set "pinch=${ORVALEN_PRESET_${key}_PINCH}")

run_host (unused render "${BUNDLE}" "${WORK}/demo.wav" "${WORK}/by-values.wav" ${values})
run_host (unused render "${BUNDLE}" "${WORK}/demo.wav" "${WORK}/by-name.wav" --preset "laser zap")
run_host (unused render "${BUNDLE}" "${WORK}/demo.wav" "${WORK}/by-file.wav" --preset "${VST3_PRESETS}/${preset}.vstpreset")
run_host (unused render "${LV2_BUNDLE}" "${WORK}/demo.wav" "${WORK}/by-name-lv2.wav" --preset "${preset}")
run_host (unused render "${BUNDLE}" "${WORK}/demo.wav" "${WORK}/overridden.wav" --preset "${preset}" --set pinch=0.5)
run_host (unused render "${BUNDLE}" "${WORK}/demo.wav" "${WORK}/overridden-by-values.wav" ${values} --set pinch=0.5)

expect_same_file ("${WORK}/by-name.wav" "${WORK}/by-values.wav" "a preset by name")
expect_same_file ("${WORK}/by-file.wav" "${WORK}/by-values.wav" "a preset by file")
expect_same_file ("${WORK}/by-name-lv2.wav" "${WORK}/by-values.wav" "a preset through the LV2 bundle")
expect_same_file ("${WORK}/overridden.wav" "${WORK}/overridden-by-values.wav" "--set on top of a preset")

# Every preset in one response, with its CSV and PNG.
set (arguments "")

foreach (name IN LISTS ORVALEN_PRESET_NAMES)
    list (APPEND arguments --preset "${name}")
endforeach()

run_host (response response ${arguments} --csv "${WORK}/response.csv" --png "${WORK}/response.png")

file (STRINGS "${WORK}/response.csv" csv_lines)
list (GET csv_lines 0 csv_header)
list (LENGTH csv_lines csv_line_count)
list (LENGTH ORVALEN_PRESET_NAMES preset_count)
math (EXPR expected_lines "1 + 800 * ${preset_count}")

if (NOT csv_header STREQUAL "setting,frequency_hz,phase_degrees,group_delay_ms" OR NOT csv_line_count EQUAL expected_lines)
    message (FATAL_ERROR "response.csv: header '${csv_header}', ${csv_line_count} lines (expected ${expected_lines})")
endif()

file (READ "${WORK}/response.png" png_magic HEX LIMIT 8)

if (NOT png_magic STREQUAL "89504e470d0a1a0a")
    message (FATAL_ERROR "response.png is not a PNG file")
endif()

# "Laser Zap: 32 sections, centre 893.4 Hz, Q 10.67, group delay at centre 243.86 ms" becomes
# the README's row "| Laser Zap | <purpose> | 1.00 | 0.55 | 0.90 | 893.4 Hz | 10.67 | 32 | 243.86 ms |".
file (READ "${README}" readme)

foreach (name IN LISTS ORVALEN_PRESET_NAMES)
    if (NOT response MATCHES "\n?${name}: ([0-9]+) sections, centre ([0-9.]+ Hz), Q ([0-9.]+), group delay at centre ([0-9.]+ ms)\n")
        message (FATAL_ERROR "response says nothing about ${name}:\n${response}")
    endif()

    string (REPLACE " " "_" key "${name}")
    set (row "| ${name} | ${ORVALEN_PRESET_${key}_PURPOSE} | ${ORVALEN_PRESET_${key}_AMOUNT} | "
             "${ORVALEN_PRESET_${key}_FREQUENCY} | ${ORVALEN_PRESET_${key}_PINCH} | "
             "${CMAKE_MATCH_2} | ${CMAKE_MATCH_3} | ${CMAKE_MATCH_1} | ${CMAKE_MATCH_4} |")
    string (CONCAT row ${row})
    string (FIND "${readme}" "\n${row}\n" found)

    if (found EQUAL -1)
        message (FATAL_ERROR "the README's preset table has no row\n${row}")
    endif()
endforeach()

message (STATUS "the factory presets render, describe themselves and match the README")
