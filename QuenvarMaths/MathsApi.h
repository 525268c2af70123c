/*
 * Exports the marked classes when QuenvarMaths_EXPORTS is defined, and imports them otherwise.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>

#if defined(QuenvarMaths_EXPORTS)
#  define QV_MATHS_API QV_DLL_EXPORT
#else
#  define QV_MATHS_API QV_DLL_IMPORT
#endif
