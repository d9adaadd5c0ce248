# orvalen-host render as a batch tool, end to end: a file whose header claims more
# than it holds, a batch with a bad file among good ones in every format, progress
# only on a terminal, and a render stopped half-way.
#
#   cmake -DHOST=<orvalen-host> -DBUNDLE=<ORVALEN.vst3> -DWORK=<folder> -DFIXTURES=<folder>
#         [-DSCRIPT=<script>] -P CliRender.cmake
cmake_minimum_required (VERSION 3.22)

file (REMOVE_RECURSE "${WORK}")
file (MAKE_DIRECTORY "${WORK}/single" "${WORK}/batch" "${WORK}/interrupted")

# Runs orvalen-host; fails unless it exits with expected_result. Sets errors_var to its stderr.
function (run_host expected_result errors_var)
    execute_process (COMMAND "${HOST}" ${ARGN} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)

    if (NOT "${result}" STREQUAL "${expected_result}")
        message (FATAL_ERROR "orvalen-host ${ARGN} gave ${result}, expected ${expected_result}: ${errors}")
    endif()

    set (${errors_var} "${errors}" PARENT_SCOPE)
endfunction()

function (expect_equal actual expected what)
    if (NOT "${actual}" STREQUAL "${expected}")
        message (FATAL_ERROR "${what}:\n  '${actual}'\nexpected\n  '${expected}'")
    endif()
endfunction()

function (expect_contains text part what)
    string (FIND "${text}" "${part}" found)

    if (found EQUAL -1)
        message (FATAL_ERROR "${what} does not contain '${part}':\n${text}")
    endif()
endfunction()

function (expect_folder_holds folder)
    file (GLOB entries RELATIVE "${folder}" "${folder}/*" "${folder}/.*")
    list (SORT entries)
    set (expected ${ARGN})
    list (SORT expected)
    expect_equal ("${entries}" "${expected}" "files in ${folder}")
endfunction()

# The size of a WAV file's data chunk, in bytes.
function (read_wav_data_size file size_var)
    file (READ "${file}" header HEX LIMIT 512)
    string (FIND "${header}" "64617461" data_at)   # "data"

    if (data_at EQUAL -1)
        message (FATAL_ERROR "${file} has no data chunk")
    endif()

    math (EXPR size_at "${data_at} + 8")
    string (SUBSTRING "${header}" ${size_at} 8 size_hex)
    string (REGEX MATCHALL ".." bytes "${size_hex}")
    list (REVERSE bytes)
    list (JOIN bytes "" big_endian)
    math (EXPR size "0x${big_endian}")
    set (${size_var} ${size} PARENT_SCOPE)
endfunction()

set (settings --set amount=0.9 --set pinch=0.4)

# Inputs in each format, made with the tool itself (at amount 0 it changes no sample).
run_host (0 unused generate "${WORK}/drums.wav" --seconds 0.5)
run_host (0 unused generate "${WORK}/mono.wav" --seconds 0.3 --rate 22050 --channels 1)
run_host (0 unused render "${BUNDLE}" "${WORK}/mono.wav" "${WORK}/mono.flac" --set amount=0)
run_host (0 unused render "${BUNDLE}" "${WORK}/drums.wav" "${WORK}/drums.aif" --set amount=0)
file (WRITE "${WORK}/notes.wav" "This is not audio.\n")

# Each file alone, the way orvalen-host always rendered; it stays quiet when stderr is no terminal.
foreach (name drums.wav mono.flac drums.aif)
    run_host (0 errors render "${BUNDLE}" "${WORK}/${name}" "${WORK}/single/${name}" ${settings})
    expect_equal ("${errors}" "" "stderr of a render to a pipe")
endforeach()

# The same files as one batch with one loaded plug-in, a bad file among them: it is
# reported and skipped, the files after it still render, and the exit status says so.
run_host (1 errors render "${BUNDLE}" "${WORK}/drums.wav" "${WORK}/notes.wav" "${WORK}/mono.flac" "${WORK}/drums.aif"
          --out-dir "${WORK}/batch" ${settings})
expect_equal ("${errors}" "orvalen-host: skipped ${WORK}/notes.wav: not a WAV file: ${WORK}/notes.wav\norvalen-host: 1 of 4 files failed\n"
              "stderr of the batch")
expect_folder_holds ("${WORK}/batch" drums.wav mono.flac drums.aif)

foreach (name drums.wav mono.flac drums.aif)
    file (SHA256 "${WORK}/single/${name}" single_hash)
    file (SHA256 "${WORK}/batch/${name}" batch_hash)
    expect_equal ("${batch_hash}" "${single_hash}" "hash of ${name} rendered in the batch and alone")
endforeach()

# A recorder that crashed left a data chunk claiming 0xFFFFFF00 bytes in a 444-byte
# file: the 100 frames it holds are rendered, with one warning giving both lengths.
run_host (0 errors render "${BUNDLE}" "${FIXTURES}/claims-4gb.wav" "${WORK}/cut-short.wav")
expect_equal ("${errors}" "orvalen-host: warning: ${FIXTURES}/claims-4gb.wav: the header claims 1073741760 sample frames (24347.886 s) but the file holds 100 sample frames (0.002 s); rendering what it holds\n"
              "stderr of a render of a file cut short")
read_wav_data_size ("${WORK}/cut-short.wav" data_size)
expect_equal ("${data_size}" 800 "bytes of audio rendered from 100 stereo frames as 32-bit float")

# On a terminal, a progress line; under --quiet, nothing.
if (SCRIPT)
    set (command "'${HOST}' render '${BUNDLE}' '${WORK}/drums.wav' '${WORK}/terminal.wav'")
    execute_process (COMMAND "${SCRIPT}" -qec "${command}" /dev/null OUTPUT_VARIABLE terminal RESULT_VARIABLE result)
    expect_equal ("${result}" 0 "exit status on a terminal")
    expect_contains ("${terminal}" "drums.wav  100%  " "the terminal")
    expect_contains ("${terminal}" "x real time  took " "the terminal")

    execute_process (COMMAND "${SCRIPT}" -qec "${command} --quiet" /dev/null OUTPUT_VARIABLE terminal RESULT_VARIABLE result)
    expect_equal ("${result}" 0 "exit status on a terminal with --quiet")
    expect_equal ("${terminal}" "" "the terminal under --quiet")
else()
    message (STATUS "script(1) not found: the progress line on a terminal is not checked")
endif()

# Stopped while a render is under way: once its temporary file is there, which keeps
# one sample per block going for a while. SIGTERM, as a background job of a script
# ignores Ctrl-C's SIGINT. A clear line, a failing exit status, and neither the
# output nor its temporary file left behind.
set (interrupt_when_started [=[
folder=$1; shift
"$@" & render=$!
while kill -0 $render 2> /dev/null && [ -z "$(ls -A "$folder")" ]; do sleep 0.02; done
kill -TERM $render
wait $render
]=])

run_host (0 unused generate "${WORK}/long.wav" --seconds 30)
execute_process (COMMAND sh -c "${interrupt_when_started}" sh "${WORK}/interrupted"
                         "${HOST}" render "${BUNDLE}" "${WORK}/long.wav" "${WORK}/interrupted/out.wav" --block 1
                 RESULT_VARIABLE result ERROR_VARIABLE errors)
expect_equal ("${result}" 1 "exit status when stopped")
expect_equal ("${errors}" "orvalen-host: interrupted\n" "stderr when stopped")
expect_folder_holds ("${WORK}/interrupted")
