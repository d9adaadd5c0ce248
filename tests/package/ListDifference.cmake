# Sets result_var to what the found list is missing and what it holds that is not
# expected, as indented text; to nothing when the two lists are equal.
function (describe_list_difference found expected result_var)
    set (text "")

    if (NOT found STREQUAL expected)
        set (missing ${expected})
        set (unexpected ${found})
        list (REMOVE_ITEM missing "" ${found})
        list (REMOVE_ITEM unexpected "" ${expected})
        list (JOIN missing "\n    " missing)
        list (JOIN unexpected "\n    " unexpected)
        set (text "  missing:\n    ${missing}\n  not expected:\n    ${unexpected}")
    endif()

    set (${result_var} "${text}" PARENT_SCOPE)
endfunction()
