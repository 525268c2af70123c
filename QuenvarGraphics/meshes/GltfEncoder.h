#pragma once

#include <QuenvarGraphics/meshes/DecodedData.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/BufferView.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    struct QV_GRAPHICS_API GltfDecodeOptions
    {
        // Folder in which the files named by "uri" members are looked up; empty: the names as they stand.
        qvMemory::String _sourceFolder;
        // Load the image files and decode them.
        bool _loadTextures = false;
    };

    // Reader of glTF 2.0 models, as JSON text or as the binary container. Stateless.
    class QV_GRAPHICS_API GltfEncoder
    {
    public:
        GltfEncoder() = delete;

        // At least 5 bytes that start with the container's magic, or text that is a JSON object.
        static bool canDecode(qvMemory::BufferView<unsigned char> data);
        // The whole model; an empty result, after a log line, on any failure. Never throws.
        static DecodedData decode(qvMemory::BufferView<unsigned char> data, const GltfDecodeOptions& options);
    };
}
