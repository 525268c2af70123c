#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvCalverin
{
    enum MATERIAL_TYPE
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
