# Checks that the bundle's shared object exports exactly the entry points a Linux
# VST3 host looks up. Run as: cmake -DNM=<nm> -DLIBRARY=<.so> -P CheckExports.cmake
cmake_minimum_required (VERSION 3.22)

set (expected GetPluginFactory ModuleEntry ModuleExit)

execute_process (COMMAND "${NM}" -D --defined-only "${LIBRARY}"
                 RESULT_VARIABLE result OUTPUT_VARIABLE symbols ERROR_VARIABLE errors)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "nm failed on ${LIBRARY}: ${errors}")
endif()

# Each line is "ADDRESS TYPE NAME"; the name is the last field.
string (REGEX MATCHALL "[^ \n]+\n" names "${symbols}\n")
list (TRANSFORM names STRIP)
list (SORT names)

if (NOT names STREQUAL expected)
    message (FATAL_ERROR "exported: ${names}\nexpected: ${expected}")
endif()

message (STATUS "exported: ${names}")
