#pragma once

#include <QuenvarGraphics/meshes/DecodedData.h>
#include <QuenvarGraphics/resources/Format.h>
#include <QuenvarGraphics/meshes/GltfDocument.h>
#include <QuenvarGraphics/meshes/GltfEncoder.h>

#include <cstdint>

namespace qvGraphics::GltfReaderCommonsInternals
{
    // Where the elements of an accessor lie: `count` elements of `elementSize` bytes, `stride` bytes apart,
    // from byte `start` of the buffer.
    struct AccessorData
    {
        const Buffer* buffer = nullptr;
        uint64_t start = 0;
        uint64_t count = 0;
        uint64_t stride = 0;
        uint32_t elementSize = 0;
    };

    // False when the accessor, its buffer view or its buffer do not exist, or when its elements do not all
    // lie inside the view and the buffer. A buffer without bytes gives no elements.
    bool getAccessorData(const Document& document, int32_t accessor, AccessorData& out);

    FORMAT getAttributeFormat(const qvMemory::StringView& type, int32_t componentType, bool normalized);

    // The decoded model of a document whose buffers and images have been loaded.
    DecodedData convertDocument(const Document& document, const GltfDecodeOptions& options);
}
