#pragma once

#include <QuenvarGraphics/meshes/DecodedData.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/BufferView.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvGraphics
{
    // Object-space convention of an OBJ file.
    enum OBJ_SPACE : uint32_t
    {
        UP_Y_FRONT_Z = 0,
        UP_Y_FRONT_MINUS_Z = 1
    };

    struct QV_GRAPHICS_API ObjDecodeOptions
    {
        // Folder of the MTL files and textures; empty: the absolute working path of the resource manager.
        qvMemory::String _sourceFolder;
        OBJ_SPACE _objSpace = UP_Y_FRONT_Z;
        // Store 1 - v instead of v.
        bool _invertUvY = false;
        // Swap the second and third corner of every triangle.
        bool _invertWindingOrder = false;
        // Load and decode the materials' texture files.
        bool _loadTextures = false;
    };

    // Reader of Wavefront OBJ text and its MTL libraries: two passes over the text, the first counting, the
    // second filling arrays sized from the counts. Every face corner becomes its own vertex (no index buffer).
    class QV_GRAPHICS_API ObjEncoder
    {
    public:
        ObjEncoder() = delete;

        // A vertex statement ("\nv " or "\tv ") within 200 bytes after the leading comment lines.
        static bool canDecode(qvMemory::BufferView<unsigned char> data);
        // Empty, without a message, for data canDecode rejects.
        static DecodedData decode(qvMemory::BufferView<unsigned char> data, const ObjDecodeOptions& options);
    };
}
