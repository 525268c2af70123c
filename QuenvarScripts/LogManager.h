/*
 * Declares the qvScripts log manager and wraps it in one call that logs a message with its source.
 */
#pragma once

#include <QuenvarMemory/LogManagerBase.h>
#include <QuenvarScripts/ScriptsApi.h>

QV_DECLARE_LOG_MANAGER(qvScripts, QV_SCRIPTS_API)

namespace qvScripts
{
    inline void logMessage(const qvMemory::StringView& message, const qvMemory::StringView& source)
    {
        LogManager::getInstance()->log(message, source);
    }
}
