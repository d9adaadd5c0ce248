# ORVALEN's factory presets, all written by the build from one table
# (presets/FactoryPresets.csv):
#
# - generated/presets/FactoryPresetTable.h: the table for orvalen-host and the tests;
# - presets/vst3/NAME.vstpreset: the processor's class ID and the component state the
#   built VST3 bundle saves at the preset's values, written with Steinberg's
#   preset-file code;
# - ORVALEN.lv2/presets.ttl: one pset:Preset per row, holding the state the built LV2
#   bundle saves at those values, and listed in the bundle's manifest.ttl.
#
# The states come from the built bundles themselves (through orvalen-host), so a
# preset holds exactly what the plug-in would save.
include (cmake/PresetTable.cmake)

set (ORVALEN_PRESET_TABLE "${CMAKE_CURRENT_SOURCE_DIR}/presets/FactoryPresets.csv")
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORVALEN_PRESET_TABLE}")
orvalen_read_preset_table ("${ORVALEN_PRESET_TABLE}")

# JUCE's VST3 wrapper names its processor class after the manufacturer and plug-in codes.
string (HEX "CLVS" manufacturer_code)
string (HEX "Orvn" plugin_code)
string (TOUPPER "ABCDEF019182FAEB${manufacturer_code}${plugin_code}" ORVALEN_VST3_CLASS_ID)

set (ORVALEN_PRESET_GENERATED_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated/presets")
set (ORVALEN_VST3_PRESET_DIR "${CMAKE_CURRENT_BINARY_DIR}/presets/vst3")

set (rows "")

foreach (name IN LISTS ORVALEN_PRESET_NAMES)
    string (REPLACE " " "_" key "${name}")
    string (APPEND rows "    { \"${name}\", \"${ORVALEN_PRESET_${key}_PURPOSE}\", "
                        "${ORVALEN_PRESET_${key}_AMOUNT}, ${ORVALEN_PRESET_${key}_FREQUENCY}, "
                        "${ORVALEN_PRESET_${key}_PINCH} },\n")
endforeach()

file (CONFIGURE OUTPUT "${ORVALEN_PRESET_GENERATED_DIR}/FactoryPresetTable.h" CONTENT
"// Written by the build from presets/FactoryPresets.csv: edit the table, not this file.
#pragma once

namespace orvalen::presets
{
struct FactoryPreset
{
    const char* name;
    const char* purpose;
    double amount, frequency, pinch;
};

inline constexpr FactoryPreset factoryPresets[] {
@rows@};

/** The VST3 processor's class ID, which every .vstpreset of ORVALEN names. */
inline constexpr char vst3ClassId[] = \"@ORVALEN_VST3_CLASS_ID@\";
} // namespace orvalen::presets
" @ONLY)

if (NOT (ORVALEN_BUILD_PLUGIN AND ORVALEN_BUILD_HOST))
    return()
endif()

# A small program around Steinberg's preset-file code from the VST3 SDK copy.
set (vst3_sdk "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
add_executable (orvalen-write-vstpreset
    tools/presets/WriteVstPreset.cpp
    "${vst3_sdk}/base/source/baseiids.cpp"
    "${vst3_sdk}/base/source/fbuffer.cpp"
    "${vst3_sdk}/base/source/fobject.cpp"
    "${vst3_sdk}/base/source/fstring.cpp"
    "${vst3_sdk}/base/thread/source/flock.cpp"
    "${vst3_sdk}/pluginterfaces/base/coreiids.cpp"
    "${vst3_sdk}/pluginterfaces/base/funknown.cpp"
    "${vst3_sdk}/public.sdk/source/common/memorystream.cpp"
    "${vst3_sdk}/public.sdk/source/vst/vstpresetfile.cpp")
orvalen_use_own_warnings (tools/presets/WriteVstPreset.cpp)
target_include_directories (orvalen-write-vstpreset SYSTEM PRIVATE "${vst3_sdk}")

set (ORVALEN_VST3_PRESET_FILES "")

foreach (name IN LISTS ORVALEN_PRESET_NAMES)
    list (APPEND ORVALEN_VST3_PRESET_FILES "${ORVALEN_VST3_PRESET_DIR}/${name}.vstpreset")
endforeach()

set (lv2_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:ORVALEN_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
set (preset_stamp "${CMAKE_CURRENT_BINARY_DIR}/presets/lv2-presets.stamp")

# The states come from the bundles through JUCE's hosting; a home of its own keeps
# a bundle installed for the user from standing in for the built one.
set (preset_home "${CMAKE_CURRENT_BINARY_DIR}/presets/home")
file (MAKE_DIRECTORY "${preset_home}")

add_custom_command (
    OUTPUT ${ORVALEN_VST3_PRESET_FILES} "${preset_stamp}"
    COMMAND "${CMAKE_COMMAND}" -E env "HOME=${preset_home}"
            "${CMAKE_COMMAND}" "-DTABLE=${ORVALEN_PRESET_TABLE}" "-DHOST=$<TARGET_FILE:orvalen-host>"
                               "-DWRITER=$<TARGET_FILE:orvalen-write-vstpreset>"
                               "-DVST3_BUNDLE=$<GENEX_EVAL:$<TARGET_PROPERTY:ORVALEN_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
                               "-DLV2_BUNDLE=${lv2_bundle}" "-DCLASS_ID=${ORVALEN_VST3_CLASS_ID}"
                               "-DURI=${ORVALEN_LV2_URI}" "-DVST3_OUTPUT=${ORVALEN_VST3_PRESET_DIR}"
                               "-DWORK=${CMAKE_CURRENT_BINARY_DIR}/presets/work"
                               -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/WritePresets.cmake"
    COMMAND "${CMAKE_COMMAND}" -E touch "${preset_stamp}"
    DEPENDS "${ORVALEN_PRESET_TABLE}" cmake/WritePresets.cmake cmake/PresetTable.cmake
            orvalen-host orvalen-write-vstpreset ORVALEN_VST3 ORVALEN_LV2
            "$<TARGET_FILE:ORVALEN_VST3>" "$<TARGET_FILE:ORVALEN_LV2>"
    COMMENT "Writing the factory presets from the built bundles"
    VERBATIM)

add_custom_target (ORVALEN_Presets ALL DEPENDS ${ORVALEN_VST3_PRESET_FILES} "${preset_stamp}")
