# Compiler settings shared by every target of the project.

# The output must be bit-for-bit reproducible: IEEE arithmetic, no fast-math,
# and no contraction of a multiply and an add into one fused operation (clang
# fuses by default on some targets, which changes the output bits).
if (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options (-ffp-contract=off -fno-fast-math)
elseif (MSVC)
    add_compile_options (/fp:precise)
endif()

# The hardening Debian builds its packages with (dpkg-buildflags): libc calls
# checked where the compiler knows the buffer's size, and relocations resolved
# at load time, then made read-only. None of it touches the arithmetic. The
# sanitized builds check those calls themselves and go without it.
if (CMAKE_SYSTEM_NAME STREQUAL "Linux" AND ORVALEN_SANITIZER STREQUAL "")
    add_compile_definitions ($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    add_link_options (LINKER:-z,relro LINKER:-z,now)
endif()

if (ORVALEN_SANITIZER STREQUAL "address")
    add_compile_options (-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options (-fsanitize=address,undefined)
elseif (ORVALEN_SANITIZER STREQUAL "thread")
    add_compile_options (-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options (-fsanitize=thread)
elseif (NOT ORVALEN_SANITIZER STREQUAL "")
    message (FATAL_ERROR "Unknown ORVALEN_SANITIZER '${ORVALEN_SANITIZER}'")
endif()

# Our own sources compile with JUCE's recommended warnings (JUCE's module
# sources, compiled into the same targets, keep their own settings).
function (orvalen_use_own_warnings)
    set (flags $<TARGET_PROPERTY:juce::juce_recommended_warning_flags,INTERFACE_COMPILE_OPTIONS>)

    if (ORVALEN_WARNINGS_AS_ERRORS)
        list (APPEND flags $<IF:$<CXX_COMPILER_ID:MSVC>,/WX,-Werror>)
    endif()

    set_property (SOURCE ${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS ${flags})
endfunction()

# JUCE's headers are included as system headers, so that warnings inside them
# (GCC 12 reports -Wdangling-pointer in JUCE's ListenerList) do not drown ours.
# A directory named both with -I and -isystem is treated as a system directory.
function (orvalen_treat_juce_as_system_headers target)
    target_include_directories (${target} SYSTEM PRIVATE "${JUCE_MODULES_DIR}")
endfunction()
