/*
 * Marks the library's symbols as exported while QuenvarExport_EXPORTS is defined, and as imported
 * for its users otherwise.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>

#if defined(QuenvarExport_EXPORTS)
#  define QV_EXPORT_API QV_DLL_EXPORT
#else
#  define QV_EXPORT_API QV_DLL_IMPORT
#endif
