# Corrects the metadata that JUCE's LV2 generator writes into the bundle, so that it
# passes the LV2 schema check and says nothing untrue:
#
# - the maintainer has no web page or e-mail address (JUCE writes empty ones, which
#   resolve to the metadata file itself);
# - the plug-in is also a doap:Project, the class that its maintainer and release
#   belong to;
# - the UI's resize support is its own (the editor is resizable), and the options
#   interface is extension data, not a feature;
# - the "Default" preset goes: it names the one program, which holds no settings, so
#   applying it would change nothing. (The factory presets join the bundle later in
#   the build, from WritePresets.cmake.)
#
#   cmake -DBUNDLE=<dir>/ORVALEN.lv2 -DURI=<plug-in URI> -P Lv2Metadata.cmake
#
# A correction whose text is not there is reported, not forced: a later JUCE may
# write its metadata differently.

function (correct file_name before after)
    set (file "${BUNDLE}/${file_name}")
    file (READ "${file}" text)
    string (FIND "${text}" "${before}" found)

    if (found EQUAL -1)
        message (STATUS "LV2 metadata: '${before}' not found in ${file_name}; left as it is")
        return()
    endif()

    string (REPLACE "${before}" "${after}" text "${text}")
    file (WRITE "${file}" "${text}")
endfunction()

correct (dsp.ttl "\t\tfoaf:homepage <> ;\n" "")
correct (dsp.ttl "\t\tfoaf:mbox <> ;\n" "")
correct (dsp.ttl "<${URI}>\n\tui:ui <${URI}:UI> ;\n\ta lv2:Plugin ;" "<${URI}>\n\tui:ui <${URI}:UI> ;\n\ta lv2:Plugin , doap:Project ;")
correct (ui.ttl "\t\tui:noUserResize ,\n" "")
correct (ui.ttl "\t\topts:interface ,\n\t\topts:options ;" "\t\topts:options ;")

file (READ "${BUNDLE}/manifest.ttl" manifest)
string (REGEX MATCH "\n<${URI}:preset1>[^.]*\\.\n" preset "${manifest}")

if (preset)
    string (REPLACE "${preset}" "" manifest "${manifest}")
    file (WRITE "${BUNDLE}/manifest.ttl" "${manifest}")
else()
    message (STATUS "LV2 metadata: no program preset in manifest.ttl; left as it is")
endif()
