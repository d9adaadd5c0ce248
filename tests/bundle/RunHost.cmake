# orvalen-host run by the command-line tests: HOST is the tool.

# Runs it with the arguments; fails the test unless it succeeds. Sets output_var to
# what it printed.
function (run_host output_var)
    execute_process (COMMAND "${HOST}" ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)

    if (NOT result EQUAL 0)
        message (FATAL_ERROR "orvalen-host ${ARGN} failed (${result}): ${errors}")
    endif()

    set (${output_var} "${output}" PARENT_SCOPE)
endfunction()
