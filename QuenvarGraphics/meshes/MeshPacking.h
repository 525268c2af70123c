#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/Buffer.h>

#include <cstdint>

namespace qvGraphics
{
    // One full vertex for packing.
    struct QV_GRAPHICS_API VertexData
    {
        qvMaths::Vector _position;
        qvMaths::Vector _color;
        qvMaths::Vector _texCoord;
        qvMaths::Vector _normal;
        qvMaths::Vector _tangent;
        qvMaths::Vector _binormal;
    };

    // Which parts of a vertex are packed, in this order.
    struct QV_GRAPHICS_API VertexComposition
    {
        bool _position = true;
        bool _color = false;
        bool _texCoord = false;
        bool _normal = false;
        bool _tangent = false;
        bool _binormal = false;
    };

    // Interleaved vertex bytes and the layout that describes them.
    struct QV_GRAPHICS_API PackedMeshData
    {
        qvMemory::Buffer _buffer;
        MeshInputLayout _layout;
    };

    // How a decoded mesh is handed to a renderer mesh.
    struct QV_GRAPHICS_API MeshFillOptions
    {
        // 0: copy the data; 1: take the decoded buffers over; any other value: the mesh borrows the bytes.
        uint32_t _transferMode = 0;
        bool _loadAfterFill = false;
    };
}
