#pragma once

namespace qvEditor
{
    // The texts a program is given when it is created from the panel or switched to another kind.
    struct ShaderProgramDefaultSources
    {
        static const char* const PIPELINE_VERTEX;
        static const char* const PIPELINE_PIXEL;
        static const char* const GEOMETRY_VERTEX;
        static const char* const GEOMETRY_GEOMETRY;
        static const char* const COMPUTE;
        static const char* const RAYTRACING;
    };
}
