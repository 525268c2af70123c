#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvCalverin
{
    // Geometry functions of ray tracing and map projections, as pieces of shader source in the portable dialect.
    // Each view is of the same constant storage on every call; each piece starts with two line breaks and ends
    // with a line break and an indent, so that pieces join directly.
    class QV_CALVERIN_API GeometryLib
    {
    public:
        GeometryLib() = delete;

        static qvMemory::StringView qvGetSphereIntersection();
        static qvMemory::StringView qvSphericalToDirection();
        static qvMemory::StringView qvDirectionToUv();
        static qvMemory::StringView qvUvToDirection();
    };
}
