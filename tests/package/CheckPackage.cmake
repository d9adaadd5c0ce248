# Checks the Debian package that MakePackage.cmake made. CHECK is one of:
#
#   files    dpkg-deb's list of its files: exactly the expected paths, modes and owners;
#   control  its control fields: the expected values, and dependencies that name
#            the packages owning the libraries its binaries need, no more, no less;
#   lintian  Debian's package checker reports no tag but those the README explains
#            (and each explained tag still occurs, so the list stays true).
#
#   cmake -DCHECK=<check> -DPACKAGE=<.deb> -DWORK=<folder> -DVERSION=<version>
#         -DARCHITECTURE=<dpkg architecture> -DVST3_LIBRARY=<built ORVALEN.so>
#         -DVST3_BUNDLE=<built ORVALEN.vst3> -DPRESET_TABLE=<presets/FactoryPresets.csv>
#         [-DLINTIAN=<lintian> -DREADME=<README.md>] -P CheckPackage.cmake
cmake_minimum_required (VERSION 3.22)

include ("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PresetTable.cmake")
include ("${CMAKE_CURRENT_LIST_DIR}/ListDifference.cmake")
orvalen_read_preset_table ("${PRESET_TABLE}")

# The VST3 bundle keeps its library in a folder named after the architecture.
file (RELATIVE_PATH vst3_library_in_bundle "${VST3_BUNDLE}" "${VST3_LIBRARY}")
get_filename_component (vst3_architecture_folder "${vst3_library_in_bundle}" DIRECTORY)

function (run output_var)
    execute_process (COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)

    if (NOT result EQUAL 0)
        list (JOIN ARGN " " command_line)
        message (FATAL_ERROR "${command_line} failed (${result}):\n${output}${errors}")
    endif()

    set (${output_var} "${output}" PARENT_SCOPE)
endfunction()

# The lines of a text, without the last line's end.
function (split_lines text output_var)
    string (REGEX REPLACE "\n$" "" text "${text}")
    string (REPLACE ";" "\\;" text "${text}")
    string (REPLACE "\n" ";" lines "${text}")
    set (${output_var} "${lines}" PARENT_SCOPE)
endfunction()

# Fails with what is missing from a list and what it holds that is not expected.
function (fail_on_difference what found expected)
    describe_list_difference ("${found}" "${expected}" difference)

    if (difference)
        message (FATAL_ERROR "${what} differ.\n${difference}")
    endif()
endfunction()

set (binaries
    usr/bin/orvalen-host
    usr/lib/lv2/ORVALEN.lv2/libORVALEN.so
    usr/lib/vst3/ORVALEN.vst3/${vst3_library_in_bundle})

function (check_files)
    set (expected
        "drwxr-xr-x root/root ./usr/"
        "drwxr-xr-x root/root ./usr/bin/"
        "-rwxr-xr-x root/root ./usr/bin/orvalen-host"
        "drwxr-xr-x root/root ./usr/lib/"
        "drwxr-xr-x root/root ./usr/lib/lv2/"
        "drwxr-xr-x root/root ./usr/lib/lv2/ORVALEN.lv2/"
        "-rw-r--r-- root/root ./usr/lib/lv2/ORVALEN.lv2/dsp.ttl"
        "-rw-r--r-- root/root ./usr/lib/lv2/ORVALEN.lv2/libORVALEN.so"
        "-rw-r--r-- root/root ./usr/lib/lv2/ORVALEN.lv2/manifest.ttl"
        "-rw-r--r-- root/root ./usr/lib/lv2/ORVALEN.lv2/presets.ttl"
        "-rw-r--r-- root/root ./usr/lib/lv2/ORVALEN.lv2/ui.ttl"
        "drwxr-xr-x root/root ./usr/lib/vst3/"
        "drwxr-xr-x root/root ./usr/lib/vst3/ORVALEN.vst3/"
        "drwxr-xr-x root/root ./usr/lib/vst3/ORVALEN.vst3/Contents/"
        "drwxr-xr-x root/root ./usr/lib/vst3/ORVALEN.vst3/${vst3_architecture_folder}/"
        "-rw-r--r-- root/root ./usr/lib/vst3/ORVALEN.vst3/${vst3_library_in_bundle}"
        "drwxr-xr-x root/root ./usr/share/"
        "drwxr-xr-x root/root ./usr/share/doc/"
        "drwxr-xr-x root/root ./usr/share/doc/orvalen/"
        "-rw-r--r-- root/root ./usr/share/doc/orvalen/changelog.gz"
        "-rw-r--r-- root/root ./usr/share/doc/orvalen/copyright"
        "drwxr-xr-x root/root ./usr/share/man/"
        "drwxr-xr-x root/root ./usr/share/man/man1/"
        "-rw-r--r-- root/root ./usr/share/man/man1/orvalen-host.1.gz"
        "drwxr-xr-x root/root ./usr/share/vst3/"
        "drwxr-xr-x root/root ./usr/share/vst3/presets/"
        "drwxr-xr-x root/root ./usr/share/vst3/presets/Calvessa/"
        "drwxr-xr-x root/root ./usr/share/vst3/presets/Calvessa/ORVALEN/")

    foreach (name IN LISTS ORVALEN_PRESET_NAMES)
        list (APPEND expected "-rw-r--r-- root/root ./usr/share/vst3/presets/Calvessa/ORVALEN/${name}.vstpreset")
    endforeach()

    run (listing dpkg-deb --contents "${PACKAGE}")
    split_lines ("${listing}" lines)
    set (found "")

    # "drwxr-xr-x root/root         0 2026-12-13 05:58 ./usr/": the mode, owner and path.
    foreach (line IN LISTS lines)
        if (NOT line MATCHES "^([^ ]+) ([^ ]+) +[0-9]+ [0-9-]+ [0-9:]+ (.+)$")
            message (FATAL_ERROR "unexpected line in the file list: ${line}")
        endif()

        list (APPEND found "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}")
    endforeach()

    list (SORT found)
    list (SORT expected)
    fail_on_difference ("The package's files" "${found}" "${expected}")
endfunction()

function (field name output_var)
    run (value dpkg-deb --field "${PACKAGE}" "${name}")
    string (REGEX REPLACE "\n$" "" value "${value}")
    set (${output_var} "${value}" PARENT_SCOPE)
endfunction()

# The packages that own the libraries the package's binaries are linked with (the
# libraries of this machine's architecture, not a cross-compiler's).
function (packages_owning_needed_libraries output_var)
    set (root "${WORK}/unpacked")
    file (REMOVE_RECURSE "${root}")
    file (MAKE_DIRECTORY "${root}")
    run (ignored dpkg-deb --extract "${PACKAGE}" "${root}")
    run (multiarch dpkg-architecture --query DEB_HOST_MULTIARCH)
    string (STRIP "${multiarch}" multiarch)
    set (patterns "")

    foreach (binary IN LISTS binaries)
        run (headers objdump --private-headers "${root}/${binary}")
        string (REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
        string (REGEX REPLACE "NEEDED +" "*lib/${multiarch}/" needed "${needed}")
        list (APPEND patterns ${needed})
    endforeach()

    list (REMOVE_DUPLICATES patterns)
    run (owning dpkg-query --search ${patterns})

    # "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6": the package's name.
    string (REGEX MATCHALL "(^|\n)[^:\n ]+" owners "${owning}")
    string (REGEX REPLACE "\n" "" owners "${owners}")
    list (REMOVE_DUPLICATES owners)
    list (SORT owners)
    set (${output_var} "${owners}" PARENT_SCOPE)
endfunction()

function (check_control)
    run (all dpkg-deb --field "${PACKAGE}")
    string (REGEX MATCHALL "(^|\n)[A-Za-z-]+:" names "${all}")
    string (REGEX REPLACE "\n|:" "" names "${names}")
    list (SORT names)
    set (expected_names Architecture Depends Description Installed-Size Maintainer Package Priority Section Version)
    fail_on_difference ("The control fields" "${names}" "${expected_names}")

    set (expected_values
        "Package|orvalen"
        "Version|${VERSION}"
        "Architecture|${ARCHITECTURE}"
        "Maintainer|Calvessa"
        "Section|sound"
        "Priority|optional")

    foreach (pair IN LISTS expected_values)
        string (REPLACE "|" ";" pair "${pair}")
        list (GET pair 0 name)
        list (GET pair 1 expected)
        field (${name} value)
        fail_on_difference ("The ${name} fields" "${value}" "${expected}")
    endforeach()

    field (Description description)
    split_lines ("${description}" description_lines)
    list (GET description_lines 0 synopsis)
    list (LENGTH description_lines description_line_count)
    fail_on_difference ("The synopses" "${synopsis}" "phase-dispersion audio effect plug-in (LV2 and VST3)")

    if (description_line_count LESS 3)
        message (FATAL_ERROR "the description has no long part:\n${description}")
    endif()

    field (Installed-Size size)

    if (NOT size MATCHES "^[1-9][0-9]*$")
        message (FATAL_ERROR "Installed-Size is '${size}'")
    endif()

    # "libc6 (>= 2.35), libx11-6": the package names alone.
    field (Depends depends)
    string (REGEX REPLACE " *\\([^)]*\\)" "" depends "${depends}")
    string (REGEX REPLACE ", *" ";" depends "${depends}")
    list (SORT depends)
    packages_owning_needed_libraries (owners)
    fail_on_difference ("The dependencies and the owners of the libraries the binaries need" "${depends}" "${owners}")
endfunction()

# The tags that the README's list "Lintian tags the package keeps" explains.
function (explained_tags output_var)
    file (STRINGS "${README}" lines)
    set (in_list FALSE)
    set (tags "")

    foreach (line IN LISTS lines)
        if (line MATCHES "^#+ ")
            string (FIND "${line}" "Lintian tags the package keeps" at)
            if (at EQUAL -1)
                set (in_list FALSE)
            else()
                set (in_list TRUE)
            endif()
        elseif (in_list AND line MATCHES "^- `([a-z0-9.+-]+)`")
            list (APPEND tags "${CMAKE_MATCH_1}")
        endif()
    endforeach()

    if (NOT tags)
        message (FATAL_ERROR "no list of kept tags under a heading 'Lintian tags the package keeps' in ${README}")
    endif()

    list (SORT tags)
    set (${output_var} "${tags}" PARENT_SCOPE)
endfunction()

function (check_lintian)
    # Every tag, from errors down to pedantic notes and experimental tags.
    execute_process (COMMAND "${LINTIAN}" --display-info --pedantic --display-experimental
                             --tag-display-limit 0 "${PACKAGE}"
                     RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)

    # 0: no tag at lintian's failing level (errors), 2: some; 1 is lintian itself failing.
    if (NOT result MATCHES "^[02]$")
        message (FATAL_ERROR "lintian failed (${result}):\n${output}${errors}")
    endif()

    string (REGEX MATCHALL "(^|\n)[EWIPX]: orvalen[^:]*: [^ \n]+" tag_lines "${output}")
    set (tags "")

    foreach (tag_line IN LISTS tag_lines)
        string (REGEX REPLACE ".*: " "" tag "${tag_line}")
        list (APPEND tags "${tag}")
    endforeach()

    list (REMOVE_DUPLICATES tags)
    list (SORT tags)
    explained_tags (explained)

    if (NOT tags STREQUAL explained)
        set (unexplained ${tags})
        set (gone ${explained})
        list (REMOVE_ITEM unexplained "" ${explained})
        list (REMOVE_ITEM gone "" ${tags})
        message (FATAL_ERROR "lintian's tags are not the ones the README explains.\n"
                             "reported but not explained: ${unexplained}\n"
                             "explained but no longer reported: ${gone}\n"
                             "lintian's output:\n${output}")
    endif()

    message (STATUS "lintian reports only the explained tags: ${tags}\n${output}")
endfunction()

if (CHECK STREQUAL "files")
    check_files()
elseif (CHECK STREQUAL "control")
    check_control()
elseif (CHECK STREQUAL "lintian")
    check_lintian()
else()
    message (FATAL_ERROR "unknown CHECK '${CHECK}'")
endif()
