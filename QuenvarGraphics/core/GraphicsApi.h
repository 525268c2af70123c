/*
 * Selects export or import linkage according to whether QuenvarGraphics_EXPORTS is defined.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>

#if defined(QuenvarGraphics_EXPORTS)
#  define QV_GRAPHICS_API QV_DLL_EXPORT
#else
#  define QV_GRAPHICS_API QV_DLL_IMPORT
#endif
