#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Mesh;

    // MeshManager::POST_PROCESSING_MESH: the full-screen square of post-processing passes, four vertices of a
    // position (four floats) and a texture coordinate (two floats) drawn as two indexed triangles. OpenGL
    // gets the rows in the opposite order, as its window origin is at the bottom. Created hidden and loaded;
    // null when the back-end makes no mesh.
    QV_GRAPHICS_API Mesh* createPostProcessingSquare(RENDERING_API api);
}
