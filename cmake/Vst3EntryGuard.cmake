# The VST3 bundle's entry point is our own GetPluginFactory (src/Vst3EntryGuard.cpp),
# which checks what a host hands in before JUCE's VST3 layer reads it. JUCE's
# wrapper keeps its own factory function under another name: the rename is set
# on the wrapper's translation unit only, so our definition keeps the real name.
set (juce_vst3_wrapper "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")

set_source_files_properties ("${juce_vst3_wrapper}"
    TARGET_DIRECTORY ORVALEN_VST3
    PROPERTIES COMPILE_DEFINITIONS "GetPluginFactory=JuceGetPluginFactory")

target_sources (ORVALEN_VST3 PRIVATE src/Vst3EntryGuard.cpp)
orvalen_use_own_warnings (src/Vst3EntryGuard.cpp)
target_include_directories (ORVALEN_VST3 SYSTEM PRIVATE
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")

# Export only the entry points a host looks up.
if (CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_SYSTEM_NAME MATCHES "BSD")
    set (exports "${CMAKE_CURRENT_SOURCE_DIR}/cmake/vst3-exports.map")
    target_link_options (ORVALEN_VST3 PRIVATE "-Wl,--version-script=${exports}")
    set_property (TARGET ORVALEN_VST3 APPEND PROPERTY LINK_DEPENDS "${exports}")
elseif (APPLE)
    set (exports "${CMAKE_CURRENT_SOURCE_DIR}/cmake/vst3-exports-macos.txt")
    target_link_options (ORVALEN_VST3 PRIVATE "-Wl,-exported_symbols_list,${exports}")
    set_property (TARGET ORVALEN_VST3 APPEND PROPERTY LINK_DEPENDS "${exports}")
endif()
