#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvCalverin
{
    // The atmosphere's stage texts in the portable dialect: one vertex program for both of its programs, and
    // two pixel texts over one common prefix (the maths constants, the geometry helpers and the planet model).
    class QV_CALVERIN_API AtmosphereSources
    {
    public:
        AtmosphereSources() = delete;

        static qvMemory::StringView vertex();
        // The sky: the common prefix, the shadow-map function, then the ray march.
        static qvMemory::StringView pixel();
        // The look-up tables: the common prefix, then their integrations.
        static qvMemory::StringView lutPixel();
    };
}
