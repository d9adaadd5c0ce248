# Each bundle's entry point is our own function, which checks what a host hands in
# before JUCE's layer for that format reads it. JUCE's function keeps working under
# another name: the rename is set on JUCE's wrapper translation unit only, so that
# our definition keeps the real name. The bundle then exports only the entry points
# a host looks up.
#
#   orvalen_guard_entry_point (TARGET ORVALEN_VST3 WRAPPER <JUCE's wrapper .cpp>
#                              RENAME "GetPluginFactory=JuceGetPluginFactory"
#                              GUARD src/Vst3EntryGuard.cpp SDK_INCLUDE <folder>
#                              LINUX_EXPORTS cmake/vst3-exports.map
#                              [MACOS_EXPORTS cmake/vst3-exports-macos.txt])
function (orvalen_guard_entry_point)
    cmake_parse_arguments (PARSE_ARGV 0 arg "" "TARGET;WRAPPER;RENAME;GUARD;SDK_INCLUDE;LINUX_EXPORTS;MACOS_EXPORTS" "")

    set_source_files_properties ("${arg_WRAPPER}"
        TARGET_DIRECTORY ${arg_TARGET}
        PROPERTIES COMPILE_DEFINITIONS "${arg_RENAME}")

    target_sources (${arg_TARGET} PRIVATE "${arg_GUARD}")
    orvalen_use_own_warnings ("${arg_GUARD}")
    target_include_directories (${arg_TARGET} SYSTEM PRIVATE "${arg_SDK_INCLUDE}")

    if (CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_SYSTEM_NAME MATCHES "BSD")
        set (exports "${PROJECT_SOURCE_DIR}/${arg_LINUX_EXPORTS}")
        target_link_options (${arg_TARGET} PRIVATE "-Wl,--version-script=${exports}")
    elseif (APPLE AND arg_MACOS_EXPORTS)
        set (exports "${PROJECT_SOURCE_DIR}/${arg_MACOS_EXPORTS}")
        target_link_options (${arg_TARGET} PRIVATE "-Wl,-exported_symbols_list,${exports}")
    else()
        return()
    endif()

    set_property (TARGET ${arg_TARGET} APPEND PROPERTY LINK_DEPENDS "${exports}")
endfunction()
