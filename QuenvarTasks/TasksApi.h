/*
 * Marks API symbols for export when QuenvarTasks_EXPORTS is defined, for import otherwise.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>

#if defined(QuenvarTasks_EXPORTS)
#  define QV_TASKS_API QV_DLL_EXPORT
#else
#  define QV_TASKS_API QV_DLL_IMPORT
#endif
