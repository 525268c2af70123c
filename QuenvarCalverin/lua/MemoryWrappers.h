#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvMemoryWrap
        {
            // "qvMemory.Buffer": the owning byte buffer.
            class QV_CALVERIN_API BufferWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // The byte buffer, then the casts and views of ints, floats, doubles and bytes.
            QV_CALVERIN_API void updateEnvironment(qvScripts::Environment* environment);
        }

        namespace stdWrap
        {
            // "std.array_float_4" and "std.array_array_float_4_4", indexed from 1.
            class QV_CALVERIN_API ArrayWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };
        }
    }
}
