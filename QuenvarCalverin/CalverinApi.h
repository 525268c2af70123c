/*
 * Exports the library's symbols while building it, imports them elsewhere.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>

#if defined(QuenvarCalverin_EXPORTS)
#  define QV_CALVERIN_API QV_DLL_EXPORT
#else
#  define QV_CALVERIN_API QV_DLL_IMPORT
#endif
