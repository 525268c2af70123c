// Compiled with AVX enabled, and called only where the processor has it (MeshAttributeEightLaneChoice.cpp):
// every type and function of its own here is local to the file, so that no code of this file stands in for
// a shared inline function of the other files.
#include <QuenvarGraphics/meshes/MeshAttributeEightLanes.h>

#include <QuenvarGraphics/meshes/MeshAttributeKernels.h>

#include <immintrin.h>

#if !defined(__AVX__)
#error "MeshAttributeEightLanes.cpp is to be compiled with AVX enabled"
#endif

namespace qvGraphics::MeshAttributeKernels
{
    namespace
    {
        // Eight floats, lane by lane the operations of Float4: the formulas of the kernels read the same.
        struct AvxLanes
        {
            using Register = __m256;
            QV_LANES_INLINE static __m256 broadcast(float value) { return _mm256_set1_ps(value); }
            QV_LANES_INLINE static __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
            QV_LANES_INLINE static __m256 subtract(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
            QV_LANES_INLINE static __m256 multiply(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
            QV_LANES_INLINE static __m256 divide(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
            // Ordered and quiet: false with a NaN, as the four-lane comparison.
            QV_LANES_INLINE static __m256 greater(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
            QV_LANES_INLINE static __m256 squareRoot(__m256 a) { return _mm256_sqrt_ps(a); }
            QV_LANES_INLINE static __m256 bitAnd(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
            QV_LANES_INLINE static __m256 bitOr(__m256 a, __m256 b) { return _mm256_or_ps(a, b); }
            QV_LANES_INLINE static __m256 andNot(__m256 a, __m256 b) { return _mm256_andnot_ps(a, b); }
            QV_LANES_INLINE static __m256 unpackLow(__m256 a, __m256 b) { return _mm256_unpacklo_ps(a, b); }
            QV_LANES_INLINE static __m256 unpackHigh(__m256 a, __m256 b) { return _mm256_unpackhi_ps(a, b); }
            template <int control>
            QV_LANES_INLINE static __m256 shuffle(__m256 a, __m256 b)
            {
                return _mm256_shuffle_ps(a, b, control);
            }
        };

        using Float8 = Lanes<AvxLanes>;

        QV_KERNEL_INLINE Float8 joined(Float4 low, Float4 high)
        {
            return Float8(_mm256_insertf128_ps(_mm256_castps128_ps256(low.v), high.v, 1));
        }
        QV_KERNEL_INLINE Vector3<Float8> joined(const Vector3<Float4>& low, const Vector3<Float4>& high)
        {
            return {joined(low.x, high.x), joined(low.y, high.y), joined(low.z, high.z)};
        }
        QV_KERNEL_INLINE Uv<Float8> joined(const Uv<Float4>& low, const Uv<Float4>& high)
        {
            return {joined(low.u, high.u), joined(low.v, high.v)};
        }

        QV_KERNEL_INLINE Float4 lowHalf(Float8 a) { return Float4(_mm256_castps256_ps128(a.v)); }
        QV_KERNEL_INLINE Float4 highHalf(Float8 a) { return Float4(_mm256_extractf128_ps(a.v, 1)); }
        QV_KERNEL_INLINE Vector3<Float4> lowHalf(const Vector3<Float8>& a) { return {lowHalf(a.x), lowHalf(a.y), lowHalf(a.z)}; }
        QV_KERNEL_INLINE Vector3<Float4> highHalf(const Vector3<Float8>& a)
        {
            return {highHalf(a.x), highHalf(a.y), highHalf(a.z)};
        }

        // Two blocks of four triangles as one of eight: the first block in the low lanes.
        template <class Attribute>
        QV_KERNEL_INLINE Triangle<Float8> joined(const Triangle<Float4>& low, const Triangle<Float4>& high)
        {
            Triangle<Float8> t;
            t.p0 = joined(low.p0, high.p0);
            t.p1 = joined(low.p1, high.p1);
            t.p2 = joined(low.p2, high.p2);
            if constexpr (Attribute::READS_TEX_COORDS)
            {
                t.t0 = joined(low.t0, high.t0);
                t.t1 = joined(low.t1, high.t1);
                t.t2 = joined(low.t2, high.t2);
            }
            return t;
        }

        // x, y and z of eight points from four registers each holding one point's x y z in each half: an
        // in-lane transpose of both halves at once.
        QV_KERNEL_INLINE Vector3<Float8> transposedFours(__m256 r0, __m256 r1, __m256 r2, __m256 r3)
        {
            const __m256 xy01 = _mm256_unpacklo_ps(r0, r1), xy23 = _mm256_unpacklo_ps(r2, r3);
            const __m256 z01 = _mm256_unpackhi_ps(r0, r1), z23 = _mm256_unpackhi_ps(r2, r3);
            return {Float8(_mm256_shuffle_ps(xy01, xy23, _MM_SHUFFLE(1, 0, 1, 0))),
                    Float8(_mm256_shuffle_ps(xy01, xy23, _MM_SHUFFLE(3, 2, 3, 2))),
                    Float8(_mm256_shuffle_ps(z01, z23, _MM_SHUFFLE(1, 0, 1, 0)))};
        }

        // Corner `corner` of the eight triangles from `indices`, each position read 16 bytes at a time: triangle
        // k and k + 4 side by side in the two halves of a register, then transposed as four at a time in each
        // half. One move across the halves per two positions, where transposing the two fours apart and joining
        // them took more, and more moves within the halves.
        template <class Index>
        QV_KERNEL_INLINE Vector3<Float8> wideCorner(const FourTriangleReader<NormalVector, Index, true>& reader,
                                                    const Index* indices, int corner)
        {
            const auto pair = [&](int triangle) QV_KERNEL_LAMBDA_INLINE {
                return _mm256_insertf128_ps(_mm256_castps128_ps256(reader.position(indices[3 * triangle + corner])),
                                            reader.position(indices[3 * (triangle + 4) + corner]), 1);
            };
            return transposedFours(pair(0), pair(1), pair(2), pair(3));
        }

        // The eight triangles from `block`: the first four in the low lanes.
        template <class Attribute, class Index>
        struct EightTriangleBlocks
        {
            FourTriangleBlocks<Attribute, Index> fours;
            FourTriangleReader<NormalVector, Index, true> positions;

            QV_KERNEL_INLINE explicit EightTriangleBlocks(const Streams& s)
                : fours(s), positions{s.positions, nullptr, s.positionStride, 0}
            {
            }

            // The texture coordinates of corner `corner`, laid out as the positions: two triangles' pairs in
            // each register half, then split into u and v within the halves.
            QV_KERNEL_INLINE Uv<Float8> uvCorner(const Index* indices, int corner) const
            {
                const auto pairs = [&](int triangle) QV_KERNEL_LAMBDA_INLINE {
                    const auto& reader = fours.wideReader;
                    return _mm256_insertf128_ps(
                        _mm256_castps128_ps256(reader.uvPair(indices[3 * triangle + corner], indices[3 * (triangle + 1) + corner])),
                        reader.uvPair(indices[3 * (triangle + 4) + corner], indices[3 * (triangle + 5) + corner]), 1);
                };
                const __m256 uv01 = pairs(0), uv23 = pairs(2);
                return {Float8(_mm256_shuffle_ps(uv01, uv23, _MM_SHUFFLE(2, 0, 2, 0))),
                        Float8(_mm256_shuffle_ps(uv01, uv23, _MM_SHUFFLE(3, 1, 3, 1)))};
            }

            QV_KERNEL_INLINE Triangle<Float8> operator()(const Index* block) const
            {
                if (!fours.wideReads || refersTo(block, fours.last) || refersTo(block + 12, fours.last))
                    return joined<Attribute>(fours(block), fours(block + 12));
                Triangle<Float8> t;
                t.p0 = wideCorner(positions, block, 0);
                t.p1 = wideCorner(positions, block, 1);
                t.p2 = wideCorner(positions, block, 2);
                if constexpr (Attribute::READS_TEX_COORDS)
                {
                    t.t0 = uvCorner(block, 0);
                    t.t1 = uvCorner(block, 1);
                    t.t2 = uvCorner(block, 2);
                }
                return t;
            }
        };

        // The vectors of eight triangles, lane by lane, as rows x, y, z, z from `rows`: triangle k and k + 4
        // side by side, as the register halves hold them (see addRows).
        QV_KERNEL_INLINE void storeRowPairs(PaddedSum* rows, const Vector3<Float8>& vector)
        {
            const __m256 xy01 = _mm256_unpacklo_ps(vector.x.v, vector.y.v), xy23 = _mm256_unpackhi_ps(vector.x.v, vector.y.v);
            const __m256 zz01 = _mm256_unpacklo_ps(vector.z.v, vector.z.v), zz23 = _mm256_unpackhi_ps(vector.z.v, vector.z.v);
            _mm256_storeu_ps(rows[0].values, _mm256_shuffle_ps(xy01, zz01, _MM_SHUFFLE(1, 0, 1, 0)));
            _mm256_storeu_ps(rows[2].values, _mm256_shuffle_ps(xy01, zz01, _MM_SHUFFLE(3, 2, 3, 2)));
            _mm256_storeu_ps(rows[4].values, _mm256_shuffle_ps(xy23, zz23, _MM_SHUFFLE(1, 0, 1, 0)));
            _mm256_storeu_ps(rows[6].values, _mm256_shuffle_ps(xy23, zz23, _MM_SHUFFLE(3, 2, 3, 2)));
        }

        // The vectors of eight triangles at once, added in the triangles' order.
        template <class Attribute, class Index, class Range>
        QV_KERNEL_INLINE uint32_t accumulateWith(const Streams& s, Range range, uint32_t t, uint32_t end)
        {
            const EightTriangleBlocks<Attribute, Index> blocks(s);
            return accumulateInBatches<Attribute, Float8, true, Index>(
                s, range, t, end, [&blocks](const Index* block) QV_KERNEL_LAMBDA_INLINE { return blocks(block); },
                [](PaddedSum* rows, const Vector3<Float8>& vectors) QV_KERNEL_LAMBDA_INLINE { storeRowPairs(rows, vectors); });
        }

        // Positions and texture coordinates each packed in a stream of their own, the most usual layout, take a
        // loop of their own: with the strides known, a vertex's address takes no multiplication, of which the
        // processor does one at a time.
        template <class Attribute, class Index, class Range>
        uint32_t accumulate(const Streams& s, Range range, uint32_t t, uint32_t end)
        {
            if (s.positionStride != 12 || (Attribute::READS_TEX_COORDS && s.texCoordStride != 8))
                return accumulateWith<Attribute, Index>(s, range, t, end);
            Streams packed = s;
            packed.positionStride = 12;
            packed.texCoordStride = 8;
            return accumulateWith<Attribute, Index>(packed, range, t, end);
        }

        template <class Attribute, class Index>
        uint32_t accumulate(const Streams& s, uint32_t first, uint32_t last, uint32_t t, uint32_t end)
        {
            if (first == 0 && last == s.vertexCount)
                return accumulate<Attribute, Index>(s, AllVertices{}, t, end);
            return accumulate<Attribute, Index>(s, VertexRange{first, last}, t, end);
        }

        template <class Attribute>
        uint32_t accumulate(bool wideIndices, const Streams& s, uint32_t first, uint32_t last, uint32_t t, uint32_t end)
        {
            return wideIndices ? accumulate<Attribute, uint32_t>(s, first, last, t, end)
                               : accumulate<Attribute, uint16_t>(s, first, last, t, end);
        }

        // The sums of four vertices as four rows.
        QV_KERNEL_INLINE __m256 rows(const PaddedSum* at, int row)
        {
            return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(at[row].values)), _mm_load_ps(at[4 + row].values),
                                        1);
        }

        // The sums of the eight vertices from `at`, lane by lane: the first four in the low lanes, transposed as
        // four at a time.
        QV_KERNEL_INLINE Vector3<Float8> eightSums(const PaddedSum* at)
        {
            return transposedFours(rows(at, 0), rows(at, 1), rows(at, 2), rows(at, 3));
        }

        // The unit vectors of vertices n to n + 7, lane by lane, into their three floats `stride` apart from
        // `output`. Packed, the 96 bytes are the four-vertex layout in each half of the registers (see
        // FloatOutput::storePackedFour), put in order by whole halves.
        QV_KERNEL_INLINE void storeEightVertices(unsigned char* output, uint32_t n, size_t stride, const Vector3<Float8>& unit)
        {
            if (stride != 12)
            {
                storeFourVertices(output, n, stride, lowHalf(unit));
                storeFourVertices(output, n + 4, stride, highHalf(unit));
                return;
            }
            const PackedFours<AvxLanes> packed = packedFours(unit);
            const __m256 a = packed.first, b = packed.second, c = packed.third;
            float* const f = reinterpret_cast<float*>(output + size_t(n) * 12);
            _mm256_storeu_ps(f, _mm256_permute2f128_ps(a, b, 0x20));
            _mm256_storeu_ps(f + 8, _mm256_permute2f128_ps(c, a, 0x30));
            _mm256_storeu_ps(f + 16, _mm256_permute2f128_ps(b, c, 0x31));
        }
    }

    uint32_t accumulateEightAtATime(EightLaneVector vector, bool wideIndices, const Streams& s, uint32_t first,
                                    uint32_t last, uint32_t t, uint32_t end)
    {
        uint32_t done = t;
        switch (vector)
        {
        case EightLaneVector::NORMAL:
            done = accumulate<NormalVector>(wideIndices, s, first, last, t, end);
            break;
        case EightLaneVector::BINORMAL:
            done = accumulate<BinormalVector>(wideIndices, s, first, last, t, end);
            break;
        case EightLaneVector::TANGENT:
            done = accumulate<TangentVector>(wideIndices, s, first, last, t, end);
            break;
        }
        // The narrower loops that follow use the lower halves of the registers alone.
        _mm256_zeroupper();
        return done;
    }

    uint32_t normalizeSumsEightAtATime(const PaddedSum* sums, unsigned char* output, uint32_t count, size_t stride)
    {
        // A batch's square roots and divisions in a loop of their own, before the products that wait on them,
        // as in the accumulation.
        constexpr uint32_t BATCH_BLOCKS = 16;
        Vector3<Float8> vectors[BATCH_BLOCKS];
        UnitScale<Float8> scales[BATCH_BLOCKS];
        const uint32_t blocks = count / 8;
        for (uint32_t first = 0; first < blocks; first += BATCH_BLOCKS)
        {
            const uint32_t inBatch = std::min(BATCH_BLOCKS, blocks - first);
            for (uint32_t block = 0; block < inBatch; ++block)
            {
                vectors[block] = eightSums(sums + 8 * (first + block));
                scales[block] = unitScaleOf(vectors[block]);
            }
            for (uint32_t block = 0; block < inBatch; ++block)
                storeEightVertices(output, 8 * (first + block), stride, scaled(vectors[block], scales[block]));
        }
        _mm256_zeroupper();
        return 8 * blocks;
    }
}
