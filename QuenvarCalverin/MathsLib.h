#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvCalverin
{
    // Numeric helpers and the constant QV_PI, as pieces of shader source in the portable dialect. Each view is of
    // the same constant storage on every call; each piece starts with two line breaks and ends with a line break
    // and an indent, so that pieces join directly.
    class QV_CALVERIN_API MathsLib
    {
    public:
        MathsLib() = delete;

        static qvMemory::StringView qvSafeAcos();
        static qvMemory::StringView qvIsNan();
        static qvMemory::StringView qvComputeLinearDepth();
        static qvMemory::StringView qvMathsConstants();
    };
}
