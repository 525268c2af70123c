/*
 * Exports marked symbols while QuenvarMemory itself is built, imports them elsewhere.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>

#if defined(QuenvarMemory_EXPORTS)
#  define QV_MEMORY_API QV_DLL_EXPORT
#else
#  define QV_MEMORY_API QV_DLL_IMPORT
#endif
