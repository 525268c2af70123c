/*
 * Decodes a parsed JPEG into packed 4:4:4 or 4:2:2 pixels, into a luma plane with a plane of
 * chroma pairs for 4:2:0, or straight into RGB8 where the layout allows it. JpgDecoder::decode
 * reads the file structure and hands it to a FrameDecoder, which picks a layout, sizes the buffers
 * and runs the scans, in that order. If the first scan of a sequential frame holds every plane,
 * blocks go from bits to samples at once; otherwise the scans gather coefficients per plane and
 * the transform follows the last scan. Decodes share only the pixel limit.
 */
#include <QuenvarImages/jpeg/JpgDecoder.h>

#include <QuenvarImages/ConversionSource.h>
#include <QuenvarImages/YuvRgbRows.h>

#include <QuenvarImages/jpeg/JpgBlockDecoder.h>
#include <QuenvarImages/jpeg/JpgFileStructure.h>
#include <QuenvarImages/jpeg/JpgSequentialBlock.h>
#include <QuenvarImages/jpeg/JpgTables.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include <emmintrin.h>

namespace qvImages
{
    namespace
    {
        // Codes stored in JpgDecodedFrame::format. There is none for grey: a grey frame is given
        // out as 4:4:4 with neutral chroma.
        constexpr unsigned int formatRgb8 = 1;
        constexpr unsigned int formatYuv444 = 8;
        constexpr unsigned int formatYuv422 = 9;
        constexpr unsigned int formatYuv420 = 10;

        // LAYOUT_GREY shares the pixel arrangement of LAYOUT_444 and differs in having a single
        // plane to decode.
        enum LAYOUT
        {
            LAYOUT_GREY,
            LAYOUT_444,
            LAYOUT_422,
            LAYOUT_420
        };

        // Rounds up to a multiple of any alignment, not just powers of two, and takes 0 as 1. A
        // row of 2400 bytes aligned to 256 becomes 2655 / 256 * 256 = 2560. The 64-bit type keeps
        // large rows from wrapping before they are checked.
        std::uint64_t alignJpegSize(std::uint64_t size, unsigned int alignment)
        {
            const unsigned int a = alignment == 0 ? 1 : alignment;
            return (size + a - 1) / a * a;
        }

        // Rounds the quotient up, so 17 pixels need 3 blocks of 8. The sum is 32 bits wide, so
        // value + divisor - 1 has to fit in that.
        unsigned int divideUp(unsigned int value, unsigned int divisor) { return (value + divisor - 1) / divisor; }

        // Plane 0 is Y, 1 Cb, 2 Cr; each has a fixed block count per MCU in the supported layouts.
        struct Plane
        {
            // Index into the file's component list, which may have the components in another order
            // than the planes.
            unsigned int frameIndex = 0;
            // Stays 1 for chroma in each layout; only the luma of 4:2:2 and 4:2:0 raises it to 2,
            // and only 4:2:0 raises the vertical count.
            unsigned int blocksPerMcuH = 1;
            unsigned int blocksPerMcuV = 1;
            unsigned int blocksWide = 0;       // over the MCU grid, padding included
            unsigned int blocksHigh = 0;
            unsigned int codedBlocksWide = 0;  // of a non-interleaved scan (T.81 A.2.2)
            unsigned int codedBlocksHigh = 0;
            // Borrowed from the file structure, so it is valid only while that lives.
            const unsigned char* quantisers = nullptr;  // zigzag order
            // The same quantisers reordered to natural order, for blocks that are decoded straight
            // into samples.
            float naturalQuantisers[64] = {};
            // Progressive or multi-scan sequential frames only: zeroed shorts, 64 per block. A Buffer, whose
            // large blocks the system backs with huge pages, rather than a vector filled page by page.
            qvMemory::Buffer coefficientBytes;
            // Blocks lie in raster order over the padded grid: block (bx, by) starts at (by *
            // blocksWide + bx) * 64. Null or empty until run has made the buffer.
            short* coefficients() const { return reinterpret_cast<short*>(coefficientBytes.getData()); }
        };

        // State of one decode, filled in by chooseLayout, allocate and decodeScan in turn and
        // meant for a single run. It keeps references to the file, the frame and the error string,
        // which must outlive it.
        class FrameDecoder
        {
        public:
            FrameDecoder(const JpgFileStructure& file, JpgDecodedFrame& frame, std::string& error, bool toRgb)
                : m_file(file), m_frame(frame), m_error(error), m_toRgb(toRgb)
            {
            }

            bool run(const unsigned char* data, size_t size, unsigned int rowAlignment,
                     unsigned int pixelAlignment);

        private:
            bool chooseLayout();
            // Whether the scan holds every plane of a sequential frame, which is then decoded straight into
            // the output.
            bool holdsEveryPlane(const JpgScan& scan) const;
            bool allocate(size_t dataSize, unsigned int rowAlignment, unsigned int pixelAlignment);
            // Maps a component of the file to its plane. The result is -1 for a component that no
            // plane shows, and callers skip those.
            int planeOf(unsigned int frameIndex) const
            {
                for (unsigned int p = 0; p < m_planeCount; ++p)
                    if (m_planes[p].frameIndex == frameIndex)
                        return static_cast<int>(p);
                return -1;
            }
            bool decodeScan(const JpgScan& scan, bool direct);
            // Samples of one MCU of a colour frame: the luma blocks at 2 * row + column, Cb at 4, Cr at 5.
            using McuSamples = unsigned char[6][64];
            // Slot of a block in McuSamples. The luma block at h 1, v 1 lands in slot 3; Cb (plane
            // 1) in 4 and Cr (plane 2) in 5. In 4:2:2 slots 2 and 3 stay unused, and in 4:4:4 slot
            // 1 as well.
            static unsigned int mcuSlot(unsigned int plane, unsigned int h, unsigned int v)
            {
                return plane == 0 ? 2 * v + h : 3 + plane;
            }
            // Interleaves an MCU's samples into the output in one pass; the luma of YUV420 is written
            // straight by the transform instead and is not read here.
            void writeMcu(unsigned int mx, unsigned int my, const McuSamples& samples);
            // Sets the bytes MCU (mx, my) covers in the buffer, chroma plane included, to 0.
            void clearMcu(unsigned int mx, unsigned int my);
            // The strip's rows of MCU row my into the RGB8 rows they cover, by the converter's rules.
            void convertStrip(unsigned int my)
            {
                const YuvRgbRows::FORM form = YuvRgbRows::getChosenForm();
                const unsigned int mcuHeight = 8 * m_planes[0].blocksPerMcuV;
                const size_t pitch = m_frame.rowByteSize;
                // The height test drops the padding rows of the last strip. With 4:2:0 and a
                // height of 100, MCU row 6 starts at row 96 and converts only 4 of its 16 rows.
                for (unsigned int r = 0; r < mcuHeight && my * mcuHeight + r < m_frame.height; ++r)
                {
                    // The strip is reused for each MCU row, so the source starts at its first row
                    // while the target moves down with my.
                    const unsigned char* luma = m_frame.pixels.getData() + r * pitch;
                    const YuvRgbRows::RgbTarget target{
                        m_rgbPixels.getData() + static_cast<size_t>(my * mcuHeight + r) * m_rgbRowByteSize, 3, false};
                    // Two luma rows share a chroma row: rows 6 and 7 of the strip both read chroma
                    // row 3.
                    if (m_layout == LAYOUT_420)
                        YuvRgbRows::yuv420ToRgb(form, luma, m_chroma + r / 2 * pitch, m_frame.width, target);
                    else
                        YuvRgbRows::yuv422ToRgb(form, luma, m_frame.width, target);
                }
            }
            // Of the buffer's MCU rows, the one that MCU row my is decoded into.
            unsigned int bufferRow(unsigned int my) const { return m_rgbStrip ? 0 : my; }
            // Converts eight finished rows over themselves, which works because source and target
            // pixels both take 3 bytes and the rows have the same pitch. It may run only once per
            // row, after the last MCU of that row, since a second pass would take RGB for YUV.
            void convertMcuRow(unsigned int my)
            {
                const YuvRgbRows::FORM form = YuvRgbRows::getChosenForm();
                for (unsigned int r = 0; r < 8; ++r)
                {
                    unsigned char* row = m_frame.pixels.getData() + (static_cast<size_t>(my) * 8 + r) * m_frame.rowByteSize;
                    YuvRgbRows::packedToRgb(form, row, 3, m_frame.width, YuvRgbRows::RgbTarget{row, 3, false});
                }
            }
            // Coefficients in zigzag order up to last, or (natural) all 64 in natural order, then left zero.
            void writeBlock(unsigned int plane, unsigned int bx, unsigned int by, short* coefficients,
                            unsigned int last, bool natural);

            const JpgFileStructure& m_file;
            JpgDecodedFrame& m_frame;
            std::string& m_error;
            LAYOUT m_layout = LAYOUT_GREY;
            Plane m_planes[3];
            unsigned int m_planeCount = 1;
            // Size of the frame in whole MCUs, rounded up; the buffers and the interleaved loops
            // cover this padded grid, not just the visible pixels.
            unsigned int m_mcuCols = 0;
            unsigned int m_mcuRows = 0;
            // Bytes from one packed unit to the next: a pixel in 4:4:4 and grey, two pixels in
            // 4:2:2, and 1 for the luma plane of 4:2:0.
            unsigned int m_stride = 3;
            // Start of the interleaved Cb, Cr plane inside m_frame.pixels. It is set for 4:2:0
            // only and becomes stale once that buffer is replaced.
            unsigned char* m_chroma = nullptr;
            // A wish rather than a promise: where the layout or the padding does not suit, the
            // frame stays YUV and its format says so.
            bool m_toRgb = false;
            // The converter's RGB8 rows; 0 when its pixels would be padded, which the decoder leaves to it.
            unsigned int m_rgbRowByteSize = 0;
            // 4:4:4 converted in its own bytes; or 4:2:2 and 4:2:0 decoded into a strip of one MCU row,
            // each converted into m_rgbPixels as soon as it is complete.
            bool m_rgbInPlace = false;
            // run sets this before allocate, which needs it for the buffer size and may turn it
            // off again.
            bool m_rgbStrip = false;
            // The whole RGB8 image in strip mode; run moves it into the frame at the end.
            qvMemory::Buffer m_rgbPixels;
        };

        // Decides which component feeds which plane and accepts only the sampling patterns the
        // writers below can store. On failure m_error says which ratios were found.
        bool FrameDecoder::chooseLayout()
        {
            const JpgFileStructure& f = m_file;
            if (f.componentCount == 3)
            {
                // Ids 2 and 3 are taken as Cb and Cr, the first of each winning, and the first
                // component left over becomes Y. At most two of the three can go to u and v, so y
                // is always set, while u or v may stay -1.
                int u = -1, v = -1, y = -1;
                for (unsigned int i = 0; i < 3; ++i)
                {
                    if (f.components[i].id == 2 && u < 0)
                        u = static_cast<int>(i);
                    else if (f.components[i].id == 3 && v < 0)
                        v = static_cast<int>(i);
                    else if (y < 0)
                        y = static_cast<int>(i);
                }
                // How many times coarser a component is sampled than the finest one: luma 2x2 with
                // chroma 1x1 gives 2 and 2 for the chroma. An absent component gives 0, which no
                // layout below matches.
                const auto ratio = [&](int index, bool horizontal) -> unsigned int {
                    if (index < 0)
                        return 0;
                    const JpgFrameComponent& c = f.components[index];
                    return horizontal ? f.maxHorizontal / c.horizontal : f.maxVertical / c.vertical;
                };
                const unsigned int hu = ratio(u, true), vu = ratio(u, false);
                const unsigned int hv = ratio(v, true), vv = ratio(v, false);
                // Built ahead of the checks because both messages use it. It reads "U (2x1) and V
                // (1x1)" when the ratios differ and "U (4x1) and / or V (4x1)" when they agree.
                const std::string numbers = "U (" + std::to_string(hu) + "x" + std::to_string(vu) + ") and " +
                                            (hu != hv || vu != vv ? "" : "/ or ") + "V (" + std::to_string(hv) +
                                            "x" + std::to_string(vv) + ")";
                if (hu != hv || vu != vv)
                {
                    m_error = "Found out different subsampling pattern for " + numbers +
                              ". This is not supported yet, aborting.";
                    return false;
                }
                const JpgFrameComponent& cy = f.components[y];
                // Index 0 stands in for an absent component only to keep the array access valid;
                // its ratio of 0 already rules out success.
                const JpgFrameComponent& cu = f.components[u < 0 ? 0 : u];
                const JpgFrameComponent& cv = f.components[v < 0 ? 0 : v];
                // The ratio alone is not enough: luma 4x1 with chroma 2x1 also gives 2, but puts
                // two blocks of each chroma plane in an MCU, where the planes here allow one.
                const bool chromaSingle = cu.horizontal == 1 && cu.vertical == 1 && cv.horizontal == 1 &&
                                          cv.vertical == 1;
                if (hu == 1 && vu == 1 && chromaSingle && cy.horizontal == 1 && cy.vertical == 1)
                    m_layout = LAYOUT_444;
                else if (hu == 2 && vu == 1 && chromaSingle && cy.horizontal == 2 && cy.vertical == 1)
                    m_layout = LAYOUT_422;
                else if (hu == 2 && vu == 2 && chromaSingle && cy.horizontal == 2 && cy.vertical == 2)
                    m_layout = LAYOUT_420;
                else
                {
                    m_error = "Found out unknown subsampling parameters for " + numbers +
                              ". This is not supported yet, aborting.";
                    return false;
                }
                m_planeCount = 3;
                // From here on plane numbers mean Y, Cb, Cr, whatever order the file lists them
                // in.
                m_planes[0].frameIndex = static_cast<unsigned int>(y);
                m_planes[1].frameIndex = static_cast<unsigned int>(u);
                m_planes[2].frameIndex = static_cast<unsigned int>(v);
                if (m_layout != LAYOUT_444)
                {
                    m_planes[0].blocksPerMcuH = 2;
                    m_planes[0].blocksPerMcuV = m_layout == LAYOUT_420 ? 2 : 1;
                }
                return true;
            }
            if (f.componentCount != 1)
            {
                m_error = "Images of " + std::to_string(f.componentCount) + " components are not supported.";
                return false;
            }
            // The component's own sampling factors are not consulted. Its blocks are coded one
            // after another in raster order, so one block per MCU describes the grid.
            m_layout = LAYOUT_GREY;
            m_planeCount = 1;
            m_planes[0].frameIndex = 0;
            return true;
        }

        // Derives the grid, the pitch and the buffers from the layout. The checks on size come
        // before the buffers are made, so a header with huge dimensions fails without a matching
        // allocation.
        bool FrameDecoder::allocate(size_t dataSize, unsigned int rowAlignment, unsigned int pixelAlignment)
        {
            const unsigned int width = m_file.width;
            const unsigned int height = m_file.height;
            const unsigned int mcuWidth = 8 * m_planes[0].blocksPerMcuH;
            const unsigned int mcuHeight = 8 * m_planes[0].blocksPerMcuV;
            // A width of 100 in 4:2:0 has MCUs 16 wide, so 7 columns covering 112 pixels.
            m_mcuCols = divideUp(width, mcuWidth);
            m_mcuRows = divideUp(height, mcuHeight);

            // The limit applies to the padded frame: 100 x 100 in 4:2:0 counts as 112 x 112 =
            // 12544 pixels. The first factor is 64 bits wide, which carries the whole product.
            const std::uint64_t pixels = std::uint64_t(m_mcuCols) * mcuWidth * m_mcuRows * mcuHeight;
            const std::uint64_t limit = JpgDecoder::getPixelLimit();
            if (pixels > limit)
            {
                m_error = "The frame of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is larger than the decoder's limit of " + std::to_string(limit) + " pixels.";
                return false;
            }

            // Blocks of all planes together, used for the plausibility check after the loop.
            // Frames of up to 262144 blocks skip that check, so a small truncated file still
            // decodes as far as its data goes.
            std::uint64_t totalBlocks = 0;
            for (unsigned int p = 0; p < m_planeCount; ++p)
            {
                Plane& plane = m_planes[p];
                plane.blocksWide = m_mcuCols * plane.blocksPerMcuH;
                plane.blocksHigh = m_mcuRows * plane.blocksPerMcuV;
                // Size of the plane in its own samples, without MCU padding. At width 100 in 4:2:0
                // luma has 100 samples and 13 coded blocks against 14 in the grid; chroma has 50
                // samples and 7 blocks, the same as its grid.
                const unsigned int planeWidth = divideUp(width * plane.blocksPerMcuH, m_planes[0].blocksPerMcuH);
                const unsigned int planeHeight = divideUp(height * plane.blocksPerMcuV, m_planes[0].blocksPerMcuV);
                plane.codedBlocksWide = divideUp(planeWidth, 8);
                plane.codedBlocksHigh = divideUp(planeHeight, 8);
                totalBlocks += static_cast<std::uint64_t>(plane.blocksWide) * plane.blocksHigh;
                const unsigned int table = m_file.components[plane.frameIndex].quantisationTable;
                plane.quantisers = m_file.quantisationTables[table];
                if (plane.quantisers == nullptr)
                {
                    m_error = "A component uses a quantisation table that the file does not define.";
                    return false;
                }
                // The file's tables are in zigzag order while the direct path multiplies in
                // natural order, so the reordering is done once per plane instead of once per
                // block.
                for (unsigned int k = 0; k < 64; ++k)
                    plane.naturalQuantisers[JpgTables::zigzagToNatural[k]] = static_cast<float>(plane.quantisers[k]);
            }
            // Every block costs at least one bit in the first scan that holds it; a frame far larger than
            // its data could hold is refused before a buffer of its claimed size is made.
            if (totalBlocks > (std::uint64_t(1) << 18) && totalBlocks > static_cast<std::uint64_t>(dataSize) * 8)
            {
                m_error = "The frame is larger than its data can hold.";
                return false;
            }

            std::uint64_t pitch = 0;
            std::uint64_t rows = 0;
            switch (m_layout)
            {
            case LAYOUT_GREY:
            case LAYOUT_444:
                // Y, Cb and Cr take 3 bytes, rounded up to the pixel alignment: an alignment of 4
                // makes each pixel 4 bytes with the last one unused. Grey uses the same pixels.
                m_stride = static_cast<unsigned int>(alignJpegSize(3, pixelAlignment));
                pitch = alignJpegSize(std::uint64_t(8) * m_stride * m_mcuCols, rowAlignment);
                rows = std::uint64_t(8) * m_mcuRows;
                m_frame.format = formatYuv444;
                break;
            case LAYOUT_422:
                // One unit holds Y0, Cb, Y1, Cr for two pixels. An MCU is 16 pixels wide, so it
                // takes 8 units, which is why the pitch has the same factor 8 as 4:4:4.
                m_stride = static_cast<unsigned int>(alignJpegSize(4, pixelAlignment));
                pitch = alignJpegSize(std::uint64_t(8) * m_stride * m_mcuCols, rowAlignment);
                rows = std::uint64_t(8) * m_mcuRows;
                m_frame.format = formatYuv422;
                break;
            case LAYOUT_420:
                // Luma takes one byte per pixel, and the chroma plane has the same pitch, since 8
                // Cb, Cr pairs also fill 16 bytes per MCU. The pixel alignment plays no part. At
                // height 100 there are 7 MCU rows, giving 112 + max(56, 100) = 212 rows.
                m_stride = 1;
                pitch = alignJpegSize(std::uint64_t(16) * m_mcuCols, rowAlignment);
                // The image model sizes a YUV420 slice as (aligned height + height) rows; the chroma plane's
                // 8 rows per MCU row are followed by zero rows up to that size.
                rows = std::uint64_t(16) * m_mcuRows + std::max<std::uint64_t>(std::uint64_t(8) * m_mcuRows, height);
                m_frame.format = formatYuv420;
                break;
            }
            // The image model keeps its sizes in 32 bits.
            if (pitch * rows > 0xFFFFFFFFu)
            {
                m_error = "The frame is too large to be decoded.";
                return false;
            }
            // Describes the RGB8 image as the converter would lay it out, so that rows written
            // here match its own.
            const ConversionTarget rgb(RGB8, width, height, rowAlignment, pixelAlignment);
            // A value of 0 turns off both ways of converting during the decode: the strip tests
            // for it below, and the in-place way compares it with the pitch.
            m_rgbRowByteSize = m_toRgb && rgb.valid && rgb.unitByteSize == 3 ? rgb.rowByteSize : 0;
            // The strip's units must be the converter's 4-byte ones.
            m_rgbStrip = m_rgbStrip && m_rgbRowByteSize != 0 && (m_layout == LAYOUT_420 || m_stride == 4);
            if (m_rgbStrip)
            {
                // The strip holds one MCU row: 16 luma rows followed by 8 chroma rows for 4:2:0,
                // or 8 rows of units for 4:2:2. The full-size buffer is then the RGB one.
                rows = m_layout == LAYOUT_420 ? 16 + 8 : 8;
                m_rgbPixels = qvMemory::Buffer(static_cast<size_t>(rgb.byteSize));
            }
            m_frame.width = width;
            m_frame.height = height;
            m_frame.pixelByteSize = m_stride;
            m_frame.rowByteSize = static_cast<unsigned int>(pitch);
            m_frame.pixels = qvMemory::Buffer(static_cast<size_t>(pitch * rows));
            // The buffer comes zeroed: padding and the rows below the chroma plane need no pass of their own.
            unsigned char* out = m_frame.pixels.getData();
            // The chroma plane starts after the luma rows the buffer really has: 16 in a strip, 16
            // per MCU row otherwise.
            if (m_layout == LAYOUT_420)
                m_chroma = out + pitch * 16 * (m_rgbStrip ? 1 : m_mcuRows);
            if (m_layout == LAYOUT_GREY)
            {
                // Neutral chroma in every pixel the blocks cover: the first row is written, and the others,
                // still all zero like it was, are copied from it, as the frame may be far larger than its data.
                const unsigned int pixels = 8 * m_mcuCols;
                // Only the chroma bytes are set, as the transform writes the luma later. A value
                // of 128 is zero chroma, so the pixels come out grey.
                for (unsigned int x = 0; x < pixels; ++x)
                {
                    unsigned char* pixel = out + x * m_stride;
                    pixel[1] = 128;
                    pixel[2] = 128;
                }
                // Stops at the last pixel the blocks cover; alignment bytes at the end of the row
                // stay zero.
                const size_t covered = static_cast<size_t>(pixels) * m_stride;
                for (std::uint64_t r = 1; r < rows; ++r)
                    std::memcpy(out + r * pitch, out, covered);
            }
            return true;
        }

        // Transforms one block and spreads its samples over the frame. It serves grey frames and
        // those gathered over several scans. Here by counts rows of the whole frame: a strip is
        // filled only by the interleaved direct loop in decodeScan, which does not come through
        // here.
        void FrameDecoder::writeBlock(unsigned int plane, unsigned int bx, unsigned int by, short* coefficients,
                                      unsigned int last, bool natural)
        {
            const Plane& info = m_planes[plane];
            unsigned char* const out = m_frame.pixels.getData();
            const size_t pitch = m_frame.rowByteSize;
            // Both coefficient orders end in the same 8x8 samples. The natural form also zeroes
            // the coefficients, which the shared scratch block in decodeScan depends on; the
            // zigzag form leaves them as they are.
            const auto reconstruct = [&](unsigned char* samples, unsigned int stride) {
                if (natural)
                    JpgBlockDecoder::reconstructNatural(coefficients, info.naturalQuantisers, samples, stride);
                else
                    JpgBlockDecoder::reconstruct(coefficients, info.quantisers, samples, stride, last);
            };
            // Luma of 4:2:0 is a plain plane of bytes, so the transform can write it in place with
            // the pitch as its stride. The other cases have gaps between samples and go through a
            // small array first.
            if (m_layout == LAYOUT_420 && plane == 0)
            {
                reconstruct(out + by * 8 * pitch + bx * 8, static_cast<unsigned int>(pitch));
                return;
            }
            unsigned char samples[64];
            reconstruct(samples, 8);
            for (unsigned int r = 0; r < 8; ++r)
            {
                const unsigned char* source = samples + r * 8;
                const size_t row = static_cast<size_t>(by * 8 + r);
                switch (m_layout)
                {
                case LAYOUT_GREY:
                case LAYOUT_444: {
                    // The plane number is also the byte offset in the pixel: 0 for Y, 1 for Cb, 2
                    // for Cr.
                    unsigned char* target = out + row * pitch + static_cast<size_t>(bx) * 8 * m_stride + plane;
                    for (unsigned int c = 0; c < 8; ++c)
                        target[c * m_stride] = source[c];
                    break;
                }
                case LAYOUT_422: {
                    unsigned char* target = out + row * pitch;
                    if (plane == 0)
                    {
                        const unsigned int x0 = bx * 8;
                        for (unsigned int c = 0; c < 8; ++c)
                        {
                            const unsigned int x = x0 + c;
                            // Two luma samples share a unit, at bytes 0 and 2. With a stride of 4,
                            // x = 5 goes to unit 2, byte 2, which is offset 10.
                            target[(x >> 1) * m_stride + (x & 1) * 2] = source[c];
                        }
                    }
                    else
                    {
                        // A chroma block spans 8 units, one sample in each, at byte 1 for Cb and
                        // byte 3 for Cr.
                        unsigned char* units = target + static_cast<size_t>(bx) * 8 * m_stride + (plane == 1 ? 1 : 3);
                        for (unsigned int c = 0; c < 8; ++c)
                            units[c * m_stride] = source[c];
                    }
                    break;
                }
                case LAYOUT_420: {
                    // A chroma block takes 16 bytes of the row because Cb and Cr alternate; Cb
                    // goes to the even bytes and Cr to the odd ones.
                    unsigned char* target = m_chroma + row * pitch + static_cast<size_t>(bx) * 16 + (plane - 1);
                    for (unsigned int c = 0; c < 8; ++c)
                        target[2 * c] = source[c];
                    break;
                }
                }
            }
        }

        // One row of 8 packed pixels (4:4:4, Stride 3), 8 units of two pixels (4:2:2, Stride 4) or 8 chroma
        // pairs (4:2:0, Stride 2) from the MCU's samples, with SSE2 unpacking; the same bytes as the loop in
        // interleaveMcuRows, and no byte written outside the row's 24, 32 or 16.
        template <unsigned int Stride>
        inline void interleavePackedRow(unsigned char* target, const unsigned char* y0, const unsigned char* y1,
                                        const unsigned char* cb, const unsigned char* cr)
        {
            // Loads exactly 8 bytes, so no read passes the end of a block's row of samples.
            const auto load8 = [](const unsigned char* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
            const auto store = [](unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
            const __m128i blue = load8(cb), red = load8(cr);
            // Chroma pairs only: y0 and y1 are not read, as the luma of 4:2:0 never enters the
            // sample array.
            if (Stride == 2)
                store(target, _mm_unpacklo_epi8(blue, red));
            else if (Stride == 4)
            {
                // The two blocks' rows form 16 luma samples. Interleaving them with the Cb, Cr
                // pairs gives Y0 Cb0 Y1 Cr0, Y2 Cb1 Y3 Cr1 and so on, 16 bytes per store.
                const __m128i luma = _mm_unpacklo_epi64(load8(y0), load8(y1));
                const __m128i chroma = _mm_unpacklo_epi8(blue, red);
                store(target, _mm_unpacklo_epi8(luma, chroma));
                store(target + 16, _mm_unpackhi_epi8(luma, chroma));
            }
            else
            {
                // Pixels as 32-bit Y, Cb, Cr, 0; then each pair of them as its 6 bytes in a 64-bit lane.
                const __m128i lumaBlue = _mm_unpacklo_epi8(load8(y0), blue);
                const __m128i redZero = _mm_unpacklo_epi8(red, _mm_setzero_si128());
                // In each 64-bit lane the first pixel stays in bits 0 to 23. The second, at bits
                // 32 to 55, is shifted down by 8 to bits 24 to 47, which closes the gap left by
                // the zero byte.
                const __m128i lowPixel = _mm_set1_epi64x(0xFFFFFF);
                const __m128i highPixel = _mm_set1_epi64x(0xFFFFFF000000);
                const auto pairs = [&](__m128i pixels) {
                    return _mm_or_si128(_mm_and_si128(pixels, lowPixel), _mm_and_si128(_mm_srli_epi64(pixels, 8), highPixel));
                };
                const __m128i first = pairs(_mm_unpacklo_epi16(lumaBlue, redZero));
                const __m128i second = pairs(_mm_unpackhi_epi16(lumaBlue, redZero));
                // Each 8-byte store's last two bytes are overwritten by the next one.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(target), first);
                // Each pair of pixels takes 6 bytes, so the stores start at 0, 6 and 12, and the
                // last pair belongs at 18.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(target + 6), _mm_srli_si128(first, 8));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(target + 12), second);
                // Another 8-byte store at 18 would reach byte 25 and spoil what follows the row's
                // 24 bytes. The last pair is therefore written as 4 bytes and then 2 single ones.
                const __m128i last = _mm_srli_si128(second, 8);
                const int lastWord = _mm_cvtsi128_si32(last);
                std::memcpy(target + 18, &lastWord, 4);
                target[22] = static_cast<unsigned char>(_mm_extract_epi16(last, 2));
                target[23] = static_cast<unsigned char>(_mm_extract_epi16(last, 2) >> 8);
            }
        }

        // Stride is the pixel (4:4:4) or unit (4:2:2) byte size, fixed at compile time for the packed sizes.
        template <unsigned int Stride>
        void interleaveMcuRows(LAYOUT layout, unsigned char* out, size_t pitch, size_t stride,
                               const unsigned char (&samples)[6][64])
        {
            // Stride 0 selects the plain loops with the step given at run time, for pixels or
            // units padded by an alignment.
            const size_t step = Stride != 0 ? Stride : stride;
            for (unsigned int r = 0; r < 8; ++r, out += pitch)
            {
                const unsigned char* cb = samples[4] + 8 * r;
                const unsigned char* cr = samples[5] + 8 * r;
                unsigned char* target = out;
                if (Stride != 0)
                    interleavePackedRow<Stride>(target, samples[0] + 8 * r, samples[1] + 8 * r, cb, cr);
                else if (layout == LAYOUT_444)
                {
                    const unsigned char* y = samples[0] + 8 * r;
                    for (unsigned int c = 0; c < 8; ++c, target += step)
                    {
                        target[0] = y[c];
                        target[1] = cb[c];
                        target[2] = cr[c];
                    }
                }
                else
                {
                    for (unsigned int c = 0; c < 8; ++c, target += step)
                    {
                        // Finds the sample pair for unit c in the two luma blocks side by side: c
                        // = 5 takes block 5 / 4 = 1 at samples 10 % 8 = 2 and 3.
                        const unsigned char* y = samples[c / 4] + 8 * r + (2 * c) % 8;
                        target[0] = y[0];
                        target[1] = cb[c];
                        target[2] = y[1];
                        target[3] = cr[c];
                    }
                }
            }
        }

        void FrameDecoder::writeMcu(unsigned int mx, unsigned int my, const McuSamples& samples)
        {
            const size_t pitch = m_frame.rowByteSize;
            // Counted in rows of 8, which fits the packed layouts and the chroma plane. In strip
            // mode it is 0 for every MCU row.
            const size_t row = static_cast<size_t>(bufferRow(my)) * 8;
            if (m_layout == LAYOUT_420)
            {
                interleaveMcuRows<2>(LAYOUT_420, m_chroma + row * pitch + static_cast<size_t>(mx) * 16, pitch, 2, samples);
                return;
            }
            if (m_layout != LAYOUT_444 && m_layout != LAYOUT_422)
                return;
            // Unpadded pixels (4:4:4) and units (4:2:2) have their size fixed at compile time.
            unsigned char* out = m_frame.pixels.getData() + row * pitch + static_cast<size_t>(mx) * 8 * m_stride;
            // Size of a pixel or unit without padding. The vector path writes exactly that many
            // bytes per unit, so any larger stride has to take the general loop.
            const unsigned int packed = m_layout == LAYOUT_444 ? 3 : 4;
            if (m_stride != packed)
                interleaveMcuRows<0>(m_layout, out, pitch, m_stride, samples);
            else if (m_layout == LAYOUT_444)
                interleaveMcuRows<3>(LAYOUT_444, out, pitch, 3, samples);
            else
                interleaveMcuRows<4>(LAYOUT_422, out, pitch, 4, samples);
        }

        void FrameDecoder::clearMcu(unsigned int mx, unsigned int my)
        {
            const size_t pitch = m_frame.rowByteSize;
            const size_t row = static_cast<size_t>(bufferRow(my)) * 8;
            unsigned char* const out = m_frame.pixels.getData();
            if (m_layout == LAYOUT_420)
            {
                // An MCU has 16 luma rows but 8 chroma rows, and row counts the chroma ones, so
                // the luma starts at 2 * row.
                for (size_t r = 0; r < 16; ++r)
                    std::memset(out + (2 * row + r) * pitch + static_cast<size_t>(mx) * 16, 0, 16);
                for (size_t r = 0; r < 8; ++r)
                    std::memset(m_chroma + (row + r) * pitch + static_cast<size_t>(mx) * 16, 0, 16);
                return;
            }
            for (size_t r = 0; r < 8; ++r)
                std::memset(out + (row + r) * pitch + static_cast<size_t>(mx) * 8 * m_stride, 0, 8 * size_t(m_stride));
        }

        // Decodes one scan, either straight to pixels (direct) or into the coefficient buffers of
        // the planes. Data that ends early is not an error: the scan stops and returns true. False
        // means invalid progressive parameters or an undefined Huffman table.
        bool FrameDecoder::decodeScan(const JpgScan& scan, bool direct)
        {
            const bool progressive = m_file.progressive;
            unsigned int ss = scan.spectralStart, se = scan.spectralEnd;
            const unsigned int ah = scan.approximationHigh, al = scan.approximationLow;
            if (progressive)
            {
                // DC and AC never share a progressive scan, so start and end are both 0 or both
                // above 0, and an AC scan holds one component only. The decoding below picks its
                // function from se alone and relies on this. The limits of 63 and 13 bound the
                // coefficient index and the shifts.
                if (ss > se || se > 63 || (ss == 0) != (se == 0) || (se > 0 && scan.componentCount != 1) ||
                    ah > 13 || al > 13)
                {
                    m_error = "Invalid spectral selection or approximation in a progressive scan.";
                    return false;
                }
            }
            else
            {
                // A sequential scan carries all 64 coefficients, so the range in its header is
                // ignored.
                ss = 0;
                se = 63;
            }
            // A DC refinement scan reads plain bits and needs no Huffman table, so a file that
            // defines none for it is still accepted.
            const bool needDc = !progressive || (se == 0 && ah == 0);
            const bool needAc = !progressive || se > 0;

            int planes[3];
            const JpgHuffmanDecoder* dc[3] = {};
            const JpgHuffmanDecoder* ac[3] = {};
            unsigned int count = 0;
            for (unsigned int i = 0; i < scan.componentCount; ++i)
            {
                const int plane = planeOf(scan.components[i].frameIndex);
                if (plane < 0)
                    continue;
                // The scan's entries are indices into the file's Huffman tables, negative where no
                // table was defined at that point.
                const int dcIndex = scan.dcDecoders[scan.components[i].dcTable];
                const int acIndex = scan.acDecoders[scan.components[i].acTable];
                if ((needDc && dcIndex < 0) || (needAc && acIndex < 0))
                {
                    m_error = "A scan uses a Huffman table that the file does not define.";
                    return false;
                }
                planes[count] = plane;
                // A pointer stays null only where needDc or needAc says the table is not read.
                dc[count] = dcIndex >= 0 ? &m_file.huffmanTables[dcIndex] : nullptr;
                ac[count] = acIndex >= 0 ? &m_file.huffmanTables[acIndex] : nullptr;
                ++count;
            }
            // A scan with none of the frame's planes is passed over as a success.
            if (count == 0)
                return true;
            // A grey frame reads only its first component; other components of its scans are not decoded.
            const bool interleaved = scan.componentCount > 1 && m_planeCount > 1;

            JpgBitReader reader(scan.data, scan.end);
            // One predictor per component of the scan, indexed like planes, dc and ac by position
            // in the scan and not by plane number.
            int predictors[3] = {0, 0, 0};
            // Carried from block to block by the AC decoders, so it has to live as long as the
            // scan and be cleared at each restart.
            unsigned int endOfBandRun = 0;
            // Decoded blocks land here in natural order; each transform leaves it zero for the next block.
            short local[64] = {};

            // Decodes one block at its place in the plane's grid. In direct mode the samples are
            // written at once; otherwise the coefficients are kept, because later scans may refine
            // them or add other bands.
            const auto decodeBlock = [&](unsigned int i, unsigned int bx, unsigned int by) {
                Plane& plane = m_planes[planes[i]];
                if (direct)
                {
                    JpgBlockDecoder::decodeSequentialBlock<true>(reader, *dc[i], *ac[i], predictors[i], local);
                    writeBlock(static_cast<unsigned int>(planes[i]), bx, by, local, 63, true);
                    return;
                }
                // The row length is the padded blocksWide even in a non-interleaved scan that
                // visits fewer blocks, so every scan finds a block at the same address.
                short* block = plane.coefficients() + (static_cast<size_t>(by) * plane.blocksWide + bx) * 64;
                if (!progressive)
                    JpgBlockDecoder::decodeSequential(reader, *dc[i], *ac[i], predictors[i], block);
                else if (se == 0)
                {
                    if (ah == 0)
                        JpgBlockDecoder::decodeDcFirst(reader, *dc[i], al, predictors[i], block);
                    else
                        JpgBlockDecoder::decodeDcRefine(reader, al, block);
                }
                else if (ah == 0)
                    JpgBlockDecoder::decodeAcFirst(reader, *ac[i], ss, se, al, endOfBandRun, block);
                else
                    JpgBlockDecoder::decodeAcRefine(reader, *ac[i], ss, se, al, endOfBandRun, block);
            };

            // An interval of 0 means the scan has no restart markers.
            const unsigned int interval = scan.restartInterval;
            unsigned int untilRestart = interval;
            // What the next unit (MCU, or block of a non-interleaved scan) gets once the restart interval is
            // counted. The work is bounded by the data, not by the size the frame declares: once the data
            // runs out, the units up to the next restart marker are passed over, and without one ahead the
            // scan ends (those units keep what they held).
            enum UNIT { DECODE, PASS_OVER, END };
            // Must be called exactly once per unit, before its bits are read, since it also counts
            // down the interval. With an interval of 4 the fifth call finds the count at 0,
            // restarts the reader and clears the predictors and the end-of-band run.
            const auto nextUnit = [&]() {
                if (interval != 0)
                {
                    if (untilRestart == 0)
                    {
                        reader.restart();
                        predictors[0] = predictors[1] = predictors[2] = 0;
                        endOfBandRun = 0;
                        untilRestart = interval;
                    }
                    --untilRestart;
                }
                if (!reader.ranOut())
                    return DECODE;
                // With a marker ahead the loop goes on counting units without decoding, so
                // decoding resumes at the right place after the restart.
                return interval != 0 && reader.restartAhead() ? PASS_OVER : END;
            };

            if (interleaved && direct)
            {
                // Every plane of the frame is in this scan: each MCU is reconstructed and interleaved at once.
                McuSamples samples;
                unsigned char* const out = m_frame.pixels.getData();
                const size_t pitch = m_frame.rowByteSize;
                for (unsigned int my = 0; my < m_mcuRows; ++my)
                    for (unsigned int mx = 0; mx < m_mcuCols; ++mx)
                    {
                        const UNIT unit = nextUnit();
                        if (unit == DECODE)
                        {
                            // Blocks follow the stream's order: components as the scan lists them,
                            // and within each its blocks row by row.
                            for (unsigned int i = 0; i < count; ++i)
                            {
                                const unsigned int p = static_cast<unsigned int>(planes[i]);
                                const Plane& plane = m_planes[p];
                                for (unsigned int v = 0; v < plane.blocksPerMcuV; ++v)
                                    for (unsigned int h = 0; h < plane.blocksPerMcuH; ++h)
                                    {
                                        JpgBlockDecoder::decodeSequentialBlock<true>(reader, *dc[i], *ac[i], predictors[i],
                                                                                     local);
                                        if (m_layout == LAYOUT_420 && p == 0)
                                        {
                                            // Block position in the luma plane. In a strip the
                                            // vertical part is just v, as bufferRow gives 0.
                                            const size_t bx = static_cast<size_t>(mx) * 2 + h;
                                            const size_t by = static_cast<size_t>(bufferRow(my)) * 2 + v;
                                            JpgBlockDecoder::reconstructNatural(local, plane.naturalQuantisers,
                                                                                out + by * 8 * pitch + bx * 8,
                                                                                static_cast<unsigned int>(pitch));
                                        }
                                        else
                                            JpgBlockDecoder::reconstructNatural(local, plane.naturalQuantisers,
                                                                                samples[mcuSlot(p, h, v)], 8);
                                    }
                            }
                            // Has to wait until all blocks of the MCU are done, because one output
                            // unit mixes samples of three planes.
                            writeMcu(mx, my, samples);
                        }
                        else if (m_rgbStrip)
                        {
                            // A strip still holds the MCU row before: the MCUs not decoded are cleared to 0, as
                            // they are in a whole buffer.
                            for (unsigned int x = mx; x < (unit == END ? m_mcuCols : mx + 1); ++x)
                                clearMcu(x, my);
                        }
                        // Data that ends in mid-row finishes the row too, so the MCUs decoded so
                        // far still get converted. The clearing above comes first, or the strip
                        // would show pieces of the row before.
                        const bool rowDone = mx + 1 == m_mcuCols || unit == END;
                        if (rowDone && m_rgbInPlace)
                            convertMcuRow(my);
                        if (rowDone && m_rgbStrip)
                            convertStrip(my);
                        if (unit == END)
                            return true;
                    }
            }
            else if (interleaved)
            {
                for (unsigned int my = 0; my < m_mcuRows; ++my)
                    for (unsigned int mx = 0; mx < m_mcuCols; ++mx)
                    {
                        const UNIT unit = nextUnit();
                        if (unit == END)
                            return true;
                        if (unit == PASS_OVER)
                            continue;
                        // Only coefficients are gathered here; run transforms them after the last
                        // scan.
                        for (unsigned int i = 0; i < count; ++i)
                        {
                            const Plane& plane = m_planes[planes[i]];
                            for (unsigned int v = 0; v < plane.blocksPerMcuV; ++v)
                                for (unsigned int h = 0; h < plane.blocksPerMcuH; ++h)
                                    decodeBlock(i, mx * plane.blocksPerMcuH + h, my * plane.blocksPerMcuV + v);
                        }
                    }
            }
            else
            {
                // Without interleaving the scan goes block by block over the coded blocks and
                // leaves out padding. In 4:2:0 at width 100 a luma row has 13 blocks, and the
                // fourteenth keeps its zero coefficients.
                const Plane& plane = m_planes[planes[0]];
                // A grey frame's single scan also covers the padding blocks of its MCU grid.
                for (unsigned int by = 0; by < plane.codedBlocksHigh; ++by)
                    for (unsigned int bx = 0; bx < plane.codedBlocksWide; ++bx)
                    {
                        const UNIT unit = nextUnit();
                        if (unit == END)
                            return true;
                        if (unit == DECODE)
                            decodeBlock(0, bx, by);
                    }
            }
            return true;
        }

        // Decides on the direct path, in which only this first scan is decoded. Progressive frames
        // never qualify, as their values are spread over several scans. A grey frame has one plane
        // and always qualifies if sequential.
        bool FrameDecoder::holdsEveryPlane(const JpgScan& scan) const
        {
            if (m_file.progressive)
                return false;
            unsigned int covered = 0;
            for (unsigned int i = 0; i < scan.componentCount; ++i)
                if (planeOf(scan.components[i].frameIndex) >= 0)
                    ++covered;
            return m_planeCount == 1 || covered == m_planeCount;
        }

        bool FrameDecoder::run(const unsigned char* data, size_t size, unsigned int rowAlignment,
                               unsigned int pixelAlignment)
        {
            (void)data;
            if (!chooseLayout())
                return false;
            // Settled before allocate, which sizes the buffer as a strip or a whole frame
            // depending on it.
            const bool direct = !m_file.scans.empty() && holdsEveryPlane(m_file.scans.front());
            m_rgbStrip = m_toRgb && direct && (m_layout == LAYOUT_422 || m_layout == LAYOUT_420);
            if (!allocate(size, rowAlignment, pixelAlignment))
                return false;
            if (m_file.scans.empty())
            {
                m_error = "The file holds no scan.";
                return false;
            }

            if (direct)
            {
                // Only the sequential colour frames of whole blocks whose rows are the RGB8 rows convert here.
                m_rgbInPlace = m_layout == LAYOUT_444 && m_stride == 3 && m_file.width % 8 == 0 &&
                               m_file.height % 8 == 0 && m_frame.rowByteSize == m_rgbRowByteSize;
                // Past this point the frame holds finished samples, and no coefficient buffers
                // were made.
                if (!decodeScan(m_file.scans.front(), true))
                    return false;
                // The pixel size and the pitch already match RGB8, so only the format changes.
                if (m_rgbInPlace)
                    m_frame.format = formatRgb8;
                if (m_rgbStrip)
                {
                    // The strip is dropped and the RGB image takes its place, so the size fields
                    // set by allocate for the strip must be replaced too.
                    m_frame.pixels = std::move(m_rgbPixels);
                    m_frame.format = formatRgb8;
                    m_frame.pixelByteSize = 3;
                    m_frame.rowByteSize = m_rgbRowByteSize;
                }
                return true;
            }

            // Each plane needs 64 shorts per block of its padded grid. They start at zero, which
            // refinement scans and bands that no scan delivers rely on.
            for (unsigned int p = 0; p < m_planeCount; ++p)
                m_planes[p].coefficientBytes =
                    qvMemory::Buffer(static_cast<size_t>(m_planes[p].blocksWide) * m_planes[p].blocksHigh * 64 * sizeof(short));
            // File order matters: a refinement scan corrects what the earlier ones left in the
            // buffers.
            for (const JpgScan& scan : m_file.scans)
                if (!decodeScan(scan, false))
                    return false;
            for (unsigned int p = 0; p < m_planeCount; ++p)
            {
                const Plane& plane = m_planes[p];
                // Covers the padded grid, so blocks no scan reached are transformed from zeros.
                // All 64 coefficients are passed, since nothing records the highest one set.
                for (unsigned int by = 0; by < plane.blocksHigh; ++by)
                    for (unsigned int bx = 0; bx < plane.blocksWide; ++bx)
                        writeBlock(p, bx, by, plane.coefficients() + (static_cast<size_t>(by) * plane.blocksWide + bx) * 64,
                                   63, false);
            }
            return true;
        }
    }

    namespace
    {
        // Shared by all decodes in the process and read once in each allocate, so a change affects
        // only frames not yet sized. Relaxed order is enough because no other data depends on the
        // value.
        std::atomic<std::uint64_t> pixelLimit{JpgDecoder::DEFAULT_PIXEL_LIMIT};
    }

    void JpgDecoder::setPixelLimit(std::uint64_t pixels) { pixelLimit.store(pixels, std::memory_order_relaxed); }

    std::uint64_t JpgDecoder::getPixelLimit() { return pixelLimit.load(std::memory_order_relaxed); }

    // Decodes a whole file from memory. With toRgb the result may still be YUV, so callers have to
    // look at frame.format. If the structure cannot be read or has no frame header, frame is left
    // untouched.
    bool JpgDecoder::decode(const unsigned char* data, size_t size, unsigned int rowAlignment,
                            unsigned int pixelAlignment, JpgDecodedFrame& frame, std::string& error, bool toRgb)
    {
        JpgFileStructure file;
        if (!file.read(data, size, error))
            return false;
        if (!file.hasFrame)
        {
            error = "The file holds no frame header.";
            return false;
        }
        FrameDecoder decoder(file, frame, error, toRgb);
        if (!decoder.run(data, size, rowAlignment, pixelAlignment))
        {
            // A failed run may have left sizes and a partly filled buffer behind; the reset keeps
            // the caller from seeing them.
            frame = JpgDecodedFrame();
            return false;
        }
        return true;
    }
}
