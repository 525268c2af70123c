/*
 * Declares this namespace's log manager and a shortcut that forwards a message and its source to
 * it.
 */
#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/LogManagerBase.h>

QV_DECLARE_LOG_MANAGER(qvCalverin, QV_CALVERIN_API)

namespace qvCalverin
{
    inline void logMessage(const qvMemory::StringView& message, const qvMemory::StringView& source)
    {
        LogManager::getInstance()->log(message, source);
    }
}
