# The manual page keeps up with the program: every command and option that
# `orvalen-host --help` lists is described in orvalen-host.1.
#
#   cmake -DHOST=<orvalen-host> -DMANUAL=<orvalen-host.1> -P CheckManual.cmake
cmake_minimum_required (VERSION 3.22)

execute_process (COMMAND "${HOST}" --help RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE errors)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "orvalen-host --help failed (${result}): ${errors}")
endif()

# Commands open the help's two-space indented lines; options start with "--".
string (REGEX MATCHALL "\n  [a-z]+ " commands "${help}")
string (REGEX REPLACE "[\n ]" "" commands "${commands}")
string (REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
list (REMOVE_DUPLICATES options)

if (NOT commands OR NOT options)
    message (FATAL_ERROR "found no commands or no options in:\n${help}")
endif()

# The page writes a hyphen as "\-".
file (READ "${MANUAL}" manual)
string (REPLACE "\\-" "-" manual "${manual}")
set (missing "")

foreach (command IN LISTS commands)
    if (NOT manual MATCHES "\n\\.B[IR]? ${command}[ \n]")
        list (APPEND missing "command ${command}")
    endif()
endforeach()

foreach (option IN LISTS options)
    if (NOT manual MATCHES "\n\\.B[IR]? ${option}[ \n]")
        list (APPEND missing "option ${option}")
    endif()
endforeach()

if (missing)
    list (JOIN missing ", " missing)
    message (FATAL_ERROR "the manual page does not describe: ${missing}")
endif()

list (JOIN commands ", " commands)
list (JOIN options ", " options)
message (STATUS "the manual page describes ${commands}; ${options}")
