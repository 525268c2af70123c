/*
 * Exports the marked classes when QuenvarWinUi_EXPORTS is defined, imports them otherwise.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>

#if defined(QuenvarWinUi_EXPORTS)
#  define QV_WINUI_API QV_DLL_EXPORT
#else
#  define QV_WINUI_API QV_DLL_IMPORT
#endif
