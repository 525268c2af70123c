/*
 * Declares the functions through which two test plug-ins hand out and use the log manager as their
 * own module sees it. A plug-in's build defines its _EXPORTS macro to export them; other includers
 * import them.
 */
#pragma once

#include <QuenvarMemory/DllExport.h>
#include <QuenvarMemory/LogManager.h>

#if defined(QuenvarMemoryTestPluginA_EXPORTS)
#  define QV_PLUGIN_A_API QV_DLL_EXPORT
#else
#  define QV_PLUGIN_A_API QV_DLL_IMPORT
#endif
#if defined(QuenvarMemoryTestPluginB_EXPORTS)
#  define QV_PLUGIN_B_API QV_DLL_EXPORT
#else
#  define QV_PLUGIN_B_API QV_DLL_IMPORT
#endif

// Each plug-in reaches the memory library's log manager from its own module.
QV_PLUGIN_A_API qvMemory::LogManager* pluginALogManager();
QV_PLUGIN_A_API void pluginALog(const char* message, const char* source);
QV_PLUGIN_B_API qvMemory::LogManager* pluginBLogManager();
QV_PLUGIN_B_API void pluginBLog(const char* message, const char* source);
