/*
 * Switches the API macro between export, when QuenvarScripts_EXPORTS is defined, and import.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>

#if defined(QuenvarScripts_EXPORTS)
#  define QV_SCRIPTS_API QV_DLL_EXPORT
#else
#  define QV_SCRIPTS_API QV_DLL_IMPORT
#endif
