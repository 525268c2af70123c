#pragma once

// Compiles the functions between QV_AVX2_BEGIN and QV_AVX2_END for AVX2, so that one file of the library holds
// the vector form of its rows while the rest stays portable; the dispatch calls them only on processors that
// have AVX2. Clang (the fuzz targets' compiler) takes the target as a function attribute only.
#if defined(__clang__)
#define QV_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define QV_AVX2_END _Pragma("clang attribute pop")
#else
#define QV_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define QV_AVX2_END _Pragma("GCC pop_options")
#endif
