#pragma once

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    class Mesh;
}

namespace qvEditor
{
    // The sphere every material preview draws: radius 1 about the origin, poles on the y axis, 32 segments
    // around and rings every 11.25 degrees of latitude, with a small cone over each pole whose apex stands at
    // y = ±POLE_APEX. Drawn without indices; each triangle's (b − a) × (c − a) points towards the centre.
    namespace MaterialPreviewSphere
    {
        inline constexpr const char* MESH_NAME = "MATERIAL_PREVIEW_MESH";
        inline constexpr uint32_t VERTEX_COUNT = 3552;
        inline constexpr uint32_t STRIDE = 32;
        inline constexpr float POLE_APEX = 1.0099f;

        // Interleaved as the mesh's vertex buffer 0 reads it.
        struct Vertex
        {
            float position[3];
            float texCoord[2];
            float normal[3];
        };
        static_assert(sizeof(Vertex) == STRIDE, "the vertex buffer's stride");

        // Made on first use and kept to the program's end: the mesh views it, no copy is made.
        const std::vector<Vertex>& vertices();

        // Graphics thread. The shared mesh, made (hidden) with its generated binormals (buffer 1) and tangents
        // (buffer 2) when it does not exist yet.
        qvGraphics::Mesh* ensureMesh();
    }
}
