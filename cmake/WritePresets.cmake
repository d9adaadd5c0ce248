# Writes the factory presets from the table, with the states the built bundles save
# at each preset's values (run by the build, see Presets.cmake):
#
#   cmake -DTABLE=... -DHOST=orvalen-host -DWRITER=orvalen-write-vstpreset
#         -DVST3_BUNDLE=... -DLV2_BUNDLE=... -DCLASS_ID=... -DURI=...
#         -DVST3_OUTPUT=<folder> -DWORK=<scratch folder> -P WritePresets.cmake
#
# The LV2 presets go into the LV2 bundle: presets.ttl, and one entry each in
# manifest.ttl between two marker lines, replaced whole on every run.
cmake_minimum_required (VERSION 3.22)

include ("${CMAKE_CURRENT_LIST_DIR}/PresetTable.cmake")
orvalen_read_preset_table ("${TABLE}")

set (manifest_begin "# --- Factory presets (written from presets/FactoryPresets.csv) ---")
set (manifest_end "# --- End of factory presets ---")

function (run)
    execute_process (COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)

    if (NOT result EQUAL 0)
        message (FATAL_ERROR "'${ARGN}' failed: ${error}")
    endif()
endfunction()

file (REMOVE_RECURSE "${VST3_OUTPUT}" "${WORK}")
file (MAKE_DIRECTORY "${VST3_OUTPUT}" "${WORK}")

# The state property is the plug-in's own: defined here, so that the metadata says
# what it is.
set (presets_ttl "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .
@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .

<${URI}:StateString>
	a rdf:Property ;
	rdfs:label \"ORVALEN state\" ;
	rdfs:comment \"The plug-in's saved state, as its LV2 wrapper encodes it.\" .
")
set (manifest_entries "${manifest_begin}\n")

foreach (name IN LISTS ORVALEN_PRESET_NAMES)
    string (REPLACE " " "_" key "${name}")
    set (settings --set "amount=${ORVALEN_PRESET_${key}_AMOUNT}"
                  --set "frequency=${ORVALEN_PRESET_${key}_FREQUENCY}"
                  --set "pinch=${ORVALEN_PRESET_${key}_PINCH}")
    set (vst3_state "${WORK}/${ORVALEN_PRESET_${key}_SLUG}.vst3state")
    set (lv2_state "${WORK}/${ORVALEN_PRESET_${key}_SLUG}.lv2state")

    run ("${HOST}" state "${VST3_BUNDLE}" ${settings} --save "${vst3_state}")
    run ("${WRITER}" "${CLASS_ID}" "${vst3_state}" "${VST3_OUTPUT}/${name}.vstpreset")

    # The LV2 state is Turtle; the preset keeps its state string, which JUCE's LV2
    # wrapper decodes on restore.
    run ("${HOST}" state "${LV2_BUNDLE}" ${settings} --save "${lv2_state}")
    file (READ "${lv2_state}" lv2_text)

    if (NOT lv2_text MATCHES "<${URI}:StateString> \"([^\"]+)\"")
        message (FATAL_ERROR "no state string in the LV2 state of ${name}: ${lv2_text}")
    endif()

    set (preset_uri "${URI}:preset:${ORVALEN_PRESET_${key}_SLUG}")
    string (APPEND presets_ttl "
<${preset_uri}>
\ta pset:Preset ;
\tlv2:appliesTo <${URI}> ;
\trdfs:label \"${name}\" ;
\trdfs:comment \"${ORVALEN_PRESET_${key}_PURPOSE}\" ;
\tstate:state [
\t\t<${URI}:StateString> \"${CMAKE_MATCH_1}\"
\t] .
")
    string (APPEND manifest_entries "<${preset_uri}>
\ta pset:Preset ;
\tlv2:appliesTo <${URI}> ;
\trdfs:seeAlso <presets.ttl> .

")
endforeach()

file (WRITE "${LV2_BUNDLE}/presets.ttl" "${presets_ttl}")

file (READ "${LV2_BUNDLE}/manifest.ttl" manifest)
string (FIND "${manifest}" "${manifest_begin}" begin)

if (NOT begin EQUAL -1)
    string (SUBSTRING "${manifest}" 0 ${begin} manifest)
endif()

file (WRITE "${LV2_BUNDLE}/manifest.ttl" "${manifest}${manifest_entries}${manifest_end}\n")
