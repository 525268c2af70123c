#pragma once

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarMemory/String.h>

#include <string>

namespace qvGraphics
{
    // The messages of the mesh resource, under its class name.
    inline void logMesh(const qvMemory::StringView& message) { LogManager::getInstanceRef().log(message, "Mesh"); }

    // Decimal text of a count, size or slot, for messages.
    inline qvMemory::String meshDecimal(unsigned long long value)
    {
        const std::string text = std::to_string(value);
        return qvMemory::String(text.data(), text.size());
    }
}
