# Reads the factory preset table (presets/FactoryPresets.csv) into lists, checking
# every row, for the build and for the build-time script that writes the files:
#
#   orvalen_read_preset_table (<table>)
#
# sets ORVALEN_PRESET_NAMES, and for each name N (with spaces as _) the variables
# ORVALEN_PRESET_<N>_PURPOSE, _AMOUNT, _FREQUENCY and _PINCH, and _SLUG (lower case,
# words joined by -, for URIs).
function (orvalen_read_preset_table table)
    file (STRINGS "${table}" lines ENCODING UTF-8)
    set (names "")

    foreach (line IN LISTS lines)
        if (line MATCHES "^#" OR line STREQUAL "")
            continue()
        endif()

        string (REPLACE "," ";" fields "${line}")
        list (LENGTH fields count)

        if (NOT count EQUAL 5)
            message (FATAL_ERROR "${table}: '${line}' needs name,purpose,amount,frequency,pinch")
        endif()

        list (GET fields 0 name)
        list (GET fields 1 purpose)

        if (NOT name MATCHES "^[A-Za-z][A-Za-z0-9 ]*[A-Za-z0-9]$")
            message (FATAL_ERROR "${table}: '${name}' must be letters, digits and single spaces")
        endif()

        if (name IN_LIST names)
            message (FATAL_ERROR "${table}: '${name}' is in the table twice")
        endif()

        string (REPLACE " " "_" key "${name}")
        string (TOLOWER "${name}" slug)
        string (REPLACE " " "-" slug "${slug}")
        set (ORVALEN_PRESET_${key}_PURPOSE "${purpose}" PARENT_SCOPE)
        set (ORVALEN_PRESET_${key}_SLUG "${slug}" PARENT_SCOPE)

        set (columns 2 3 4)
        set (parameters AMOUNT FREQUENCY PINCH)

        foreach (index parameter IN ZIP_LISTS columns parameters)
            list (GET fields ${index} value)

            # The 0.01 grid: 0.00 to 1.00 with two decimals.
            if (NOT value MATCHES "^(0\\.[0-9][0-9]|1\\.00)$")
                message (FATAL_ERROR "${table}: ${name}'s value '${value}' is not on the 0.01 grid from 0.00 to 1.00")
            endif()

            set (ORVALEN_PRESET_${key}_${parameter} "${value}" PARENT_SCOPE)
        endforeach()

        list (APPEND names "${name}")
    endforeach()

    set (ORVALEN_PRESET_NAMES "${names}" PARENT_SCOPE)
endfunction()
