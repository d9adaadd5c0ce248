# The LV2 bundle's entry point is our own lv2_descriptor (src/Lv2EntryGuard.cpp),
# which checks a restored state before JUCE's LV2 layer decodes it.
include (cmake/EntryGuard.cmake)

orvalen_guard_entry_point (
    TARGET ORVALEN_LV2
    WRAPPER "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
    RENAME "lv2_descriptor=juce_lv2_descriptor"
    GUARD src/Lv2EntryGuard.cpp
    SDK_INCLUDE "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/LV2_SDK/lv2"
    LINUX_EXPORTS cmake/lv2-exports.map)

# JUCE's generator writes the bundle's metadata after the link; these corrections
# follow it.
add_custom_command (TARGET ORVALEN_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=$<TARGET_FILE_DIR:ORVALEN_LV2>" "-DURI=${ORVALEN_LV2_URI}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/Lv2Metadata.cmake"
    VERBATIM)
