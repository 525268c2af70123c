#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/Format.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>

#include <cstdint>

namespace qvGraphics
{
    // A request to generate normals, binormals or tangents from a mesh's vertex data.
    struct QV_GRAPHICS_API AttributeGenerationInfo
    {
        qvMemory::BufferView<unsigned char> _positionData;
        // May be the same buffer as the positions.
        qvMemory::BufferView<unsigned char> _texCoordData;
        // Empty for a mesh drawn without indices.
        qvMemory::BufferView<unsigned char> _indexData;
        // Its offset (automatic: 0) and format are read.
        MeshInputLayoutAttribute _positionAttribute;
        // Its offset (automatic: derived) and format are read.
        MeshInputLayoutAttribute _texCoordAttribute;
        INDEX_FORMAT _indexFormat = UINT32;
        // 0: derived from the formats.
        uint32_t _positionStride = 0;
        uint32_t _texCoordStride = 0;
        // Front faces wind counter-clockwise: sign +1, else -1.
        bool _frontCcw = true;
    };

    // Where a generated attribute goes: three floats a vertex, or four half floats for R16G16B16A16_FLOAT.
    struct QV_GRAPHICS_API AttributeGenerationOutput
    {
        qvMemory::Buffer _buffer;
        qvMemory::BufferView<unsigned char> _bufferView;
        FORMAT _format = R32G32B32_FLOAT;
        uint32_t _offset = 0;
        // 0: the byte size of _format.
        uint32_t _stride = 0;
        // Write into _bufferView instead of _buffer.
        bool _useBufferView = false;
    };
}
