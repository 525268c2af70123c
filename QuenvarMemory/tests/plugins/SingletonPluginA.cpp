/*
 * Runs inside plug-in A, so getInstance is called from that module.
 */
#include "SingletonPlugin.h"

qvMemory::LogManager* pluginALogManager()
{
    return qvMemory::LogManager::getInstance();
}

void pluginALog(const char* message, const char* source)
{
    qvMemory::LogManager::getInstance()->log(message, source);
}
