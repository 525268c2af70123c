#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvCalverin
{
    // The percentage-closer lookup into a light's depth map, with its bias and out-of-view macros, as pieces of
    // shader source in the portable dialect. Each view is of the same constant storage on every call; each piece
    // starts with two line breaks and ends with a line break and an indent, so that pieces join directly.
    class QV_CALVERIN_API ShadowMappingLib
    {
    public:
        ShadowMappingLib() = delete;

        static qvMemory::StringView qvShadowMap();
    };
}
