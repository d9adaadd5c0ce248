# The editor opened in a real window under Xvfb: painted, resized to its smallest
# and largest sizes, closed and opened again, each time captured to a PNG whose size
# matches what orvalen-host reports and which shows more than one colour.
#
#   cmake -DXVFB_RUN=<xvfb-run> -DHOST=<orvalen-host> -DBUNDLE=<ORVALEN.vst3> -DWORK=<folder> -P CliEditor.cmake
cmake_minimum_required (VERSION 3.22)

file (REMOVE_RECURSE "${WORK}")
file (MAKE_DIRECTORY "${WORK}")

execute_process (COMMAND "${XVFB_RUN}" -a -s "-screen 0 1920x1200x24"
                         "${HOST}" editor "${BUNDLE}" --png "${WORK}/editor.png" --size 800x600 --cycle
                 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)

message (STATUS "orvalen-host editor:\n${output}${errors}")

if (NOT result EQUAL 0)
    message (FATAL_ERROR "orvalen-host editor failed (${result})")
endif()

function (png_size file width_var height_var)
    file (READ "${file}" header HEX OFFSET 16 LIMIT 8)   # the IHDR chunk's width and height, big-endian
    string (SUBSTRING "${header}" 0 8 width_hex)
    string (SUBSTRING "${header}" 8 8 height_hex)
    math (EXPR width "0x${width_hex}")
    math (EXPR height "0x${height_hex}")
    set (${width_var} ${width} PARENT_SCOPE)
    set (${height_var} ${height} PARENT_SCOPE)
endfunction()

function (reported key result_var)
    if (NOT output MATCHES "(^|\n)${key}: ([^\n]*)")
        message (FATAL_ERROR "no '${key}' line")
    endif()

    set (${result_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

foreach (capture main min max reopen)
    reported ("capture.${capture}" line)

    if (NOT line MATCHES "^(.+) ([0-9]+)x([0-9]+) colours=([0-9]+)$")
        message (FATAL_ERROR "unexpected capture line: ${line}")
    endif()

    set (file "${CMAKE_MATCH_1}")
    set (size "${CMAKE_MATCH_2}x${CMAKE_MATCH_3}")
    set (colours "${CMAKE_MATCH_4}")
    set (capture_size_${capture} "${size}")

    png_size ("${file}" width height)

    if (NOT "${width}x${height}" STREQUAL size)
        message (FATAL_ERROR "${file} is ${width}x${height}, reported ${size}")
    endif()

    if (colours LESS 2)
        message (FATAL_ERROR "${file} is blank")
    endif()
endforeach()

reported ("editor.minimum" minimum)
reported ("editor.maximum" maximum)
reported ("audio.blocks" blocks)
reported ("x.errors" x_errors)

if (NOT minimum STREQUAL capture_size_min OR NOT maximum STREQUAL capture_size_max)
    message (FATAL_ERROR "captured ${capture_size_min} and ${capture_size_max}, reported ${minimum} and ${maximum}")
endif()

# The window keeps its 420:318 shape at both ends (within 1 %).
foreach (size IN ITEMS "${minimum}" "${maximum}")
    string (REGEX MATCH "^([0-9]+)x([0-9]+)$" ignored "${size}")
    math (EXPR difference "${CMAKE_MATCH_1} * 318 - ${CMAKE_MATCH_2} * 420")
    math (EXPR allowed "${CMAKE_MATCH_1} * 318 / 100")

    if (difference GREATER allowed OR difference LESS -${allowed})
        message (FATAL_ERROR "${size} is not 420:318")
    endif()
endforeach()

if (blocks LESS 1)
    message (FATAL_ERROR "no audio went through the plug-in while its editor was open")
endif()

message (STATUS "X errors: ${x_errors}")
