/*
 * Exports the library's symbols while it is built, imports them elsewhere.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>

#if defined(QuenvarResources_EXPORTS)
#  define QV_RESOURCES_API QV_DLL_EXPORT
#else
#  define QV_RESOURCES_API QV_DLL_IMPORT
#endif
