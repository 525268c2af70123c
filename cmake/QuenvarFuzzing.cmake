# libFuzzer targets of the readers of outside data, built natively with clang by the `fuzz` preset
# (QV_FUZZ=ON) and never by the other builds:
#   cmake --preset fuzz && cmake --build build/fuzz --target QuenvarFuzzers
# Every library of that build is instrumented for coverage and sanitized; scripts/fuzz.sh runs the targets.
option(QV_FUZZ "Build the libFuzzer targets (clang, native build only)" OFF)

if(QV_FUZZ)
    if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The libFuzzer targets need clang in a native build (the fuzz preset)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer
        # RapidJSON's internal stack offsets its null pointer before the first allocation (harmless: the
        # result is never used), which the pointer-overflow check reports; silenced for its headers only.
        -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/QuenvarFuzzIgnorelist.txt)
    add_link_options(-fsanitize=address,undefined)
    add_custom_target(QuenvarFuzzers)
endif()

# qv_fuzzer(<name> <source> <libraries...>): the libFuzzer program bin/<name>, part of QuenvarFuzzers.
function(qv_fuzzer name source)
    if(NOT QV_FUZZ)
        return()
    endif()
    add_executable(${name} EXCLUDE_FROM_ALL ${source})
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(QuenvarFuzzers ${name})
endfunction()
