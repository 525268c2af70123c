#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvCalverin
{
    // The vertex stage of full-screen passes, as pieces of shader source in the portable dialect. Each view is of
    // the same constant storage on every call; each piece starts with two line breaks and ends with a line break
    // and an indent, so that pieces join directly.
    class QV_CALVERIN_API PostProcessingLib
    {
    public:
        PostProcessingLib() = delete;

        static qvMemory::StringView qvPostProcessDefaultVertex();
    };
}
