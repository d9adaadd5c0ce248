# The editor opened in a real window under Xvfb: painted, resized to its smallest
# and largest sizes, closed and opened again, each time captured to a PNG whose size
# matches what orvalen-host reports and which shows more than one colour.
#
# Then the view given sizes of another shape without being asked, as hosts that
# ignore its constraints do: the device stays whole in the largest 420:318
# rectangle, between flat bars, and the amount knob answers a drag where it is drawn.
#
#   cmake -DXVFB_RUN=<xvfb-run> -DCONVERT=<convert> -DCOMPARE=<compare> -DHOST=<orvalen-host>
#         -DBUNDLE=<ORVALEN.vst3 or ORVALEN.lv2> -DWORK=<folder> -P CliEditor.cmake
cmake_minimum_required (VERSION 3.22)

file (REMOVE_RECURSE "${WORK}")
file (MAKE_DIRECTORY "${WORK}")

# Runs orvalen-host editor with the arguments; its report goes into ${output}.
function (run_editor)
    execute_process (COMMAND "${XVFB_RUN}" -a -s "-screen 0 1920x1200x24" "${HOST}" editor "${BUNDLE}" ${ARGN}
                     RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE errors)

    message (STATUS "orvalen-host editor ${ARGN}:\n${report}${errors}")

    if (NOT result EQUAL 0)
        message (FATAL_ERROR "orvalen-host editor failed (${result})")
    endif()

    set (output "${report}" PARENT_SCOPE)
endfunction()

run_editor (--png "${WORK}/editor.png" --size 800x600 --cycle)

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

# Checks the reported capture against its PNG file; sets capture_file_<name> and capture_size_<name>.
function (check_capture capture)
    reported ("capture.${capture}" line)

    if (NOT line MATCHES "^(.+) ([0-9]+)x([0-9]+) colours=([0-9]+)$")
        message (FATAL_ERROR "unexpected capture line: ${line}")
    endif()

    set (file "${CMAKE_MATCH_1}")
    set (size "${CMAKE_MATCH_2}x${CMAKE_MATCH_3}")
    set (colours "${CMAKE_MATCH_4}")
    set (capture_file_${capture} "${file}" PARENT_SCOPE)
    set (capture_size_${capture} "${size}" PARENT_SCOPE)

    png_size ("${file}" width height)

    if (NOT "${width}x${height}" STREQUAL size)
        message (FATAL_ERROR "${file} is ${width}x${height}, reported ${size}")
    endif()

    if (colours LESS 2)
        message (FATAL_ERROR "${file} is blank")
    endif()
endfunction()

foreach (capture main min max reopen)
    check_capture (${capture})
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

#-------------------------------------------------------------------------------
# Forced sizes: a VST3 view through its raw interface, an LV2 UI through JUCE's LV2
# hosting, which hands the size on through the UI's resize interface.
# The device of a 420 x 318 window sits at (device_x, device_y) in
# the forced window; a drag from the amount knob's centre upwards raises amount.
set (knob_centre_x 76)      # the amount knob (33, 227, 86, 86) at 420 x 318
set (knob_centre_y 270)
set (drag_distance 60)
set (grip_size 18)          # JUCE's resize grip, drawn over the window's bottom-right corner

# Regions of the device compared with the unforced view: the screen, and the panel
# under the controls (both opaque in the body picture), as "width height x y".
set (compared_regions "329 135 55 61" "373 80 27 219")

foreach (forced IN ITEMS "600 318 90 0" "420 566 0 124")
    separate_arguments (forced)
    list (GET forced 0 width)
    list (GET forced 1 height)
    list (GET forced 2 device_x)
    list (GET forced 3 device_y)
    set (size "${width}x${height}")

    math (EXPR knob_x "${device_x} + ${knob_centre_x}")
    math (EXPR knob_y "${device_y} + ${knob_centre_y}")
    math (EXPR drag_end_y "${knob_y} - ${drag_distance}")

    run_editor (--png "${WORK}/forced-${size}.png" --force-size ${size} --drag ${knob_x},${knob_y},${knob_x},${drag_end_y})
    check_capture (open)
    check_capture (main)

    if (NOT capture_size_open STREQUAL "420x318" OR NOT capture_size_main STREQUAL size)
        message (FATAL_ERROR "captured ${capture_size_open} and ${capture_size_main}, expected 420x318 and ${size}")
    endif()

    # Outside the device, one flat colour: the window's fill.
    math (EXPR device_right "${device_x} + 419")
    math (EXPR device_bottom "${device_y} + 317")
    math (EXPR grip_x "${width} - ${grip_size}")
    math (EXPR grip_y "${height} - ${grip_size}")
    execute_process (COMMAND "${CONVERT}" "${capture_file_main}" -fill "#1A1C20"
                             -draw "rectangle ${device_x},${device_y} ${device_right},${device_bottom}"
                             -draw "rectangle ${grip_x},${grip_y} ${width},${height}"
                             -format "%k %[hex:p{0,0}]" info:
                     OUTPUT_VARIABLE bars RESULT_VARIABLE result)

    if (NOT result EQUAL 0 OR NOT bars MATCHES "^1 1A1C20")
        message (FATAL_ERROR "${size}: the bars are not flat in the window's fill (colours, first colour: ${bars})")
    endif()

    # Inside it, the unforced view's picture, unstretched and in place.
    foreach (region IN LISTS compared_regions)
        separate_arguments (region)
        list (GET region 0 region_width)
        list (GET region 1 region_height)
        list (GET region 2 region_x)
        list (GET region 3 region_y)
        math (EXPR forced_x "${device_x} + ${region_x}")
        math (EXPR forced_y "${device_y} + ${region_y}")

        # Antialiased edges may shade a little differently at another offset.
        execute_process (COMMAND "${COMPARE}" -metric AE -fuzz 5%
                                 "${capture_file_open}[${region_width}x${region_height}+${region_x}+${region_y}]"
                                 "${capture_file_main}[${region_width}x${region_height}+${forced_x}+${forced_y}]" null:
                         ERROR_VARIABLE differing RESULT_VARIABLE result)

        if (NOT result EQUAL 0)
            message (FATAL_ERROR "${size}: ${differing} pixels of the ${region_width}x${region_height} region at "
                                 "${region_x},${region_y} moved or changed in the device at ${device_x},${device_y}")
        endif()
    endforeach()

    # The drag raised amount and touched nothing else.
    reported ("parameter.0.title" amount_title)
    reported ("parameter.0.value" amount)
    reported ("parameter.1.value" frequency)
    reported ("parameter.2.value" pinch)

    if (NOT amount_title STREQUAL "Amount" OR NOT amount GREATER 0.6)
        message (FATAL_ERROR "${size}: the drag on the amount knob left ${amount_title} at ${amount}")
    endif()

    if (NOT frequency STREQUAL "0.330000" OR NOT pinch STREQUAL "0.000000")
        message (FATAL_ERROR "${size}: the drag on the amount knob moved frequency (${frequency}) or pinch (${pinch})")
    endif()
endforeach()
