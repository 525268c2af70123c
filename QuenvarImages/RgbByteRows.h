#pragma once

#include <QuenvarImages/ImagesApi.h>
#include <QuenvarImages/YuvRgbRows.h>

namespace qvImages
{
    // Rows of RGB bytes to RGB bytes of another channel order or count (RGB8, RGBA8, BGR8, BGRA8 among
    // themselves), as the family table's channel rule writes them: the first and third channels exchanged
    // when `exchange`, a fourth target channel taken from the source when `keepAlpha`, else 255. A plain form
    // and an AVX2 form that writes the same bytes; the form is the one YuvRgbRows chose for the processor.
    class QV_IMAGES_API RgbByteRows
    {
    public:
        struct Layout
        {
            // Bytes from one pixel to the next: a source of 3 or more, a target of 3 or 4 (its channels).
            unsigned int sourceBytes;
            unsigned int targetBytes;
            bool exchange;
            bool keepAlpha;
        };

        static void reorder(YuvRgbRows::FORM form, const unsigned char* source, unsigned char* target,
                            unsigned int count, const Layout& layout);

        // The AVX2 form, for the dispatch above; only called when usable, with source pixels of 3 or 4 bytes.
        // Converts whole groups of 16 pixels, never the row's last pixel (so that no load passes the bytes
        // the row covers), and returns how many pixels it converted; the dispatch does the rest plainly.
        static unsigned int reorderAvx2(const unsigned char* source, unsigned char* target, unsigned int count,
                                        const Layout& layout);
    };
}
