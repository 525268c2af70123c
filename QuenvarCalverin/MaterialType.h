#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/StringView.h>

#include <cstdint>

namespace qvCalverin
{
    // Of a fixed type, as the effect kinds: a value beyond the names is one of the enumeration, named "UNKNOWN".
    enum MATERIAL_TYPE : uint32_t
    {
        UNKNOWN = 0,
        PBS = 1
    };

    class QV_CALVERIN_API MaterialTypeUtils
    {
    public:
        MaterialTypeUtils() = delete;

        // "PBS", else "UNKNOWN".
        static qvMemory::StringView enumToString(MATERIAL_TYPE type);
        // Exactly "PBS" (case counts) gives PBS; any other text UNKNOWN.
        static MATERIAL_TYPE stringToEnum(const qvMemory::StringView& text);
    };
}
