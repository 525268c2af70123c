#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

#include <cstdint>
#include <vector>

namespace qvCalverin
{
    // One side of a separable binomial blur, with neighbouring texels merged into bilinear taps: tap i reads
    // between two texels at the fraction offsets[i] and weighs the sample by weights[i]. With an even radius
    // tap 0 is the centre alone; with an odd one the centre's weight is halved, as it is read on both sides.
    struct BlurKernel
    {
        uint32_t radius = 0;
        std::vector<double> offsets;
        std::vector<double> weights;

        bool evenRadius() const { return radius % 2 == 0; }
        // radius / 2 + 1 taps for any radius.
        uint32_t tapCount() const { return static_cast<uint32_t>(weights.size()); }
    };

    // The binomial row of order 2 radius + 2 without its two outer 1s, normalised, then merged. A radius of 0
    // is the centre alone with weight 1: the blur copies its source.
    QV_CALVERIN_API BlurKernel computeBlurKernel(uint32_t radius);

    // "#define OFFSET_COUNT ..." to "#define WEIGHT_FACTORS ...", one line each, the values printed as "%f"
    // and joined by ",".
    QV_CALVERIN_API qvMemory::String blurKernelDefines(const BlurKernel& kernel);

    // The template with its first marker "QV_BLUR_DEFINES" replaced by the kernel's defines; a template
    // without the marker comes back unchanged.
    QV_CALVERIN_API qvMemory::String patchBlurTemplate(const qvMemory::StringView& pixelTemplate,
                                                       const BlurKernel& kernel);
}
