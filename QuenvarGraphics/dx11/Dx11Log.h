#pragma once

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarMemory/String.h>

#include <string>

namespace qvGraphics
{
    namespace dx11
    {
        // Every message of this back-end goes to the renderer's log manager under its class name.
        inline void logDx11(const qvMemory::StringView& message, const char* source)
        {
            LogManager::getInstanceRef().log(message, source);
        }

        // Decimal text of a count or size, for messages.
        inline qvMemory::String decimal(unsigned long long value)
        {
            const std::string text = std::to_string(value);
            return qvMemory::String(text.data(), text.size());
        }
    }
}
