/*
 * Marks the library's classes for export while it is built, import elsewhere.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>

#if defined(QuenvarDebug_EXPORTS)
#  define QV_DEBUG_API QV_DLL_EXPORT
#else
#  define QV_DEBUG_API QV_DLL_IMPORT
#endif
