# Validates the LV2 bundle's metadata against every LV2 schema installed under
# /usr/lib/lv2 (lv2-dev): the check must find no error.
#
#   cmake -DSORD_VALIDATE=<sord_validate> -DBUNDLE=<ORVALEN.lv2> -P CheckLv2Schema.cmake
cmake_minimum_required (VERSION 3.22)

file (GLOB_RECURSE schemas "/usr/lib/lv2/*.ttl")
file (GLOB bundle_files "${BUNDLE}/*.ttl")

if (NOT schemas)
    message (FATAL_ERROR "no LV2 schemas under /usr/lib/lv2 (install lv2-dev)")
endif()

execute_process (COMMAND "${SORD_VALIDATE}" ${schemas} ${bundle_files}
                 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)

string (FIND "${output}${errors}" "Found 0 errors" clean)

if (NOT result EQUAL 0 OR clean EQUAL -1)
    message (FATAL_ERROR "the LV2 schema check failed (${result}):\n${output}${errors}")
endif()

message (STATUS "LV2 schema check: ${errors}")
