# Compiler settings shared by every target of the tree.
add_compile_options(-Wall -Wextra)

if(QV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # RapidJSON's internal stack offsets its null pointer before the first allocation (harmless: the
        # result is never used), which clang's pointer-overflow check reports; silenced for its headers only.
        add_compile_options(-fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/QuenvarSanitizerIgnorelist.txt)
    endif()
endif()

if(WIN32)
    # Unicode Win32 entry points, no min/max macros, a lean windows.h. No debug information: only the
    # diagnostics library's stack captures read it, and it asks for its own (see QuenvarDebug).
    add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
    # One shared C++ runtime for every DLL: one heap, one set of exception tables.
    set(QV_MINGW_RUNTIME_DLLS
        /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++-6.dll
        /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc_s_seh-1.dll
        /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll)
    file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    file(COPY ${QV_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endif()

# The Windows build links with lld where it is installed (scripts/setup.sh installs it): GNU ld took half a
# minute and more for each large test program, which lld links in about a second (natively GNU ld is as
# quick as lld: kept there). The MinGW compiler ignores -fuse-ld=lld, its linker being fixed when it was
# built: -B puts cmake/mingw-lld first, whose collect2 hands the link to lld.
find_program(QV_LLD ld.lld)
if(QV_LLD AND MINGW)
    add_link_options(-B${CMAKE_CURRENT_LIST_DIR}/mingw-lld/)
endif()
