# Installs ORVALEN the way Linux plug-ins install (`cmake --install <build> --prefix P`):
#
#   P/lib/vst3/ORVALEN.vst3   the VST3 bundle                             component "plugins"
#   P/lib/lv2/ORVALEN.lv2     the LV2 bundle, with its factory presets    component "plugins"
#   P/share/vst3/presets/Calvessa/ORVALEN/NAME.vstpreset
#                             the VST3 factory presets, where the VST3
#                             documentation has Linux hosts look          component "plugins"
#   P/bin/orvalen-host        the command-line host                       component "host"
#
# The plug-in folders are lib/vst3 and lib/lv2 even where libraries go into a
# multiarch folder (lib/x86_64-linux-gnu on Debian): hosts search /usr/lib/vst3,
# /usr/lib/lv2 and their /usr/local twins, and each bundle carries its own
# architecture inside.
include (GNUInstallDirs)

set (ORVALEN_VST3_INSTALL_DIR "lib/vst3")
set (ORVALEN_LV2_INSTALL_DIR "lib/lv2")
set (ORVALEN_VST3_PRESET_INSTALL_DIR "share/vst3/presets/Calvessa/ORVALEN")

function (orvalen_install_bundle target destination)
    install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:${target},JUCE_PLUGIN_ARTEFACT_FILE>>"
             DESTINATION "${destination}"
             COMPONENT plugins)
endfunction()

# When the install is asked to strip (`cmake --install --strip`, and the package),
# strips the installed binaries that match the patterns (relative to the prefix)
# the way Debian strips its packages. CMake alone would strip only what
# install (TARGETS) installs, and keep the compiler's .comment section.
function (orvalen_strip_installed component)
    install (CODE "
        if (CMAKE_INSTALL_DO_STRIP)
            set (prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
            foreach (pattern ${ARGN})
                file (GLOB_RECURSE binaries \"\${prefix}/\${pattern}\")
                foreach (binary IN LISTS binaries)
                    execute_process (COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                                             --remove-section=.comment --remove-section=.note \"\${binary}\"
                                     COMMAND_ERROR_IS_FATAL ANY)
                endforeach()
            endforeach()
        endif()"
        COMPONENT ${component})
endfunction()

if (ORVALEN_BUILD_PLUGIN)
    orvalen_install_bundle (ORVALEN_VST3 "${ORVALEN_VST3_INSTALL_DIR}")
    orvalen_install_bundle (ORVALEN_LV2 "${ORVALEN_LV2_INSTALL_DIR}")
    if (ORVALEN_VST3_PRESET_FILES)
        install (FILES ${ORVALEN_VST3_PRESET_FILES} DESTINATION "${ORVALEN_VST3_PRESET_INSTALL_DIR}" COMPONENT plugins)
    endif()
    orvalen_strip_installed (plugins "${ORVALEN_VST3_INSTALL_DIR}/ORVALEN.vst3/*.so"
                                     "${ORVALEN_LV2_INSTALL_DIR}/ORVALEN.lv2/*.so")
endif()

if (ORVALEN_BUILD_HOST)
    install (TARGETS orvalen-host RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT host)
    orvalen_strip_installed (host "${CMAKE_INSTALL_BINDIR}/orvalen-host")
endif()
