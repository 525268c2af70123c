/*
 * Plug-in B's counterpart; its first call may create the shared manager.
 */
#include "SingletonPlugin.h"

qvMemory::LogManager* pluginBLogManager()
{
    return qvMemory::LogManager::getInstance();
}

void pluginBLog(const char* message, const char* source)
{
    qvMemory::LogManager::getInstance()->log(message, source);
}
