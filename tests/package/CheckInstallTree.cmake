# `cmake --install` into fresh prefixes: the whole install, and each component on
# its own, gives exactly the expected tree, and the installed files are the built
# ones.
#
#   cmake -DBUILD=<build tree> -DWORK=<folder> -DVST3_LIBRARY=<built ORVALEN.so>
#         -DVST3_BUNDLE=<built ORVALEN.vst3> -DLV2_BUNDLE=<built ORVALEN.lv2>
#         -DHOST=<built orvalen-host> -DPRESET_TABLE=<presets/FactoryPresets.csv>
#         -DVST3_PRESETS=<built .vstpreset folder> -P CheckInstallTree.cmake
cmake_minimum_required (VERSION 3.22)

include ("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PresetTable.cmake")
include ("${CMAKE_CURRENT_LIST_DIR}/ListDifference.cmake")
orvalen_read_preset_table ("${PRESET_TABLE}")
set (vst3_preset_folder "share/vst3/presets/Calvessa/ORVALEN")

# The VST3 bundle keeps its library in a folder named after the architecture.
file (RELATIVE_PATH vst3_library_in_bundle "${VST3_BUNDLE}" "${VST3_LIBRARY}")
get_filename_component (vst3_architecture_folder "${vst3_library_in_bundle}" DIRECTORY)

set (plugins_tree
    lib
    lib/lv2
    lib/lv2/ORVALEN.lv2
    lib/lv2/ORVALEN.lv2/dsp.ttl
    lib/lv2/ORVALEN.lv2/libORVALEN.so
    lib/lv2/ORVALEN.lv2/manifest.ttl
    lib/lv2/ORVALEN.lv2/presets.ttl
    lib/lv2/ORVALEN.lv2/ui.ttl
    lib/vst3
    lib/vst3/ORVALEN.vst3
    lib/vst3/ORVALEN.vst3/Contents
    lib/vst3/ORVALEN.vst3/${vst3_architecture_folder}
    lib/vst3/ORVALEN.vst3/${vst3_library_in_bundle}
    share
    share/vst3
    share/vst3/presets
    share/vst3/presets/Calvessa
    ${vst3_preset_folder})

set (host_tree
    bin
    bin/orvalen-host)

# Each file installed, and the built file it must be a copy of.
set (copies
    "lib/lv2/ORVALEN.lv2/dsp.ttl|${LV2_BUNDLE}/dsp.ttl"
    "lib/lv2/ORVALEN.lv2/libORVALEN.so|${LV2_BUNDLE}/libORVALEN.so"
    "lib/lv2/ORVALEN.lv2/manifest.ttl|${LV2_BUNDLE}/manifest.ttl"
    "lib/lv2/ORVALEN.lv2/presets.ttl|${LV2_BUNDLE}/presets.ttl"
    "lib/lv2/ORVALEN.lv2/ui.ttl|${LV2_BUNDLE}/ui.ttl"
    "lib/vst3/ORVALEN.vst3/${vst3_library_in_bundle}|${VST3_LIBRARY}"
    "bin/orvalen-host|${HOST}")

foreach (name IN LISTS ORVALEN_PRESET_NAMES)
    list (APPEND plugins_tree "${vst3_preset_folder}/${name}.vstpreset")
    list (APPEND copies "${vst3_preset_folder}/${name}.vstpreset|${VST3_PRESETS}/${name}.vstpreset")
endforeach()

set (problems "")

function (install_into prefix)
    file (REMOVE_RECURSE "${prefix}")
    execute_process (COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}" ${ARGN}
                     RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)

    if (NOT result EQUAL 0)
        message (FATAL_ERROR "cmake --install ${ARGN} failed (${result}):\n${output}${errors}")
    endif()
endfunction()

function (check_tree name prefix)
    file (GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE "${prefix}" "${prefix}/*")
    set (expected ${ARGN})
    list (SORT found)
    list (SORT expected)

    describe_list_difference ("${found}" "${expected}" difference)

    if (difference)
        list (APPEND problems "${name}:\n${difference}")
        set (problems "${problems}" PARENT_SCOPE)
    endif()
endfunction()

install_into ("${WORK}/all")
check_tree ("the whole install" "${WORK}/all" ${plugins_tree} ${host_tree})

foreach (copy IN LISTS copies)
    string (REPLACE "|" ";" paths "${copy}")
    list (GET paths 0 installed)
    list (GET paths 1 built)
    execute_process (COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/all/${installed}" "${built}"
                     RESULT_VARIABLE different)

    if (NOT different EQUAL 0)
        list (APPEND problems "${installed} is not a copy of ${built}")
    endif()
endforeach()

install_into ("${WORK}/plugins" --component plugins)
check_tree ("component plugins" "${WORK}/plugins" ${plugins_tree})

install_into ("${WORK}/host" --component host)
check_tree ("component host" "${WORK}/host" ${host_tree})

if (problems)
    list (JOIN problems "\n" problem_lines)
    message (FATAL_ERROR "${problem_lines}")
endif()

message (STATUS "the install trees are as expected")
