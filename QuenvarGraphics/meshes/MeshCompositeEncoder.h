#pragma once

#include <QuenvarGraphics/meshes/DecodedData.h>
#include <QuenvarGraphics/meshes/GltfEncoder.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/meshes/ObjEncoder.h>

namespace qvGraphics
{
    struct QV_GRAPHICS_API CompositeDecodeOptions
    {
        ObjDecodeOptions _objOptions;
        GltfDecodeOptions _gltfOptions;
    };

    // Chooses the model decoder from the bytes alone: glTF first, then OBJ.
    class QV_GRAPHICS_API CompositeEncoder
    {
    public:
        CompositeEncoder() = delete;

        static bool canDecode(const qvMemory::BufferView<unsigned char>& data);
        // Empty, without a message, when no decoder recognises the data.
        static DecodedData decode(const qvMemory::BufferView<unsigned char>& data, const CompositeDecodeOptions& options);
    };
}
