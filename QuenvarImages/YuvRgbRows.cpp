/*
 * Converts rows between YUV and RGB bytes. Each public conversion first offers its row, or pair of
 * rows for YUV420 output, to an AVX2 routine when the form and the pixel sizes allow it. It then
 * passes the number of pixels done to a plain loop, which finishes the row, or does all of it when
 * that number is 0. The plain loops apply the colour matrices through putRgb and putYuv. Callers
 * can take the form from getChosenForm, which rests on a processor check remembered after its
 * first use.
 */
#include <QuenvarImages/YuvRgbRows.h>

#include <QuenvarImages/ColourMatrices.h>

#include <QuenvarDebug/CpuDetector.h>

#include <atomic>

namespace qvImages
{
    namespace
    {
        // -1 until the processor has been asked, then 0 or 1. Threads that find -1 at the same
        // time each detect and store the same answer, so no lock is needed.
        std::atomic<int> avx2Usable{-1};

        bool detectAvx2()
        {
            int usable = avx2Usable.load();
            if (usable < 0)
            {
                usable = qvDebug::CpuDetector::getSimdInformation().avxLevel >= qvDebug::AVX2 ? 1 : 0;
                avx2Usable.store(usable);
            }
            return usable != 0;
        }

        // The casts only truncate, so any rounding or clamping has to happen in yuvToRgb. A pixel
        // size of 4 stands for a fourth channel, set to 255.
        inline void putRgb(unsigned char y, unsigned char u, unsigned char v, unsigned char* out,
                           const YuvRgbRows::RgbTarget& target)
        {
            const ColourMatrices::Triple t = ColourMatrices::yuvToRgb(y, u, v);
            out[target.bgr ? 2 : 0] = static_cast<unsigned char>(static_cast<int>(t.a));
            out[1] = static_cast<unsigned char>(static_cast<int>(t.b));
            out[target.bgr ? 0 : 2] = static_cast<unsigned char>(static_cast<int>(t.c));
            if (target.pixelBytes == 4)
                out[3] = 255;
        }

        // As in the other plain loops, first is where the AVX2 routine stopped and count is the
        // end of the row, not the number of pixels left.
        void packedPlain(const unsigned char* yuv, unsigned int pixelBytes, unsigned int first, unsigned int count,
                         const YuvRgbRows::RgbTarget& target)
        {
            for (unsigned int x = first; x < count; ++x)
            {
                const unsigned char* p = yuv + static_cast<size_t>(x) * pixelBytes;
                putRgb(p[0], p[1], p[2], target.pixels + static_cast<size_t>(x) * target.pixelBytes, target);
            }
        }

        void yuv422Plain(const unsigned char* units, unsigned int first, unsigned int count,
                         const YuvRgbRows::RgbTarget& target)
        {
            for (unsigned int x = first; x < count; ++x)
            {
                // Pixel 5 lies in unit 2, which starts at byte 8: its luma is unit byte (5 & 1) *
                // 2 = 2, and its chroma, bytes 1 and 3, is shared with pixel 4.
                const unsigned char* unit = units + static_cast<size_t>(x / 2) * 4;
                putRgb(unit[(x & 1) * 2], unit[1], unit[3], target.pixels + static_cast<size_t>(x) * target.pixelBytes,
                       target);
            }
        }

        void yuv420Plain(const unsigned char* luma, const unsigned char* chroma, unsigned int first,
                         unsigned int count, const YuvRgbRows::RgbTarget& target)
        {
            for (unsigned int x = first; x < count; ++x)
            {
                // Clearing the low bit gives the start of the U and V pair: columns 4 and 5 both
                // read chroma bytes 4 and 5.
                const unsigned char* pair = chroma + (x & ~1u);
                putRgb(luma[x], pair[0], pair[1], target.pixels + static_cast<size_t>(x) * target.pixelBytes, target);
            }
        }

        // Y, U and V bytes of the RGB pixel at p.
        inline void putYuv(const unsigned char* p, bool bgr, unsigned char* out)
        {
            const ColourMatrices::Triple t = ColourMatrices::rgbToYuv(p[bgr ? 2 : 0], p[1], p[bgr ? 0 : 2]);
            out[0] = static_cast<unsigned char>(static_cast<int>(t.a));
            out[1] = static_cast<unsigned char>(static_cast<int>(t.b));
            out[2] = static_cast<unsigned char>(static_cast<int>(t.c));
        }

        void rgbPlain(const unsigned char* rgb, unsigned int pixelBytes, bool bgr, unsigned int first,
                      unsigned int count, unsigned char* yuv, unsigned int yuvBytes)
        {
            for (unsigned int x = first; x < count; ++x)
            {
                unsigned char* out = yuv + static_cast<size_t>(x) * yuvBytes;
                putYuv(rgb + static_cast<size_t>(x) * pixelBytes, bgr, out);
                // The fourth byte gets a fixed 0, so that no byte of a 4-byte unit is left
                // unwritten.
                if (yuvBytes == 4)
                    out[3] = 0;
            }
        }

        // The float average of four byte values, (a + b + c + d) * 0.25 + 0.5 truncated, is exact in
        // integers: the sum plus 2, shifted right by 2.
        void rgbToYuv420Plain(const unsigned char* top, const unsigned char* bottom, unsigned int pixelBytes, bool bgr,
                              unsigned int first, unsigned int count, const YuvRgbRows::Yuv420Target& target)
        {
            // Here first has to be even: x is both the left column of a pair and the offset of its
            // two chroma bytes.
            for (unsigned int x = first; x < count; x += 2)
            {
                // With an odd count the last column is counted twice: for 5 pixels, x = 4 gives
                // columns 4 and 4. Chroma bytes 4 and 5 are still written, so the chroma row needs
                // 6 bytes.
                const unsigned int columns[2] = {x, x + 1 < count ? x + 1 : x};
                // Both sums start at the rounding 2: values 10, 11, 11 and 11 give 45 >> 2 = 11.
                unsigned int u = 2, v = 2;
                for (unsigned int column : columns)
                {
                    unsigned char above[3], below[3];
                    putYuv(top + static_cast<size_t>(column) * pixelBytes, bgr, above);
                    putYuv(bottom + static_cast<size_t>(column) * pixelBytes, bgr, below);
                    target.lumaTop[column] = above[0];
                    target.lumaBottom[column] = below[0];
                    u += above[1] + below[1];
                    v += above[2] + below[2];
                }
                target.chroma[x] = static_cast<unsigned char>(u >> 2);
                target.chroma[x + 1] = static_cast<unsigned char>(v >> 2);
            }
        }

        // Whether the AVX2 form has the layout: it works on 3- and 4-byte pixels only.
        bool vectorLayout(unsigned int a, unsigned int b) { return (a == 3 || a == 4) && (b == 3 || b == 4); }
    }

    void YuvRgbRows::packedToRgb(FORM form, const unsigned char* yuv, unsigned int pixelBytes, unsigned int count,
                                 const RgbTarget& target)
    {
        unsigned int done = 0;
        if (form == AVX2 && vectorLayout(pixelBytes, target.pixelBytes))
            done = packedToRgbAvx2(yuv, pixelBytes, count, target);
        packedPlain(yuv, pixelBytes, done, count, target);
    }

    void YuvRgbRows::yuv422ToRgb(FORM form, const unsigned char* units, unsigned int count, const RgbTarget& target)
    {
        unsigned int done = 0;
        // The source layout is fixed here, so the 3 merely satisfies the first half of the test
        // and the target size decides.
        if (form == AVX2 && vectorLayout(3, target.pixelBytes))
            done = yuv422ToRgbAvx2(units, count, target);
        yuv422Plain(units, done, count, target);
    }

    void YuvRgbRows::yuv420ToRgb(FORM form, const unsigned char* luma, const unsigned char* chroma, unsigned int count,
                                 const RgbTarget& target)
    {
        unsigned int done = 0;
        if (form == AVX2 && vectorLayout(3, target.pixelBytes))
            done = yuv420ToRgbAvx2(luma, chroma, count, target);
        yuv420Plain(luma, chroma, done, count, target);
    }

    void YuvRgbRows::rgbToPacked(FORM form, const unsigned char* rgb, unsigned int pixelBytes, bool bgr,
                                 unsigned int count, unsigned char* yuv, unsigned int yuvBytes)
    {
        unsigned int done = 0;
        if (form == AVX2 && vectorLayout(pixelBytes, yuvBytes))
            done = rgbToPackedAvx2(rgb, pixelBytes, bgr, count, yuv, yuvBytes);
        rgbPlain(rgb, pixelBytes, bgr, done, count, yuv, yuvBytes);
    }

    void YuvRgbRows::rgbToYuv420(FORM form, const unsigned char* top, const unsigned char* bottom,
                                 unsigned int pixelBytes, bool bgr, unsigned int count, const Yuv420Target& target)
    {
        unsigned int done = 0;
        // The routine must return an even count, as the plain loop starts a chroma pair at that
        // column.
        if (form == AVX2 && vectorLayout(pixelBytes, 3))
            done = rgbToYuv420Avx2(top, bottom, pixelBytes, bgr, count, target);
        rgbToYuv420Plain(top, bottom, pixelBytes, bgr, done, count, target);
    }

    YuvRgbRows::FORM YuvRgbRows::getChosenForm() { return detectAvx2() ? AVX2 : PLAIN; }

    // PLAIN needs no processor support, so it is answered without detection.
    bool YuvRgbRows::isFormUsable(FORM form) { return form == PLAIN || detectAvx2(); }
}
