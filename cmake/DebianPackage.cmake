# The Debian package, orvalen_<version>_<arch>.deb, made by CPack from the install
# rules (cmake/Install.cmake) after a Release build:
#
#   cd <build> && cpack
#
# It installs under /usr: the plug-ins in /usr/lib/vst3 and /usr/lib/lv2, the host
# in /usr/bin with its manual page, and Debian's copyright and changelog files in
# /usr/share/doc/orvalen.
# Its dependencies are read from the binaries by dpkg-shlibdeps (package dpkg-dev).

# Debian wants its documents compressed at the highest level and without a time
# stamp, so that the package's bytes depend only on what is in it.
function (orvalen_compress_for_debian source output)
    add_custom_command (
        OUTPUT "${output}"
        COMMAND gzip -9 --no-name --to-stdout "${CMAKE_CURRENT_SOURCE_DIR}/${source}" > "${output}"
        DEPENDS "${source}"
        COMMENT "Compressing ${source}")
endfunction()

# A package made by its own authors is a native one: its changelog is changelog.gz.
set (changelog "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz")
set (manual "${CMAKE_CURRENT_BINARY_DIR}/packaging/orvalen-host.1.gz")
file (MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/packaging")
orvalen_compress_for_debian (packaging/debian/changelog "${changelog}")
orvalen_compress_for_debian (packaging/orvalen-host.1 "${manual}")
add_custom_target (orvalen_package_documents ALL DEPENDS "${changelog}" "${manual}")

# Only the package carries these: `cmake --install` without a component leaves them out.
install (FILES packaging/debian/copyright "${changelog}"
         DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/orvalen"
         COMPONENT package-documents
         EXCLUDE_FROM_ALL)
install (FILES "${manual}"
         DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
         COMPONENT package-documents
         EXCLUDE_FROM_ALL)

set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME orvalen)
set (CPACK_PACKAGE_VENDOR Calvessa)
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_STRIP_FILES ON)

# One package made of every install component, the Debian files included.
set (CPACK_DEB_COMPONENT_INSTALL ON)
set (CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set (CPACK_COMPONENTS_ALL plugins host package-documents)

# Calvessa has no web site and no e-mail address: the maintainer is a name alone.
set (CPACK_DEBIAN_PACKAGE_MAINTAINER "Calvessa")
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "phase-dispersion audio effect plug-in (LV2 and VST3)")
set (CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
ORVALEN smears the phase of a mono or stereo signal through a cascade of up
to 32 second-order all-pass sections per channel. The magnitude stays flat
while transients are spread out in time around a chosen centre frequency,
from a soft blur to a laser-like chirp. Three controls: amount, frequency
and pinch.

This package holds the plug-in as an LV2 bundle in /usr/lib/lv2 and as a
VST3 bundle in /usr/lib/vst3, where Linux hosts find them, and
orvalen-host, a command-line tool that renders audio files through either
bundle and shows what a host sees of it.]])

include (CPack)
