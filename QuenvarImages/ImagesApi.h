/*
 * Makes QV_IMAGES_API export symbols when QuenvarImages_EXPORTS is defined, else import them.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>

#if defined(QuenvarImages_EXPORTS)
#  define QV_IMAGES_API QV_DLL_EXPORT
#else
#  define QV_IMAGES_API QV_DLL_IMPORT
#endif
