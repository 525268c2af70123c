#pragma once

#include <QuenvarGraphics/DecodedData.h>
#include <QuenvarGraphics/Format.h>
#include <QuenvarGraphics/GltfDocument.h>
#include <QuenvarGraphics/GltfEncoder.h>

#include <cstdint>

namespace qvGraphics::GltfReaderCommonsInternals
{
    // Where the elements of an accessor lie: `count` elements of `elementSize` bytes, `stride` bytes apart.
    struct AccessorData
    {
        const unsigned char* first = nullptr;
        uint64_t count = 0;
        uint64_t stride = 0;
        uint32_t elementSize = 0;
    };

    // False when the accessor, its buffer view or its buffer do not exist, or when its elements do not all
    // lie inside the view and the buffer's loaded bytes. A buffer without loaded bytes gives no elements.
    bool getAccessorData(const Document& document, int32_t accessor, AccessorData& out);

    FORMAT getAttributeFormat(const qvMemory::StringView& type, int32_t componentType, bool normalized);

    // The decoded model of a document whose buffers and images have been loaded.
    DecodedData convertDocument(const Document& document, const GltfDecodeOptions& options);
}
