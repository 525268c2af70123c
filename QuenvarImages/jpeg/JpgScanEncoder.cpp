#include <QuenvarImages/jpeg/JpgScanEncoder.h>

#include <QuenvarImages/YuvRgbRows.h>
#include <QuenvarImages/jpeg/JpgFloat4.h>
#include <QuenvarImages/jpeg/JpgTables.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include <emmintrin.h>

namespace qvImages
{
    namespace
    {
        const char comment[] = "Encoded by QuenvarImages, part of the Quenvar Engine.";

        struct CodeTable
        {
            unsigned short code[256] = {};
            unsigned char length[256] = {};

            explicit CodeTable(const JpgTables::HuffmanCodeCounts& table)
            {
                unsigned int next = 0;
                unsigned int index = 0;
                for (unsigned int bits = 1; bits <= 16; ++bits)
                {
                    for (unsigned int i = 0; i < table.counts[bits - 1]; ++i, ++index, ++next)
                    {
                        code[table.symbols[index]] = static_cast<unsigned short>(next);
                        length[table.symbols[index]] = static_cast<unsigned char>(bits);
                    }
                    next <<= 1;
                }
            }
        };

        // Writes codes most significant bit first, stuffing a 0x00 after every 0xFF byte.
        class BitWriter
        {
        public:
            // The bytes are left uninitialised: clearing megabytes that the scan then overwrites costs as
            // much as coding a good part of it.
            explicit BitWriter(size_t capacity)
                : m_capacity(capacity < 1024 ? 1024 : capacity), m_bytes(new unsigned char[m_capacity])
            {
            }

            // Room for the worst block (64 codes of at most 16 + 11 bits, every byte stuffed).
            void reserveBlock()
            {
                if (m_size + 512 > m_capacity)
                {
                    m_capacity *= 2;
                    std::unique_ptr<unsigned char[]> larger(new unsigned char[m_capacity]);
                    std::memcpy(larger.get(), m_bytes.get(), m_size);
                    m_bytes = std::move(larger);
                }
            }

            // count from 1 to 27.
            void write(unsigned int bits, unsigned int count)
            {
                m_accumulator = (m_accumulator << count) | (bits & ((1u << count) - 1));
                m_count += count;
                if (m_count < 32)
                    return;
                // Four bytes at once when none of them is 0xFF and so none needs stuffing.
                m_count -= 32;
                const std::uint32_t word = static_cast<std::uint32_t>(m_accumulator >> m_count);
                const std::uint32_t inverse = ~word;
                if (((inverse - 0x01010101u) & ~inverse & 0x80808080u) == 0)
                {
                    unsigned char* out = m_bytes.get() + m_size;
                    out[0] = static_cast<unsigned char>(word >> 24);
                    out[1] = static_cast<unsigned char>(word >> 16);
                    out[2] = static_cast<unsigned char>(word >> 8);
                    out[3] = static_cast<unsigned char>(word);
                    m_size += 4;
                }
                else
                    for (int shift = 24; shift >= 0; shift -= 8)
                        put(static_cast<unsigned char>(word >> shift));
            }

            void finish()
            {
                while (m_count >= 8)
                {
                    m_count -= 8;
                    put(static_cast<unsigned char>(m_accumulator >> m_count));
                }
                if (m_count > 0)
                {
                    const unsigned int pad = 8 - m_count;
                    m_accumulator = (m_accumulator << pad) | ((1u << pad) - 1);
                    put(static_cast<unsigned char>(m_accumulator));
                    m_count = 0;
                }
            }

            const unsigned char* data() const { return m_bytes.get(); }
            size_t size() const { return m_size; }

        private:
            void put(unsigned char byte)
            {
                m_bytes[m_size++] = byte;
                if (byte == 0xFF)
                    m_bytes[m_size++] = 0;
            }

            size_t m_capacity;
            std::unique_ptr<unsigned char[]> m_bytes;
            size_t m_size = 0;
            std::uint64_t m_accumulator = 0;
            unsigned int m_count = 0;
        };

        inline unsigned int bitCount(int value)
        {
            const unsigned int magnitude = static_cast<unsigned int>(value < 0 ? -value : value);
            return magnitude == 0 ? 0 : 32 - static_cast<unsigned int>(__builtin_clz(magnitude));
        }

        // A negative value is sent as the low bits of value - 1.
        inline unsigned int valueBits(int value) { return static_cast<unsigned int>(value < 0 ? value - 1 : value); }

        // Bit k set where zigzag coefficient k is not zero, from the coefficients in zigzag order.
        inline std::uint64_t nonZeroMask(const short* zigzag)
        {
            const __m128i zero = _mm_setzero_si128();
            std::uint64_t zeros = 0;
            for (int i = 0; i < 64; i += 16)
            {
                const __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(zigzag + i)), zero);
                const __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(zigzag + i + 8)), zero);
                zeros |= static_cast<std::uint64_t>(static_cast<unsigned int>(_mm_movemask_epi8(_mm_packs_epi16(low, high))))
                         << i;
            }
            return ~zeros;
        }

        void codeBlock(BitWriter& writer, const int* quantised, int& predictor, const CodeTable& dc,
                       const CodeTable& ac)
        {
            writer.reserveBlock();
            const int difference = quantised[0] - predictor;
            predictor = quantised[0];
            unsigned int size = bitCount(difference);
            if (size > 11)
                size = 11;
            // A code and its value bits go in one write: at most 16 + 11 bits.
            writer.write(static_cast<unsigned int>(dc.code[size]) << size | (valueBits(difference) & ((1u << size) - 1)),
                         dc.length[size] + size);

            // The coded values reach at most 10 bits; saturation to 16 keeps every other value non-zero.
            short zigzag[64];
            for (int k = 0; k < 64; ++k)
            {
                const int value = quantised[JpgTables::zigzagToNatural[k]];
                zigzag[k] = static_cast<short>(value > 32767 ? 32767 : (value < -32767 ? -32767 : value));
            }
            // Only the non-zero coefficients are visited, the zero runs between them taken from the mask.
            std::uint64_t remaining = nonZeroMask(zigzag) & ~std::uint64_t(1);
            unsigned int previous = 0;
            while (remaining != 0)
            {
                const unsigned int k = static_cast<unsigned int>(__builtin_ctzll(remaining));
                remaining &= remaining - 1;
                unsigned int run = k - previous - 1;
                previous = k;
                while (run >= 16)
                {
                    writer.write(ac.code[0xF0], ac.length[0xF0]);
                    run -= 16;
                }
                const int value = quantised[JpgTables::zigzagToNatural[k]];
                size = bitCount(value);
                if (size > 10)
                    size = 10;
                const unsigned int symbol = run << 4 | size;
                writer.write(static_cast<unsigned int>(ac.code[symbol]) << size | (valueBits(value) & ((1u << size) - 1)),
                             ac.length[symbol] + size);
            }
            if (previous < 63)
                writer.write(ac.code[0x00], ac.length[0x00]);
        }

        // One pass of the Arai-Agui-Nakajima forward DCT over 8 values in place; the output scale is folded
        // into the last multiplication. T is float or Float4, k turns a constant into a T.
        template <class T, class K>
        inline void forwardPass(T* d, K k)
        {
            const T t0 = d[0] + d[7], t7 = d[0] - d[7];
            const T t1 = d[1] + d[6], t6 = d[1] - d[6];
            const T t2 = d[2] + d[5], t5 = d[2] - d[5];
            const T t3 = d[3] + d[4], t4 = d[3] - d[4];

            const T e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
            d[0] = (e10 + e11) * k(0.35355338f);
            d[4] = (e10 - e11) * k(0.35355338f);
            const T z1 = (e12 + e13) * k(0.70710677f);
            d[2] = (e13 + z1) * k(0.27059805f);
            d[6] = (e13 - z1) * k(0.6532815f);

            const T o10 = t4 + t5, o11 = t5 + t6, o12 = t6 + t7;
            const T z5 = (o10 - o12) * k(0.38268343f);
            const T z2 = k(0.5411961f) * o10 + z5;
            const T z4 = k(1.306563f) * o12 + z5;
            const T z3 = o11 * k(0.70710677f);
            const T z11 = t7 + z3, z13 = t7 - z3;
            d[5] = (z13 + z2) * k(0.4499881f);
            d[3] = (z13 - z2) * k(0.30067244f);
            d[1] = (z11 + z4) * k(0.2548978f);
            d[7] = (z11 - z4) * k(1.2814578f);
        }

        // The pass over the eight rows (vectors k = element k of four columns) of each half of the block.
        inline void forwardColumns(Float4* m)
        {
            const auto k = [](float c) { return Float4{_mm_set1_ps(c)}; };
            for (int half = 0; half < 2; ++half)
            {
                Float4 d[8];
                for (int r = 0; r < 8; ++r)
                    d[r] = m[2 * r + half];
                forwardPass(d, k);
                for (int r = 0; r < 8; ++r)
                    m[2 * r + half] = d[r];
            }
        }

        // c + 0.5 (c - 0.5 when negative), divided by the quantiser, truncated; four at a time.
        void quantise(const float* coefficients, const float* quantisers, int* out)
        {
            const __m128 sign = _mm_set1_ps(-0.0f);
            const __m128 half = _mm_set1_ps(0.5f);
            for (int i = 0; i < 64; i += 4)
            {
                const __m128 c = _mm_loadu_ps(coefficients + i);
                const __m128 rounded = _mm_add_ps(c, _mm_or_ps(_mm_and_ps(c, sign), half));
                const __m128i q = _mm_cvttps_epi32(_mm_div_ps(rounded, _mm_loadu_ps(quantisers + i)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), q);
            }
        }

        // Reads 8x8 samples of one channel with every position outside the data clamped to the last one
        // inside: offsets of the 8 columns and 8 rows are computed once per block.
        struct BlockReader
        {
            const unsigned char* base;
            size_t rowOffset[8];
            size_t columnOffset[8];

            // Each sample as a float minus 128; the bytes are gathered first and widened 16 at a time.
            void read(float* block) const
            {
                alignas(16) unsigned char bytes[64];
                for (int r = 0; r < 8; ++r)
                {
                    const unsigned char* row = base + rowOffset[r];
                    for (int c = 0; c < 8; ++c)
                        bytes[r * 8 + c] = row[columnOffset[c]];
                }
                const __m128i zero = _mm_setzero_si128();
                const __m128 shift = _mm_set1_ps(128.0f);
                for (int i = 0; i < 64; i += 16)
                {
                    const __m128i sixteen = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + i));
                    const __m128i words[2] = {_mm_unpacklo_epi8(sixteen, zero), _mm_unpackhi_epi8(sixteen, zero)};
                    for (int w = 0; w < 2; ++w)
                    {
                        _mm_storeu_ps(block + i + 8 * w, _mm_sub_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words[w], zero)), shift));
                        _mm_storeu_ps(block + i + 8 * w + 4,
                                      _mm_sub_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(words[w], zero)), shift));
                    }
                }
            }
        };

        void setRows(BlockReader& reader, unsigned int firstRow, unsigned int lastRow, size_t pitch)
        {
            for (unsigned int r = 0; r < 8; ++r)
            {
                const unsigned int row = firstRow + r < lastRow ? firstRow + r : lastRow;
                reader.rowOffset[r] = row * pitch;
            }
        }

        // Column c of the block maps to unit min(first + c, last); each unit is unitSize bytes and the sample
        // sits at byteInUnit, or for luma in two-pixel units at 2 * (column & 1).
        void setColumns(BlockReader& reader, unsigned int firstColumn, unsigned int lastColumn, size_t unitSize,
                        size_t byteInUnit)
        {
            for (unsigned int c = 0; c < 8; ++c)
            {
                const unsigned int column = firstColumn + c < lastColumn ? firstColumn + c : lastColumn;
                reader.columnOffset[c] = column * unitSize + byteInUnit;
            }
        }

        void setPairedLumaColumns(BlockReader& reader, unsigned int firstColumn, unsigned int lastColumn,
                                  size_t unitSize)
        {
            for (unsigned int c = 0; c < 8; ++c)
            {
                const unsigned int column = firstColumn + c < lastColumn ? firstColumn + c : lastColumn;
                reader.columnOffset[c] = (column >> 1) * unitSize + 2 * (column & 1);
            }
        }
    }

    void JpgScanEncoder::buildQuantisationTable(float quality, bool chrominance, unsigned char* quantisers)
    {
        if (!(quality >= 0.0f))
            quality = 0.0f;
        if (quality > 1.0f)
            quality = 1.0f;
        const unsigned char* middle = chrominance ? JpgTables::chrominanceMiddle : JpgTables::luminanceMiddle;
        const float coarse = chrominance ? JpgTables::chrominanceCoarse : JpgTables::luminanceCoarse;
        for (int i = 0; i < 64; ++i)
        {
            const float m = middle[i];
            float value;
            if (quality <= 0.5f)
            {
                const float t = 2.0f * quality;
                value = m * t + coarse * (1.0f - t);
            }
            else
            {
                const float t = 2.0f * (quality - 0.5f);
                value = 1.0f * t + m * (1.0f - t);
            }
            int q = static_cast<int>(value);
            q = q < 1 ? 1 : (q > 255 ? 255 : q);
            quantisers[i] = static_cast<unsigned char>(q);
        }
    }

    void JpgScanEncoder::forwardDctPlain(float* block)
    {
        const auto k = [](float c) { return c; };
        for (int r = 0; r < 8; ++r)
            forwardPass(block + r * 8, k);
        for (int c = 0; c < 8; ++c)
        {
            float column[8];
            for (int r = 0; r < 8; ++r)
                column[r] = block[r * 8 + c];
            forwardPass(column, k);
            for (int r = 0; r < 8; ++r)
                block[r * 8 + c] = column[r];
        }
    }

    void JpgScanEncoder::forwardDct(float* block)
    {
        // Rows first, as the plain form: the transposed block's column pass is the rows' pass.
        Float4 m[16];
        for (int i = 0; i < 16; ++i)
            m[i].v = _mm_loadu_ps(block + 4 * i);
        transpose8(m);
        forwardColumns(m);
        transpose8(m);
        forwardColumns(m);
        for (int i = 0; i < 16; ++i)
            _mm_storeu_ps(block + 4 * i, m[i].v);
    }

    qvMemory::Buffer JpgScanEncoder::encodeSingleBlock(const int* coefficients)
    {
        const CodeTable dc(JpgTables::luminanceDc);
        const CodeTable ac(JpgTables::luminanceAc);
        BitWriter writer(1024);
        int predictor = 0;
        codeBlock(writer, coefficients, predictor, dc, ac);
        writer.finish();
        return qvMemory::Buffer(writer.data(), writer.size());
    }

    qvMemory::Buffer JpgScanEncoder::encode(const JpgYuvSource& source, float quality)
    {
        const unsigned int width = source.width;
        const unsigned int height = source.height;
        if (width == 0 || height == 0 || width > 65535 || height > 65535 || source.data == nullptr)
            return qvMemory::Buffer();
        const int subsampling = source.subsampling == 2 || source.subsampling == 3 ? source.subsampling : 1;

        unsigned char quantisers[2][64];
        buildQuantisationTable(quality, false, quantisers[0]);
        buildQuantisationTable(quality, true, quantisers[1]);
        float divisors[2][64];
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < 64; ++i)
                divisors[t][i] = quantisers[t][i];
        const CodeTable dcTables[2] = {CodeTable(JpgTables::luminanceDc), CodeTable(JpgTables::chrominanceDc)};
        const CodeTable acTables[2] = {CodeTable(JpgTables::luminanceAc), CodeTable(JpgTables::chrominanceAc)};

        const size_t alignedPixels = static_cast<size_t>((width + 7) & ~7u) * ((height + 7) & ~7u);
        const size_t bytesPerPixel = subsampling == 1 ? 3 : (subsampling == 2 ? 2 : 6);
        // A quarter of the samples' size holds the scans of all but the finest qualities; the writer grows
        // for those, and a smaller start spares clearing memory that is never written.
        BitWriter writer(alignedPixels * bytesPerPixel / 4);

        const unsigned int mcuWidth = subsampling == 1 ? 8 : 16;
        const unsigned int mcuHeight = subsampling == 3 ? 16 : 8;
        const unsigned int mcuCols = (width + mcuWidth - 1) / mcuWidth;
        const unsigned int mcuRows = (height + mcuHeight - 1) / mcuHeight;
        const size_t pitch = source.rowByteSize;
        const size_t unit = source.pixelByteSize;
        const unsigned int lastColumn = width - 1;
        const unsigned int lastRow = height - 1;
        const unsigned int lastPair = (width - 1) / 2;
        const unsigned char* chromaPlane =
            source.data + pitch * static_cast<size_t>((height + 15) & ~15u);

        int predictors[3] = {0, 0, 0};
        float block[64];
        int quantised[64];
        const auto code = [&](const BlockReader& reader, int component) {
            reader.read(block);
            forwardDct(block);
            const int table = component == 0 ? 0 : 1;
            quantise(block, divisors[table], quantised);
            codeBlock(writer, quantised, predictors[component], dcTables[table], acTables[table]);
        };

        // RGB rows become YUV one MCU row at a time, in a strip that stays in cache while it is coded.
        const bool fromRgb = source.rgbPixelByteSize != 0 && subsampling == 1;
        const size_t stripPitch = static_cast<size_t>(width) * 3;
        std::unique_ptr<unsigned char[]> strip(fromRgb ? new unsigned char[stripPitch * 8] : nullptr);
        const YuvRgbRows::FORM rgbForm = YuvRgbRows::getChosenForm();

        BlockReader luma{fromRgb ? strip.get() : source.data, {}, {}};
        BlockReader chroma{source.data, {}, {}};
        for (unsigned int my = 0; my < mcuRows; ++my)
        {
            if (fromRgb)
            {
                const unsigned int rows = lastRow - my * 8 < 8 ? lastRow - my * 8 + 1 : 8;
                for (unsigned int r = 0; r < rows; ++r)
                    YuvRgbRows::rgbToPacked(rgbForm, source.data + (static_cast<size_t>(my) * 8 + r) * pitch,
                                            source.rgbPixelByteSize, false, width, strip.get() + r * stripPitch, 3);
                setRows(luma, 0, rows - 1, stripPitch);
            }
            for (unsigned int mx = 0; mx < mcuCols; ++mx)
            {
                if (subsampling == 1)
                {
                    if (!fromRgb)
                        setRows(luma, my * 8, lastRow, pitch);
                    for (int component = 0; component < 3; ++component)
                    {
                        setColumns(luma, mx * 8, lastColumn, fromRgb ? 3 : unit, static_cast<size_t>(component));
                        code(luma, component);
                    }
                }
                else if (subsampling == 2)
                {
                    setRows(luma, my * 8, lastRow, pitch);
                    for (unsigned int half = 0; half < 2; ++half)
                    {
                        setPairedLumaColumns(luma, mx * 16 + half * 8, lastColumn, unit);
                        code(luma, 0);
                    }
                    std::memcpy(chroma.rowOffset, luma.rowOffset, sizeof(luma.rowOffset));
                    setColumns(chroma, mx * 8, lastPair, unit, 1);
                    code(chroma, 1);
                    setColumns(chroma, mx * 8, lastPair, unit, 3);
                    code(chroma, 2);
                }
                else
                {
                    for (unsigned int quarter = 0; quarter < 4; ++quarter)
                    {
                        setRows(luma, my * 16 + (quarter >> 1) * 8, lastRow, pitch);
                        setColumns(luma, mx * 16 + (quarter & 1) * 8, lastColumn, 1, 0);
                        code(luma, 0);
                    }
                    chroma.base = chromaPlane;
                    setRows(chroma, my * 8, lastRow / 2, pitch);
                    setColumns(chroma, mx * 8, lastPair, 2, 0);
                    code(chroma, 1);
                    setColumns(chroma, mx * 8, lastPair, 2, 1);
                    code(chroma, 2);
                }
            }
        }
        writer.finish();

        const size_t scanSize = writer.size();
        qvMemory::Buffer file(648 + scanSize);
        unsigned char* out = file.getData();
        size_t at = 0;
        const auto put = [&](unsigned int byte) { out[at++] = static_cast<unsigned char>(byte); };
        const auto putWord = [&](unsigned int word) {
            put(word >> 8);
            put(word & 0xFF);
        };

        putWord(0xFFD8);
        putWord(0xFFFE);
        putWord(2 + sizeof(comment) - 1);
        std::memcpy(out + at, comment, sizeof(comment) - 1);
        at += sizeof(comment) - 1;

        putWord(0xFFDB);
        putWord(132);
        for (unsigned int table = 0; table < 2; ++table)
        {
            put(table);
            for (int k = 0; k < 64; ++k)
                put(quantisers[table][JpgTables::zigzagToNatural[k]]);
        }

        putWord(0xFFC4);
        putWord(418);
        const JpgTables::HuffmanCodeCounts* codeTables[4] = {&JpgTables::luminanceDc, &JpgTables::luminanceAc,
                                                  &JpgTables::chrominanceDc, &JpgTables::chrominanceAc};
        const unsigned int classes[4] = {0x00, 0x10, 0x01, 0x11};
        for (int t = 0; t < 4; ++t)
        {
            put(classes[t]);
            std::memcpy(out + at, codeTables[t]->counts, 16);
            at += 16;
            std::memcpy(out + at, codeTables[t]->symbols, codeTables[t]->symbolCount);
            at += codeTables[t]->symbolCount;
        }

        putWord(0xFFC0);
        putWord(17);
        put(8);
        putWord(height);
        putWord(width);
        put(3);
        put(1);
        put(subsampling == 1 ? 0x11 : (subsampling == 2 ? 0x21 : 0x22));
        put(0);
        put(2), put(0x11), put(1);
        put(3), put(0x11), put(1);

        putWord(0xFFDA);
        putWord(12);
        put(3);
        put(1), put(0x00), put(2), put(0x11), put(3), put(0x11);
        put(0), put(0x3F), put(0);

        std::memcpy(out + at, writer.data(), scanSize);
        at += scanSize;
        putWord(0xFFD9);
        return file;
    }
}
