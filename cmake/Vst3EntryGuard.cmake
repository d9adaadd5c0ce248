# The VST3 bundle's entry point is our own GetPluginFactory (src/Vst3EntryGuard.cpp),
# which checks class indices and saved states before JUCE's VST3 layer reads them.
include (cmake/EntryGuard.cmake)

orvalen_guard_entry_point (
    TARGET ORVALEN_VST3
    WRAPPER "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
    RENAME "GetPluginFactory=JuceGetPluginFactory"
    GUARD src/Vst3EntryGuard.cpp
    SDK_INCLUDE "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK"
    LINUX_EXPORTS cmake/vst3-exports.map
    MACOS_EXPORTS cmake/vst3-exports-macos.txt)
