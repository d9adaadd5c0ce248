# Makes the Debian package from the build tree, as the README says (`cpack` in the
# build folder), into a fresh WORK folder, and checks that it has the expected name.
#
#   cmake -DCPACK=<cpack> -DBUILD=<build tree> -DWORK=<folder> -DPACKAGE=<file name> -P MakePackage.cmake
cmake_minimum_required (VERSION 3.22)

file (REMOVE_RECURSE "${WORK}")
execute_process (COMMAND "${CPACK}" -B "${WORK}" WORKING_DIRECTORY "${BUILD}"
                 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "cpack failed (${result}):\n${output}${errors}")
endif()

file (GLOB made RELATIVE "${WORK}" "${WORK}/*.deb")

if (NOT made STREQUAL PACKAGE)
    message (FATAL_ERROR "cpack made '${made}', not '${PACKAGE}':\n${output}")
endif()

message (STATUS "made ${WORK}/${PACKAGE}")
