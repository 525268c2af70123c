#pragma once

#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>
#include <QuenvarImages/ImagesApi.h>
#include <QuenvarImages/hdr/HdrHeader.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>

#include <cstddef>
#include <vector>

namespace qvImages
{
    // Reads and writes Radiance RGBE pictures held in memory. Keeps no state.
    class QV_IMAGES_API HdrEncoder
    {
    public:
        // The complete file for level 0 of element 0; empty on failure.
        static qvMemory::Buffer encode(const ImageView& image);
        static bool canDecode(const qvMemory::BufferView<unsigned char>& data);
        // RGBA32F when the layout's alphaMode is 2, else RGB32F; an empty Image on failure.
        static Image decode(const qvMemory::BufferView<unsigned char>& data, const AlignmentDescriptor& layout);

        // Negative components and NaN count as 0.
        static void floatToRgbe(float red, float green, float blue, unsigned char* rgbe);
        static void rgbeToFloat(const unsigned char* rgbe, float* rgb);

        // One component stream of a run-length encoded scan line, appended to out.
        static void encodeComponentStream(const unsigned char* bytes, size_t count, std::vector<unsigned char>& out);
        // Decodes the four component streams of a run-length encoded scan line of pixelCount pixels that follow
        // its four marker bytes, into scratch (4 planes of pixelCount bytes). Returns the bytes consumed, or 0
        // when the streams run past the available data.
        static size_t decodeScanLine(const unsigned char* data, size_t available, unsigned int pixelCount,
                                     unsigned char* scratch);
    };
}
