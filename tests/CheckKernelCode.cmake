# Checks the cascade kernel's machine code (x86-64):
#   - no fused multiply-add anywhere (it would change the output bits);
#   - AVX instructions only in the avx and avx512 paths' functions, and AVX-512
#     registers only in the avx512 path's, so that the rest runs on any x86-64
#     processor and each wide path needs only what it is chosen for.
# Run as: cmake -DOBJDUMP=<objdump> "-DOBJECTS=<object files>" -P CheckKernelCode.cmake
cmake_minimum_required (VERSION 3.22)

list (FILTER OBJECTS INCLUDE REGEX "CascadeKernel\\.cpp\\.o(bj)?$")

if (NOT OBJECTS)
    message (FATAL_ERROR "the kernel's object file is not among the objects given")
endif()

execute_process (COMMAND "${OBJDUMP}" -d -C --no-show-raw-insn ${OBJECTS}
                 RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "objdump failed: ${errors}")
endif()

string (REPLACE ";" "," listing "${listing}")
string (REPLACE "\n" ";" lines "${listing}")

set (function "")
set (faults "")
set (instructions 0)

foreach (line IN LISTS lines)
    if (line MATCHES "^[0-9a-f]+ <(.*)>:$")
        set (function "${CMAKE_MATCH_1}")
        continue()
    endif()

    if (NOT line MATCHES "^ +[0-9a-f]+:\t([a-z0-9_]+)(.*)$")
        continue()
    endif()

    set (mnemonic "${CMAKE_MATCH_1}")
    set (operands "${CMAKE_MATCH_2}")
    math (EXPR instructions "${instructions} + 1")

    if (mnemonic MATCHES "^vf(n)?m(add|sub)")
        list (APPEND faults "fused multiply-add in ${function}: ${mnemonic}")
    endif()

    set (avx512 FALSE)

    if (operands MATCHES "%zmm|%k[0-7]|%[xy]mm(1[6-9]|2[0-9]|3[01])")
        set (avx512 TRUE)
    endif()

    if (function MATCHES "::avx512::")
        continue()
    elseif (avx512)
        list (APPEND faults "AVX-512 outside the avx512 path, in ${function}: ${mnemonic}${operands}")
    elseif (NOT function MATCHES "::avx::" AND (mnemonic MATCHES "^v" OR operands MATCHES "%ymm"))
        list (APPEND faults "AVX outside the wide paths, in ${function}: ${mnemonic}${operands}")
    endif()
endforeach()

if (instructions EQUAL 0)
    message (FATAL_ERROR "no instructions found in ${OBJECTS}")
endif()

if (faults)
    list (LENGTH faults count)
    list (SUBLIST faults 0 20 shown)
    list (JOIN shown "\n" shown)
    message (FATAL_ERROR "${count} faults, the first ones:\n${shown}")
endif()

message (STATUS "${instructions} instructions checked")
