# Runs orvalen-host with arguments it must refuse, in a fresh folder of inputs, and
# checks how it refuses: a non-zero exit without a crash, exactly one line on
# stderr that contains MESSAGE, and no file left behind, finished or temporary.
#
#   cmake -DHOST=<orvalen-host> -DBUNDLE=<ORVALEN.vst3> -DLV2_BUNDLE=<ORVALEN.lv2>
#         -DPRESET_WRITER=<orvalen-write-vstpreset> -DCLASS_ID=<ORVALEN's VST3 class ID>
#         -DWORK=<folder> -DFIXTURES=<folder> -DARGUMENTS="render @BUNDLE@ ..." -DMESSAGE=<text>
#         -P CliFailure.cmake
cmake_minimum_required (VERSION 3.22)

file (REMOVE_RECURSE "${WORK}")
file (MAKE_DIRECTORY "${WORK}/empty.vst3" "${WORK}/empty.lv2")
file (WRITE "${WORK}/other.lv2/manifest.ttl" "<urn:example:other> a <http://lv2plug.in/ns/lv2core#Plugin> .\n")
file (WRITE "${WORK}/vst3.state" "VC2!")
file (WRITE "${WORK}/lv2.state" "<> <http://lv2plug.in/ns/lv2core#appliesTo> <urn:calvessa:orvalen> .\n")
file (WRITE "${WORK}/text.wav" "This is not audio.\n")
file (WRITE "${WORK}/truncated.wav" "RIFF0000WAVEfmt ")
file (WRITE "${WORK}/text.aiff" "This is not audio.\n")
file (WRITE "${WORK}/truncated.aiff" "FORM0000AIFFCOMM")
file (WRITE "${WORK}/text.flac" "This is not audio.\n")
file (WRITE "${WORK}/notes.txt" "This is not audio.\n")
file (COPY "${FIXTURES}/header-only.wav" DESTINATION "${WORK}")

file (WRITE "${WORK}/damaged.vstpreset" "VST3 and then nothing a preset holds\n")

# Presets with a valid layout: one of another plug-in, one of ORVALEN holding a
# state too short to be the plug-in's.
set (other_class_id "0123456789ABCDEF0123456789ABCDEF")

execute_process (COMMAND "${HOST}" generate "${WORK}/in.wav" --seconds 0.05 RESULT_VARIABLE result)
execute_process (COMMAND "${PRESET_WRITER}" "${other_class_id}" "${WORK}/vst3.state" "${WORK}/other.vstpreset" RESULT_VARIABLE other_result)
execute_process (COMMAND "${PRESET_WRITER}" "${CLASS_ID}" "${WORK}/vst3.state" "${WORK}/short-state.vstpreset" RESULT_VARIABLE short_result)

if (NOT result EQUAL 0 OR NOT other_result EQUAL 0 OR NOT short_result EQUAL 0)
    message (FATAL_ERROR "cannot make the input files: ${result}, ${other_result}, ${short_result}")
endif()

function (list_folder folder result_var)
    file (GLOB_RECURSE entries LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    list (SORT entries)
    set (${result_var} "${entries}" PARENT_SCOPE)
endfunction()

list_folder ("${WORK}" before)

string (REPLACE "@WORK@" "${WORK}" arguments "${ARGUMENTS}")
string (REPLACE "@BUNDLE@" "${BUNDLE}" arguments "${arguments}")
string (REPLACE "@LV2BUNDLE@" "${LV2_BUNDLE}" arguments "${arguments}")
separate_arguments (arguments UNIX_COMMAND "${arguments}")

execute_process (COMMAND "${HOST}" ${arguments}
                 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)

list_folder ("${WORK}" after)
string (REGEX MATCHALL "\n" line_ends "${errors}")
list (LENGTH line_ends line_count)

set (problems "")

if (NOT result MATCHES "^[0-9]+$")
    list (APPEND problems "it crashed: ${result}")
elseif (result EQUAL 0)
    list (APPEND problems "it exited with 0")
endif()

if (NOT line_count EQUAL 1 OR NOT errors MATCHES "^orvalen-host: .+\n$")
    list (APPEND problems "stderr is not one 'orvalen-host: ...' line")
endif()

string (FIND "${errors}" "${MESSAGE}" found)

if (found EQUAL -1)
    list (APPEND problems "stderr does not say '${MESSAGE}'")
endif()

if (NOT after STREQUAL before)
    list (APPEND problems "files were left behind")
endif()

if (problems)
    list (JOIN problems "\n  " problem_lines)
    list (JOIN arguments " " command_line)
    message (FATAL_ERROR "orvalen-host ${command_line}\n  ${problem_lines}\nstderr: ${errors}\nstdout: ${output}\nfiles before: ${before}\nfiles after: ${after}")
endif()

message (STATUS "refused as expected: ${errors}")
