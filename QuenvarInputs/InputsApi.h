/*
 * Marks the library's classes for export when QuenvarInputs_EXPORTS is defined, for import
 * otherwise.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>

#if defined(QuenvarInputs_EXPORTS)
#  define QV_INPUTS_API QV_DLL_EXPORT
#else
#  define QV_INPUTS_API QV_DLL_IMPORT
#endif
