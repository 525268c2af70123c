#pragma once

#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/ConversionSource.h>
#include <QuenvarImages/Image.h>

namespace qvImages
{
    // The conversions into and between the subsampled YUV layouts, for convertImage. Chroma is averaged
    // when subsampling and repeated when expanding; an odd last column or row repeats the last pixel, so
    // that every unit of the output holds real samples.
    namespace YuvConversions
    {
        // Sources RGB8, RGBA8, BGR8, BGRA8, RGB32F, RGBA32F, YUV444 to YUV422 or YUV420; YUV422 to YUV444,
        // YUV422 or YUV420; YUV420 to YUV422 or YUV420. Also, when the target's pixels are not padded,
        // YUV444, YUV422 and YUV420 to RGB8, RGBA8, BGR8, BGRA8, and those four to YUV444: the same bytes
        // as the family table's rules, row by row with the processor's vector units.
        bool handles(PIXEL_FORMAT source, PIXEL_FORMAT target, const AlignmentDescriptor& layout);
        // An empty Image for a pair it does not handle.
        Image convert(const ConversionSource& source, PIXEL_FORMAT target, const AlignmentDescriptor& layout);
    }
}
