#pragma once

// Symbol visibility of the system's shared libraries. Each library defines its own API macro from these:
// exported while the library itself is built, imported by its users.
#if defined(_WIN32)
#  define QV_DLL_EXPORT __declspec(dllexport)
#  define QV_DLL_IMPORT __declspec(dllimport)
#else
#  define QV_DLL_EXPORT __attribute__((visibility("default")))
#  define QV_DLL_IMPORT __attribute__((visibility("default")))
#endif

// Classes private to one library: calls between their members bind inside it (not through the symbol table,
// where another library could interpose them), so they stay direct and may be inlined. A Windows DLL exports
// nothing it does not declare.
#if defined(_WIN32)
#  define QV_DLL_LOCAL
#else
#  define QV_DLL_LOCAL __attribute__((visibility("hidden")))
#endif
