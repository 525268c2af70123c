# libFuzzer targets of the readers of outside data, built natively with clang under the sanitizers (the fuzz
# preset: QV_FUZZ=ON, QV_SANITIZE=ON) and never by the other builds:
#   cmake --preset fuzz && cmake --build build/fuzz --target QuenvarFuzzers
# The libraries of that build carry libFuzzer's coverage instrumentation (-fsanitize=fuzzer-no-link, see
# qv_library) and the targets link them as the test programs do, so the same build can also build and run
# the tests (every target); scripts/fuzz.sh builds and runs the fuzz targets.
option(QV_FUZZ "Build the libFuzzer targets (clang, native sanitized build only)" OFF)

if(QV_FUZZ)
    if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The libFuzzer targets need clang in a native build (the fuzz preset)")
    endif()
    if(NOT QV_SANITIZE)
        message(FATAL_ERROR "The libFuzzer targets run under the sanitizers: QV_FUZZ needs QV_SANITIZE=ON")
    endif()
    add_custom_target(QuenvarFuzzers)
endif()

# qv_fuzz_instrument(<target>): libFuzzer's coverage instrumentation for the code of a library the fuzz
# targets reach. Its calls land in the sanitizer runtime of the test programs, where they cost little.
function(qv_fuzz_instrument target)
    if(QV_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()

# qv_fuzzer(<name> <source> <libraries...>): the libFuzzer program bin/<name>, part of QuenvarFuzzers.
function(qv_fuzzer name source)
    if(NOT QV_FUZZ)
        return()
    endif()
    add_executable(${name} EXCLUDE_FROM_ALL ${source})
    target_link_libraries(${name} PRIVATE ${ARGN})
    # The target's own file only feeds the input to the library code under test, which keeps the build's
    # optimisation: it compiles as the test programs' code does (the largest took most of a minute at -O1).
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${QV_TEST_COMPILE_OPTIONS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(QuenvarFuzzers ${name})
endfunction()
