# The LV2 bundle's entry point is our own lv2_descriptor (src/Lv2EntryGuard.cpp),
# which checks a restored state before JUCE's LV2 layer decodes it. As for VST3, the
# rename of JUCE's function is set on the wrapper's translation unit only.
set (juce_lv2_wrapper "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")

set_source_files_properties ("${juce_lv2_wrapper}"
    TARGET_DIRECTORY ORVALEN_LV2
    PROPERTIES COMPILE_DEFINITIONS "lv2_descriptor=juce_lv2_descriptor")

target_sources (ORVALEN_LV2 PRIVATE src/Lv2EntryGuard.cpp)
orvalen_use_own_warnings (src/Lv2EntryGuard.cpp)
target_include_directories (ORVALEN_LV2 SYSTEM PRIVATE
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/LV2_SDK/lv2")

# Export only the entry points a host looks up.
if (CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_SYSTEM_NAME MATCHES "BSD")
    set (exports "${CMAKE_CURRENT_SOURCE_DIR}/cmake/lv2-exports.map")
    target_link_options (ORVALEN_LV2 PRIVATE "-Wl,--version-script=${exports}")
    set_property (TARGET ORVALEN_LV2 APPEND PROPERTY LINK_DEPENDS "${exports}")
endif()

# JUCE's generator writes the bundle's metadata after the link; these corrections
# follow it.
add_custom_command (TARGET ORVALEN_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=$<TARGET_FILE_DIR:ORVALEN_LV2>" "-DURI=${ORVALEN_LV2_URI}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/Lv2Metadata.cmake"
    VERBATIM)
