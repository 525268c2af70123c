/*
 * Rewrites one row of RGB bytes in another channel order or count: the AVX2 routine, where the
 * source layout allows it, converts a leading part, and the plain loop carries on from the pixel
 * it returned.
 */
#include <QuenvarImages/RgbByteRows.h>

#include <cstddef>

namespace qvImages
{
    void RgbByteRows::reorder(YuvRgbRows::FORM form, const unsigned char* source, unsigned char* target,
                              unsigned int count, const Layout& layout)
    {
        unsigned int x = 0;
        if (form == YuvRgbRows::AVX2 && (layout.sourceBytes == 3 || layout.sourceBytes == 4))
            x = reorderAvx2(source, target, count, layout);
        // Exchanging mirrors the outer channels: first = 2 reads bytes 2, 1, 0.
        const unsigned int first = layout.exchange ? 2 : 0;
        for (; x < count; ++x)
        {
            const unsigned char* in = source + static_cast<size_t>(x) * layout.sourceBytes;
            unsigned char* out = target + static_cast<size_t>(x) * layout.targetBytes;
            out[0] = in[first];
            out[1] = in[1];
            out[2] = in[2 - first];
            if (layout.targetBytes == 4)
                out[3] = layout.keepAlpha ? in[3] : 255;
        }
    }
}
