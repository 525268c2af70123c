#pragma once

#include <QuenvarGraphics/meshes/MeshAttributeEightLanes.h>
#include <QuenvarGraphics/meshes/MeshAttributeLanes.h>
#include <QuenvarGraphics/meshes/MeshAttributePasses.h>
#include <QuenvarGraphics/meshes/MeshTriangleChunks.h>
#include <QuenvarMaths/FloatEncoder.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

// Per-vertex normal, binormal and tangent kernels: one template over the output, position and texture-
// coordinate component types and the index kind, instantiated per combination so that no loop tests a
// format. The kernels trust their arguments; the front end in MeshUtils validates every view and index first.
// The per-triangle steps must be inlined into the loops for the loops to stay free of calls.
#if defined(__GNUC__)
#define QV_KERNEL_INLINE inline __attribute__((always_inline))
#define QV_KERNEL_LAMBDA_INLINE __attribute__((always_inline))
#else
#define QV_KERNEL_INLINE inline
#define QV_KERNEL_LAMBDA_INLINE
#endif

namespace qvGraphics::MeshAttributeKernels
{
    // The vector formulas are written once over the number type: float for one triangle or vertex, Float4
    // for four.
    template <class T>
    struct Vector3
    {
        T x, y, z;
    };
    using Vec3 = Vector3<float>;

    template <class T>
    QV_KERNEL_INLINE Vector3<T> operator-(const Vector3<T>& a, const Vector3<T>& b)
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }

    template <class T>
    QV_KERNEL_INLINE Vector3<T> operator*(const Vector3<T>& a, const T& s)
    {
        return {a.x * s, a.y * s, a.z * s};
    }

    // What a vector is scaled by to unit length, and whether it has a length at all. Apart from the products
    // that use it, so that a loop may work out the next vectors' square roots and divisions before the
    // products that wait on the current ones.
    template <class T>
    struct UnitScale
    {
        T inverse;
        decltype(T() > T()) usable;
    };

    template <class T>
    QV_KERNEL_INLINE UnitScale<T> unitScaleOf(const Vector3<T>& v)
    {
        const T lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
        return {T(1.0f) / squareRoot(lengthSquared), lengthSquared > T(0.0f)};
    }

    template <class T>
    QV_KERNEL_INLINE Vector3<T> scaled(const Vector3<T>& v, const UnitScale<T>& scale)
    {
        return {select(scale.usable, v.x * scale.inverse, T(0.0f)), select(scale.usable, v.y * scale.inverse, T(0.0f)),
                select(scale.usable, v.z * scale.inverse, T(0.0f))};
    }

    // A zero vector stays zero.
    template <class T>
    QV_KERNEL_INLINE Vector3<T> normalized(const Vector3<T>& v)
    {
        return scaled(v, unitScaleOf(v));
    }

    // The x, y and z of four vertices (in each four lanes), lane by lane, as the 48 bytes of the four packed
    // one after the other: x0 y0 z0 x1, y1 z1 x2 y2, z2 x3 y3 z3.
    template <class Ops>
    struct PackedFours
    {
        typename Ops::Register first, second, third;
    };

    template <class Ops>
    QV_KERNEL_INLINE PackedFours<Ops> packedFours(const Vector3<Lanes<Ops>>& unit)
    {
        const auto x = unit.x.v, y = unit.y.v, z = unit.z.v;
        const auto xy01 = Ops::unpackLow(x, y), xy23 = Ops::unpackHigh(x, y);
        const auto z0x1 = Ops::template shuffle<_MM_SHUFFLE(0, 1, 0, 0)>(z, x);
        const auto y1z1 = Ops::template shuffle<_MM_SHUFFLE(0, 1, 0, 1)>(y, z);
        const auto z2x3 = Ops::template shuffle<_MM_SHUFFLE(0, 3, 0, 2)>(z, x);
        const auto y3z3 = Ops::template shuffle<_MM_SHUFFLE(0, 3, 0, 3)>(y, z);
        return {Ops::template shuffle<_MM_SHUFFLE(2, 0, 1, 0)>(xy01, z0x1),
                Ops::template shuffle<_MM_SHUFFLE(1, 0, 2, 0)>(y1z1, xy23),
                Ops::template shuffle<_MM_SHUFFLE(2, 0, 2, 0)>(z2x3, y3z3)};
    }

    template <class T>
    struct Uv
    {
        T u, v;
    };

    // The corners of one triangle (or of four, lane by lane).
    template <class T>
    struct Triangle
    {
        Vector3<T> p0, p1, p2;
        Uv<T> t0, t1, t2;
    };

    // Component readers.
    struct FloatComponents
    {
        QV_KERNEL_INLINE static float get(const unsigned char* at, unsigned int i)
        {
            float value;
            std::memcpy(&value, at + 4 * i, 4);
            return value;
        }
    };

    struct HalfComponents
    {
        QV_KERNEL_INLINE static float get(const unsigned char* at, unsigned int i)
        {
            uint16_t value;
            std::memcpy(&value, at + 2 * i, 2);
            return qvMaths::FloatEncoder::halfToFloat(value);
        }
    };

    // Texture coordinates of kernels that read none.
    struct NoComponents
    {
        QV_KERNEL_INLINE static float get(const unsigned char*, unsigned int) { return 0.0f; }
    };

    template <class Components>
    QV_KERNEL_INLINE Vec3 readVec3(const unsigned char* at)
    {
        return {Components::get(at, 0), Components::get(at, 1), Components::get(at, 2)};
    }

    template <class Components>
    QV_KERNEL_INLINE Uv<float> readUv(const unsigned char* at)
    {
        return {Components::get(at, 0), Components::get(at, 1)};
    }

    // Three 32-bit floats; bytes after them are never touched.
    struct FloatOutput
    {
        QV_KERNEL_INLINE static Vec3 read(const unsigned char* at) { return readVec3<FloatComponents>(at); }
        QV_KERNEL_INLINE static void write(unsigned char* at, const Vec3& v) { std::memcpy(at, &v, 12); }
        QV_KERNEL_INLINE static void add(unsigned char* at, const Vec3& v)
        {
            const Vec3 sum = read(at);
            write(at, Vec3{sum.x + v.x, sum.y + v.y, sum.z + v.z});
        }
        QV_KERNEL_INLINE static void writeTouched(unsigned char* at, const Vec3& v) { write(at, v); }

        static void clearAll(unsigned char* output, uint32_t count, size_t stride)
        {
            if (stride == 12)
                std::memset(output, 0, size_t(count) * 12);
            else
                for (uint32_t n = 0; n < count; ++n)
                    write(output + n * stride, Vec3{0.0f, 0.0f, 0.0f});
        }

        // Four vertices at a time, then the rest one by one.
        static void normalizeAll(unsigned char* output, uint32_t count, size_t stride)
        {
            uint32_t n = 0;
            if (stride == 12)
                for (; n + 4 <= count; n += 4)
                    normalizePackedFour(output + n * 12);
            else
                for (; n + 4 <= count; n += 4)
                    normalizeFour(output, n, stride);
            for (; n < count; ++n)
            {
                unsigned char* at = output + n * stride;
                write(at, normalized(read(at)));
            }
        }

        QV_KERNEL_INLINE static void normalizeFour(unsigned char* output, uint32_t n, size_t stride)
        {
            unsigned char* const at[4] = {output + n * stride, output + (n + 1) * stride, output + (n + 2) * stride,
                                          output + (n + 3) * stride};
            const __m128 r0 = loadThree(at[0]), r1 = loadThree(at[1]), r2 = loadThree(at[2]), r3 = loadThree(at[3]);
            const __m128 xy01 = _mm_unpacklo_ps(r0, r1), xy23 = _mm_unpacklo_ps(r2, r3);
            const __m128 z01 = _mm_unpackhi_ps(r0, r1), z23 = _mm_unpackhi_ps(r2, r3);
            storeFour(at, normalized(Vector3<Float4>{Float4(_mm_movelh_ps(xy01, xy23)), Float4(_mm_movehl_ps(xy23, xy01)),
                                                     Float4(_mm_movelh_ps(z01, z23))}));
        }

        // The four vertices' x, y and z, lane by lane, into the three floats at each of `at`.
        QV_KERNEL_INLINE static void storeFour(unsigned char* const at[4], const Vector3<Float4>& unit)
        {
            const __m128 outXy01 = _mm_unpacklo_ps(unit.x.v, unit.y.v), outXy23 = _mm_unpackhi_ps(unit.x.v, unit.y.v);
            storeTwo(at[0], outXy01);
            storeOne(at[0] + 8, unit.z.v);
            storeTwo(at[1], _mm_movehl_ps(outXy01, outXy01));
            storeOne(at[1] + 8, laneToFront<1>(unit.z.v));
            storeTwo(at[2], outXy23);
            storeOne(at[2] + 8, laneToFront<2>(unit.z.v));
            storeTwo(at[3], _mm_movehl_ps(outXy23, outXy23));
            storeOne(at[3] + 8, laneToFront<3>(unit.z.v));
        }

        // Four packed values are 48 bytes: a = x0 y0 z0 x1, b = y1 z1 x2 y2, c = z2 x3 y3 z3.
        QV_KERNEL_INLINE static void normalizePackedFour(unsigned char* at)
        {
            float* const f = reinterpret_cast<float*>(at);
            const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
            const __m128 x2x3 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(0, 1, 0, 2));
            const __m128 y0y1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 0, 1));
            const __m128 y2y3 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(0, 2, 0, 3));
            const __m128 z0z1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 1, 0, 2));
            storePackedFour(at, normalized(Vector3<Float4>{Float4(_mm_shuffle_ps(a, x2x3, _MM_SHUFFLE(2, 0, 3, 0))),
                                                           Float4(_mm_shuffle_ps(y0y1, y2y3, _MM_SHUFFLE(2, 0, 2, 0))),
                                                           Float4(_mm_shuffle_ps(z0z1, c, _MM_SHUFFLE(3, 0, 2, 0)))}));
        }

        // The four vertices' x, y and z, lane by lane, into the 48 bytes at `at`.
        QV_KERNEL_INLINE static void storePackedFour(unsigned char* at, const Vector3<Float4>& unit)
        {
            float* const f = reinterpret_cast<float*>(at);
            const PackedFours<SseLanes> packed = packedFours(unit);
            _mm_storeu_ps(f, packed.first);
            _mm_storeu_ps(f + 4, packed.second);
            _mm_storeu_ps(f + 8, packed.third);
        }
    };

    // Four half floats; the sums are kept in half precision, and every vertex a triangle reaches gets w = 1.
    struct HalfOutput
    {
        static constexpr uint16_t HALF_ONE = 0x3C00;

        QV_KERNEL_INLINE static Vec3 read(const unsigned char* at) { return readVec3<HalfComponents>(at); }
        QV_KERNEL_INLINE static void write(unsigned char* at, const Vec3& v)
        {
            const uint16_t halves[3] = {qvMaths::FloatEncoder::floatToHalf(v.x), qvMaths::FloatEncoder::floatToHalf(v.y),
                                        qvMaths::FloatEncoder::floatToHalf(v.z)};
            std::memcpy(at, halves, 6);
        }
        QV_KERNEL_INLINE static void add(unsigned char* at, const Vec3& v)
        {
            const Vec3 sum = read(at);
            writeTouched(at, Vec3{sum.x + v.x, sum.y + v.y, sum.z + v.z});
        }
        QV_KERNEL_INLINE static void writeTouched(unsigned char* at, const Vec3& v)
        {
            write(at, v);
            std::memcpy(at + 6, &HALF_ONE, 2);
        }

        static void clearAll(unsigned char* output, uint32_t count, size_t stride)
        {
            for (uint32_t n = 0; n < count; ++n)
                std::memset(output + n * stride, 0, 6);
        }

        static void normalizeAll(unsigned char* output, uint32_t count, size_t stride)
        {
            for (uint32_t n = 0; n < count; ++n)
            {
                unsigned char* at = output + n * stride;
                write(at, normalized(read(at)));
            }
        }
    };

    using Indices16 = uint16_t;
    using Indices32 = uint32_t;

    // The per-triangle vectors. Each computes its vector into `out` and returns whether the triangle has a
    // meaningful one (for four triangles, the lanes that have); where it has not, `out` is to be ignored.
    // Each vector is the unit vector of a direction, which `direction` computes (not normalised).
    template <class Direction>
    struct UnitVector
    {
        template <class T>
        QV_KERNEL_INLINE static auto compute(const Triangle<T>& t, Vector3<T>& out)
        {
            const auto usable = Direction::direction(t, out);
            out = normalized(out);
            return usable;
        }
    };

    struct NormalVector : UnitVector<NormalVector>
    {
        static constexpr bool READS_TEX_COORDS = false;

        template <class T>
        QV_KERNEL_INLINE static bool direction(const Triangle<T>& t, Vector3<T>& out)
        {
            const Vector3<T> u = t.p2 - t.p0;
            const Vector3<T> v = t.p1 - t.p0;
            out = Vector3<T>{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
            return true;
        }
    };

    // Texture-coordinate edges this close to parallel give no usable direction (and would divide by zero).
    constexpr float MIN_UV_DETERMINANT = 1e-12f;

    // The two position edges of a triangle and the reciprocal determinant of its texture-coordinate edges,
    // from which its binormal and tangent follow; not usable when the edges are (nearly) parallel.
    template <class T>
    struct UvFrame
    {
        Vector3<T> e1, e2;
        T du1, dv1, du2, dv2, r;
        decltype(T() > T()) usable;

        QV_KERNEL_INLINE explicit UvFrame(const Triangle<T>& t)
            : e1(t.p1 - t.p0), e2(t.p2 - t.p0), du1(t.t1.u - t.t0.u), dv1(t.t1.v - t.t0.v), du2(t.t2.u - t.t0.u),
              dv2(t.t2.v - t.t0.v)
        {
            const T determinant = du1 * dv2 - du2 * dv1;
            usable = absolute(determinant) > T(MIN_UV_DETERMINANT);
            r = T(1.0f) / determinant;
        }
    };

    // The direction in which v grows.
    struct BinormalVector : UnitVector<BinormalVector>
    {
        static constexpr bool READS_TEX_COORDS = true;

        template <class T>
        QV_KERNEL_INLINE static auto direction(const Triangle<T>& t, Vector3<T>& out)
        {
            const UvFrame<T> f(t);
            out = (f.e2 * f.du1 - f.e1 * f.du2) * f.r;
            return f.usable;
        }
    };

    // The direction in which u grows.
    struct TangentVector : UnitVector<TangentVector>
    {
        static constexpr bool READS_TEX_COORDS = true;

        template <class T>
        QV_KERNEL_INLINE static auto direction(const Triangle<T>& t, Vector3<T>& out)
        {
            const UvFrame<T> f(t);
            out = (f.e1 * f.dv2 - f.e2 * f.dv1) * f.r;
            return f.usable;
        }
    };

    // The streams of one call: element n of a stream lies at its start plus n times its stride.
    struct Streams
    {
        const unsigned char* positions;
        const unsigned char* texCoords;
        const void* indices;
        unsigned char* output;
        uint32_t positionStride;
        uint32_t texCoordStride;
        uint32_t outputStride;
        uint32_t vertexCount;
        uint32_t indexCount;
        float sign;
    };

    // The streams' fields are copied into locals first: the output writes could otherwise alias them, and
    // every iteration would reload them.
    template <class Position, class TexCoord>
    struct TriangleReader
    {
        const unsigned char* positions;
        const unsigned char* texCoords;
        size_t positionStride;
        size_t texCoordStride;

        QV_KERNEL_INLINE Triangle<float> operator()(uint32_t a, uint32_t b, uint32_t c) const
        {
            return {readVec3<Position>(positions + a * positionStride), readVec3<Position>(positions + b * positionStride),
                    readVec3<Position>(positions + c * positionStride), uv(a), uv(b), uv(c)};
        }

        // A kernel that reads no texture coordinates has no stream for them (null), and no address is made
        // from it: an offset from a null pointer is undefined, whatever is read there.
        QV_KERNEL_INLINE Uv<float> uv(uint32_t vertex) const
        {
            if constexpr (std::is_same_v<TexCoord, NoComponents>)
                return readUv<TexCoord>(nullptr);
            else
                return readUv<TexCoord>(texCoords + vertex * texCoordStride);
        }
    };

    // Lanes whose triangle has no direction add -0, which leaves every sum exactly as it is; normals always
    // have one.
    template <class Ops>
    QV_KERNEL_INLINE Vector3<Lanes<Ops>> withoutUnusable(bool, const Vector3<Lanes<Ops>>& v)
    {
        return v;
    }
    template <class Ops>
    QV_KERNEL_INLINE Vector3<Lanes<Ops>> withoutUnusable(LaneMask<Ops> usable, const Vector3<Lanes<Ops>>& v)
    {
        return {select(usable, v.x, Lanes<Ops>(-0.0f)), select(usable, v.y, Lanes<Ops>(-0.0f)),
                select(usable, v.z, Lanes<Ops>(-0.0f))};
    }

    // Whether the kernels below may take four triangles at a time: float positions, texture coordinates and
    // outputs, whose sums are plain float additions in the triangles' order, through 16- or 32-bit indices.
    template <class Output, class Position, class TexCoord, class Index>
    constexpr bool FOUR_AT_A_TIME = std::is_same_v<Output, FloatOutput> && std::is_same_v<Position, FloatComponents> &&
                                    !std::is_same_v<TexCoord, HalfComponents> &&
                                    (std::is_same_v<Index, uint32_t> || std::is_same_v<Index, uint16_t>);

    // Whether one of the twelve indices from `indices` is `last`.
    QV_KERNEL_INLINE bool refersTo(const uint32_t* indices, uint32_t last)
    {
        const __m128i wanted = _mm_set1_epi32(int(last));
        const __m128i* at = reinterpret_cast<const __m128i*>(indices);
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(_mm_loadu_si128(at), wanted),
                                                       _mm_cmpeq_epi32(_mm_loadu_si128(at + 1), wanted)),
                                          _mm_cmpeq_epi32(_mm_loadu_si128(at + 2), wanted));
        return _mm_movemask_epi8(hits) != 0;
    }

    QV_KERNEL_INLINE bool refersTo(const uint16_t* indices, uint32_t last)
    {
        if (last > 0xFFFF)
            return false;
        const __m128i wanted = _mm_set1_epi16(short(last));
        const int first = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices)), wanted));
        // Only the low half of the second load holds indices.
        const int rest =
            _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices + 8)), wanted)) & 0xFF;
        return (first | rest) != 0;
    }

    // Whether the twelve indices from `indices` all lie in `range`: then a block of four triangles is added
    // without a test per corner. Unsigned order is signed order with the sign bit flipped.
    QV_KERNEL_INLINE bool holdsAll(AllVertices, const void*) { return true; }

    QV_KERNEL_INLINE bool holdsAll(VertexRange range, __m128i a, __m128i b, __m128i c)
    {
        const __m128i first = _mm_set1_epi32(int(range.first));
        const __m128i flip = _mm_set1_epi32(INT32_MIN);
        const __m128i count = _mm_set1_epi32(int(range.count() ^ 0x80000000u));
        const auto inside = [&](__m128i v) { return _mm_cmplt_epi32(_mm_xor_si128(_mm_sub_epi32(v, first), flip), count); };
        return _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(inside(a), inside(b)), inside(c))) == 0xFFFF;
    }

    QV_KERNEL_INLINE bool holdsAll(VertexRange range, const uint32_t* indices)
    {
        const __m128i* at = reinterpret_cast<const __m128i*>(indices);
        return holdsAll(range, _mm_loadu_si128(at), _mm_loadu_si128(at + 1), _mm_loadu_si128(at + 2));
    }

    QV_KERNEL_INLINE bool holdsAll(VertexRange range, const uint16_t* indices)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices));
        const __m128i rest = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices + 8));
        return holdsAll(range, _mm_unpacklo_epi16(first, zero), _mm_unpackhi_epi16(first, zero),
                        _mm_unpacklo_epi16(rest, zero));
    }

    // The corners of four triangles of float positions (and texture coordinates) from twelve indices. With
    // `wide`, positions are read 16 bytes at a time.
    template <class Attribute, class Index, bool wide>
    struct FourTriangleReader
    {
        const unsigned char* positions;
        const unsigned char* texCoords;
        size_t positionStride;
        size_t texCoordStride;

        QV_KERNEL_INLINE __m128 position(Index vertex) const
        {
            const unsigned char* at = positions + vertex * positionStride;
            return wide ? loadThreeWide(at) : loadThree(at);
        }

        // Corner `corner` of the four triangles from `indices`, lane by lane.
        QV_KERNEL_INLINE Vector3<Float4> corner(const Index* indices, int corner) const
        {
            const __m128 r0 = position(indices[corner]), r1 = position(indices[3 + corner]);
            const __m128 r2 = position(indices[6 + corner]), r3 = position(indices[9 + corner]);
            const __m128 xy01 = _mm_unpacklo_ps(r0, r1), xy23 = _mm_unpacklo_ps(r2, r3);
            const __m128 z01 = _mm_unpackhi_ps(r0, r1), z23 = _mm_unpackhi_ps(r2, r3);
            return {Float4(_mm_movelh_ps(xy01, xy23)), Float4(_mm_movehl_ps(xy23, xy01)), Float4(_mm_movelh_ps(z01, z23))};
        }

        QV_KERNEL_INLINE __m128 uvPair(Index first, Index second) const
        {
            return _mm_loadh_pi(loadTwo(texCoords + first * texCoordStride),
                                reinterpret_cast<const __m64*>(texCoords + second * texCoordStride));
        }

        QV_KERNEL_INLINE Uv<Float4> uvCorner(const Index* indices, int corner) const
        {
            const __m128 uv01 = uvPair(indices[corner], indices[3 + corner]);
            const __m128 uv23 = uvPair(indices[6 + corner], indices[9 + corner]);
            return {Float4(_mm_shuffle_ps(uv01, uv23, _MM_SHUFFLE(2, 0, 2, 0))),
                    Float4(_mm_shuffle_ps(uv01, uv23, _MM_SHUFFLE(3, 1, 3, 1)))};
        }

        QV_KERNEL_INLINE Triangle<Float4> operator()(const Index* indices) const
        {
            Triangle<Float4> t;
            t.p0 = corner(indices, 0);
            t.p1 = corner(indices, 1);
            t.p2 = corner(indices, 2);
            if constexpr (Attribute::READS_TEX_COORDS)
            {
                t.t0 = uvCorner(indices, 0);
                t.t1 = uvCorner(indices, 1);
                t.t2 = uvCorner(indices, 2);
            }
            return t;
        }
    };

    // The running sum of one vertex of a float generation taken four triangles at a time: x, y, z and a fourth
    // float that takes whatever it is given, so that a corner is added with one aligned load, add and store
    // (a packed three-float output needs two of each). The normalisation turns the sums into the output.
    struct alignas(16) PaddedSum
    {
        float values[4];
    };

    // Adds the four floats of `v` to the sum at `at`.
    QV_KERNEL_INLINE void addFour(unsigned char* at, __m128 v)
    {
        float* const sum = reinterpret_cast<float*>(at);
        _mm_store_ps(sum, _mm_add_ps(_mm_load_ps(sum), v));
    }

    // The unit vectors of vertices n to n + 3, lane by lane, into their three floats `stride` apart from `output`.
    QV_KERNEL_INLINE void storeFourVertices(unsigned char* output, uint32_t n, size_t stride, const Vector3<Float4>& unit)
    {
        if (stride == 12)
            FloatOutput::storePackedFour(output + size_t(n) * 12, unit);
        else
        {
            unsigned char* const outputs[4] = {output + n * stride, output + (n + 1) * stride, output + (n + 2) * stride,
                                               output + (n + 3) * stride};
            FloatOutput::storeFour(outputs, unit);
        }
    }

    // Normalises `count` padded sums into the three floats `stride` apart from `output`, four at a time.
    inline void normalizeSums(const PaddedSum* sums, unsigned char* output, uint32_t count, size_t stride)
    {
        uint32_t n = 0;
        for (; n + 4 <= count; n += 4)
        {
            const PaddedSum* const at = sums + n;
            const __m128 r0 = _mm_load_ps(at[0].values), r1 = _mm_load_ps(at[1].values);
            const __m128 r2 = _mm_load_ps(at[2].values), r3 = _mm_load_ps(at[3].values);
            const __m128 xy01 = _mm_unpacklo_ps(r0, r1), xy23 = _mm_unpacklo_ps(r2, r3);
            const __m128 z01 = _mm_unpackhi_ps(r0, r1), z23 = _mm_unpackhi_ps(r2, r3);
            storeFourVertices(output, n, stride,
                              normalized(Vector3<Float4>{Float4(_mm_movelh_ps(xy01, xy23)), Float4(_mm_movehl_ps(xy23, xy01)),
                                                         Float4(_mm_movelh_ps(z01, z23))}));
        }
        for (; n < count; ++n)
        {
            const float* const sum = sums[n].values;
            FloatOutput::write(output + n * stride, normalized(Vec3{sum[0], sum[1], sum[2]}));
        }
    }

    // The four triangles of twelve indices. Every vertex but the last is followed by four readable bytes, so
    // positions are read 16 bytes at a time unless the block reaches the last.
    template <class Attribute, class Index>
    struct FourTriangleBlocks
    {
        FourTriangleReader<Attribute, Index, true> wideReader;
        FourTriangleReader<Attribute, Index, false> exactReader;
        bool wideReads;
        uint32_t last;

        QV_KERNEL_INLINE explicit FourTriangleBlocks(const Streams& s)
            : wideReader{s.positions, s.texCoords, s.positionStride, s.texCoordStride},
              exactReader{s.positions, s.texCoords, s.positionStride, s.texCoordStride}, wideReads(s.positionStride >= 4),
              last(s.vertexCount - 1)
        {
        }

        QV_KERNEL_INLINE Triangle<Float4> operator()(const Index* block) const
        {
            return wideReads && !refersTo(block, last) ? wideReader(block) : exactReader(block);
        }
    };

    // Triangles whose vectors are worked out together before any of them is added (see accumulateInBatches):
    // a multiple of eight lanes, small enough for their vectors and indices to stay in the first-level cache.
    constexpr uint32_t BATCH_TRIANGLES = 128;

    // The vectors of a batch, one row a triangle: x, y, z and z again.
    struct BatchRows
    {
        PaddedSum rows[BATCH_TRIANGLES];
    };

    // The vectors of four triangles, lane by lane, into the four rows from `rows`.
    QV_KERNEL_INLINE void storeRows(PaddedSum* rows, const Vector3<Float4>& vector)
    {
        const __m128 xy01 = _mm_unpacklo_ps(vector.x.v, vector.y.v), xy23 = _mm_unpackhi_ps(vector.x.v, vector.y.v);
        const __m128 zz01 = _mm_unpacklo_ps(vector.z.v, vector.z.v), zz23 = _mm_unpackhi_ps(vector.z.v, vector.z.v);
        _mm_store_ps(rows[0].values, _mm_movelh_ps(xy01, zz01));
        _mm_store_ps(rows[1].values, _mm_movehl_ps(zz01, xy01));
        _mm_store_ps(rows[2].values, _mm_movelh_ps(xy23, zz23));
        _mm_store_ps(rows[3].values, _mm_movehl_ps(zz23, xy23));
    }

    // Adds the rows of two consecutive triangles to the sums of their corners. Where the second continues the
    // first as the second half of a quad (a, b, c then a, c, d: how quads are split into triangles as a
    // rule), the sums of a and c take both rows in the registers, with no store and load between, and four
    // sums are loaded and stored instead of six. Every vertex still takes its triangles in their order, so the
    // sums have the bits of adding corner by corner.
    template <class Index>
    QV_KERNEL_INLINE void addTwoRows(unsigned char* sums, const Index* corners, __m128 first, __m128 second)
    {
        const uint32_t a = corners[0], b = corners[1], c = corners[2], d = corners[5];
        const auto at = [sums](uint32_t vertex) {
            return reinterpret_cast<float*>(sums + size_t(vertex) * sizeof(PaddedSum));
        };
        // Both triangles without a repeated corner, and d none of the first's.
        const bool quad =
            corners[3] == a && corners[4] == c && a != b && b != c && a != c && d != a && d != b && d != c;
        if (quad)
        {
            const __m128 sumA = _mm_add_ps(_mm_add_ps(_mm_load_ps(at(a)), first), second);
            const __m128 sumB = _mm_add_ps(_mm_load_ps(at(b)), first);
            const __m128 sumC = _mm_add_ps(_mm_add_ps(_mm_load_ps(at(c)), first), second);
            const __m128 sumD = _mm_add_ps(_mm_load_ps(at(d)), second);
            _mm_store_ps(at(a), sumA);
            _mm_store_ps(at(b), sumB);
            _mm_store_ps(at(c), sumC);
            _mm_store_ps(at(d), sumD);
            return;
        }
        for (int corner = 0; corner < 3; ++corner)
            addFour(sums + size_t(corners[corner]) * sizeof(PaddedSum), first);
        for (int corner = 3; corner < 6; ++corner)
            addFour(sums + size_t(corners[corner]) * sizeof(PaddedSum), second);
    }

    // Adds the rows of the `lanes` triangles (four or eight) from `block`, in the triangles' order, to the
    // padded sums of their corners in `range`; a block of four that reaches outside the range corner by corner,
    // those outside left out. With `paired`, the rows of eight are as the eight-lane registers hold them,
    // triangle k beside triangle k + 4.
    template <uint32_t lanes, bool paired, class Index, class Range>
    QV_KERNEL_INLINE void addRows(unsigned char* sums, Range range, const Index* block, const PaddedSum* rows)
    {
        static_assert(lanes == 4 || lanes == 8, "blocks of four or eight");
        for (uint32_t four = 0; four < lanes; four += 4, block += 12)
        {
            const auto row = [rows, four](uint32_t triangle) QV_KERNEL_LAMBDA_INLINE {
                return _mm_load_ps(rows[paired ? triangle * 2 + four / 4 : four + triangle].values);
            };
            if (holdsAll(range, block))
            {
                addTwoRows(sums, block, row(0), row(1));
                addTwoRows(sums, block + 6, row(2), row(3));
                continue;
            }
            for (uint32_t triangle = 0; triangle < 4; ++triangle)
            {
                const __m128 vector = row(triangle);
                for (int corner = 0; corner < 3; ++corner)
                {
                    const uint32_t vertex = block[triangle * 3 + corner];
                    if (range.contains(vertex))
                        addFour(sums + size_t(vertex) * sizeof(PaddedSum), vector);
                }
            }
        }
    }

    // Accumulates the triangles from index `t` to `end` batch by batch, in the triangles' order, into the padded
    // sums (`s.output`) of the vertices of `range`; returns the first index left for the narrower loops.
    // `readBlock(indices)` reads the triangles of a block of lanes, `storeRows(rows, vectors)` writes their
    // vectors as rows. A block's work is its direction, its square roots and division, its rows (the products
    // that wait on those), and its additions. The roots and divisions are long waits: in one pass with the
    // rest, the operations waiting on them filled the processor's queues until the next blocks could not start.
    // Normals take each of the four over the whole batch in a loop of its own, so that many blocks' roots and
    // divisions are under way at once. Binormals and tangents, whose direction takes a division of its own,
    // take them staggered: in one loop, a block's direction beside the previous block's roots and divisions,
    // the rows of the one before it and the additions of the one before that, so that the divider works while
    // the additions do (measured some 13 % faster than loops apart at eight lanes and 4 % at four, where for
    // normals loops apart stay some 3 % faster).
    template <class Attribute, class L, bool pairedRows, class Index, class Range, class ReadBlock, class StoreRows>
    QV_KERNEL_INLINE uint32_t accumulateInBatches(const Streams& s, Range range, uint32_t t, uint32_t end,
                                                  const ReadBlock& readBlock, const StoreRows& storeRows)
    {
        constexpr uint32_t lanes = sizeof(L) / sizeof(float);
        constexpr uint32_t BLOCKS = BATCH_TRIANGLES / lanes;
        constexpr bool STAGGERED = Attribute::READS_TEX_COORDS;
        static_assert(BATCH_TRIANGLES % lanes == 0 && lanes % 4 == 0, "a batch is whole blocks of lanes");
        using Usable = decltype(Attribute::direction(std::declval<const Triangle<L>&>(), std::declval<Vector3<L>&>()));
        const Index* const indices = static_cast<const Index*>(s.indices);
        unsigned char* const sums = s.output;
        const L sign(s.sign);
        Vector3<L> directions[BLOCKS];
        Usable usable[BLOCKS];
        UnitScale<L> scales[BLOCKS];
        BatchRows batch;
        const auto direction = [&](uint32_t block) QV_KERNEL_LAMBDA_INLINE {
            usable[block] = Attribute::direction(readBlock(indices + t + 3 * lanes * block), directions[block]);
        };
        const auto scale = [&](uint32_t block) QV_KERNEL_LAMBDA_INLINE { scales[block] = unitScaleOf(directions[block]); };
        const auto rows = [&](uint32_t block) QV_KERNEL_LAMBDA_INLINE {
            storeRows(batch.rows + lanes * block, withoutUnusable(usable[block], scaled(directions[block], scales[block]) * sign));
        };
        const auto add = [&](uint32_t block) QV_KERNEL_LAMBDA_INLINE {
            addRows<lanes, pairedRows>(sums, range, indices + t + 3 * lanes * block, batch.rows + lanes * block);
        };
        while (end - t >= 3 * lanes)
        {
            const uint32_t blocks = std::min(BLOCKS, (end - t) / (3 * lanes));
            if constexpr (STAGGERED)
                for (uint32_t step = 0; step < blocks + 3; ++step)
                {
                    if (step < blocks)
                        direction(step);
                    if (step >= 1 && step <= blocks)
                        scale(step - 1);
                    if (step >= 2 && step <= blocks + 1)
                        rows(step - 2);
                    if (step >= 3)
                        add(step - 3);
                }
            else
            {
                for (uint32_t block = 0; block < blocks; ++block)
                    direction(block);
                for (uint32_t block = 0; block < blocks; ++block)
                {
                    scale(block);
                    rows(block);
                }
                for (uint32_t block = 0; block < blocks; ++block)
                    add(block);
            }
            t += 3 * lanes * blocks;
        }
        return t;
    }

    // Accumulates the signed vectors of the triangles from index `t` to `end` four at a time, in the triangles'
    // order, into the padded sums (`s.output`, 16 bytes a vertex) of the vertices of `range`, and returns the
    // first index of the triangles left for the one-by-one loop.
    template <class Attribute, class Index, class Range>
    uint32_t accumulateFourAtATime(const Streams& s, Range range, uint32_t t, uint32_t end)
    {
        const FourTriangleBlocks<Attribute, Index> blocks(s);
        return accumulateInBatches<Attribute, Float4, false, Index>(
            s, range, t, end, [&blocks](const Index* block) QV_KERNEL_LAMBDA_INLINE { return blocks(block); },
            [](PaddedSum* rows, const Vector3<Float4>& vectors) QV_KERNEL_LAMBDA_INLINE { storeRows(rows, vectors); });
    }

    template <class Attribute>
    constexpr EightLaneVector EIGHT_LANE_VECTOR = std::is_same_v<Attribute, NormalVector>     ? EightLaneVector::NORMAL
                                                  : std::is_same_v<Attribute, BinormalVector> ? EightLaneVector::BINORMAL
                                                                                              : EightLaneVector::TANGENT;

    QV_KERNEL_INLINE VertexRange vertexRangeOf(AllVertices, const Streams& s) { return VertexRange{0, s.vertexCount}; }
    QV_KERNEL_INLINE VertexRange vertexRangeOf(VertexRange range, const Streams&) { return range; }

    // Adds the signed vectors of the triangles from index `t` to `end`, one triangle at a time, to the vertices
    // of `range`.
    template <class Attribute, class Output, class Position, class TexCoord, class Index, class Range>
    void accumulateOneByOne(const Streams& s, Range range, uint32_t t, uint32_t end)
    {
        const TriangleReader<Position, TexCoord> triangle{s.positions, s.texCoords, s.positionStride, s.texCoordStride};
        const Index* const indices = static_cast<const Index*>(s.indices);
        unsigned char* const output = s.output;
        const size_t os = s.outputStride;
        const float sign = s.sign;
        for (; t + 3 <= end; t += 3)
        {
            const uint32_t corners[3] = {indices[t], indices[t + 1], indices[t + 2]};
            Vec3 v;
            if (!Attribute::compute(triangle(corners[0], corners[1], corners[2]), v))
                continue;
            v = v * sign;
            for (uint32_t vertex : corners)
                if (range.contains(vertex))
                    Output::add(output + vertex * os, v);
        }
    }

    // Every triangle from index `t` on, into every vertex.
    template <class Attribute, class Output, class Position, class TexCoord, class Index>
    void accumulateOneByOne(const Streams& s, uint32_t t)
    {
        accumulateOneByOne<Attribute, Output, Position, TexCoord, Index>(s, AllVertices{}, t, s.indexCount);
    }

    // The triangles from index `t` to `end` into the vertices of `range` (a VertexRange or AllVertices).
    template <class Attribute, class Output, class Position, class TexCoord, class Index, class Range>
    void accumulate(const Streams& s, Range range, uint32_t t, uint32_t end)
    {
        if constexpr (FOUR_AT_A_TIME<Output, Position, TexCoord, Index>)
        {
            if (eightLanesUsed())
            {
                const VertexRange vertices = vertexRangeOf(range, s);
                t = accumulateEightAtATime(EIGHT_LANE_VECTOR<Attribute>, sizeof(Index) == 4, s, vertices.first,
                                           vertices.end, t, end);
            }
            t = accumulateFourAtATime<Attribute, Index>(s, range, t, end);
        }
        accumulateOneByOne<Attribute, Output, Position, TexCoord, Index>(s, range, t, end);
    }

    // The padded sums of a generation taken four triangles at a time; the others sum in their output (null).
    template <class Output, class Position, class TexCoord, class Index>
    std::unique_ptr<PaddedSum[]> makeSums(uint32_t vertexCount)
    {
        if constexpr (FOUR_AT_A_TIME<Output, Position, TexCoord, Index>)
            return std::unique_ptr<PaddedSum[]>(new PaddedSum[vertexCount]);
        else
            return nullptr;
    }

    // Every triangle adds its signed unit vector to its three vertices, whose sums are then normalised: the
    // mean of a vertex's unit vectors points where their sum does, so no use counts are needed, and a vertex
    // that no usable triangle reaches keeps (0, 0, 0). The vertices of `range` alone are cleared, receive the
    // triangles of the runs `forEachRun` gives that reach them, and are normalised into the output.
    template <class Attribute, class Output, class Position, class TexCoord, class Index, class Runs>
    void generateRange(const Streams& s, PaddedSum* sums, VertexRange range, const Runs& forEachRun)
    {
        constexpr bool padded = FOUR_AT_A_TIME<Output, Position, TexCoord, Index>;
        unsigned char* const outputs = s.output + size_t(range.first) * s.outputStride;
        // The streams the sums go to: the padded sums, or the output itself.
        Streams into = s;
        if constexpr (padded)
        {
            into.output = reinterpret_cast<unsigned char*>(sums);
            into.outputStride = sizeof(PaddedSum);
            std::memset(sums + range.first, 0, size_t(range.count()) * sizeof(PaddedSum));
        }
        else
            Output::clearAll(outputs, range.count(), s.outputStride);
        if (range.count() == s.vertexCount)
            forEachRun([&into](uint32_t t, uint32_t end) {
                accumulate<Attribute, Output, Position, TexCoord, Index>(into, AllVertices{}, t, end);
            });
        else
            forEachRun([&into, range](uint32_t t, uint32_t end) {
                accumulate<Attribute, Output, Position, TexCoord, Index>(into, range, t, end);
            });
        if constexpr (padded)
        {
            const uint32_t done =
                eightLanesUsed() ? normalizeSumsEightAtATime(sums + range.first, outputs, range.count(), s.outputStride) : 0;
            normalizeSums(sums + range.first + done, outputs + size_t(done) * s.outputStride, range.count() - done,
                          s.outputStride);
        }
        else
            Output::normalizeAll(outputs, range.count(), s.outputStride);
    }

    // The indexed generation over the first `usedIndices` indices (a multiple of three) on the threads of
    // `passes`. The index bounds are gathered chunk by chunk on all of them; then the vertices are split into
    // ranges, each generated on its own. Every vertex's sum takes its triangles in their order whatever the
    // split, so the bits do not depend on the thread count. False, with nothing written, when an index is at
    // or beyond the vertex count. The output of different vertices must not overlap, nor overlap the inputs.
    template <class Attribute, class Output, class Position, class TexCoord, class Index>
    bool generateInPasses(const Streams& s, uint32_t usedIndices, const AttributePasses& passes)
    {
        // Several passes a thread: a thread that the system suspends in the middle of a pass holds up the call
        // by that pass alone, while the others share the rest.
        constexpr uint32_t PASSES_PER_THREAD = 4;
        const Index* const indices = static_cast<const Index*>(s.indices);
        TriangleChunks chunks(usedIndices);
        const uint32_t chunkCount = chunks.chunkCount();
        const uint32_t boundPasses = std::min(chunkCount, passes.getThreadCount() * PASSES_PER_THREAD);
        passes.run(boundPasses, [&](uint32_t pass) {
            chunks.gatherBounds(indices, uint32_t(uint64_t(chunkCount) * pass / boundPasses),
                                uint32_t(uint64_t(chunkCount) * (pass + 1) / boundPasses));
        });
        if (usedIndices > 0 && chunks.highest() >= s.vertexCount)
            return false;
        const std::vector<VertexRange> ranges =
            chunks.splitIntoPasses(s.vertexCount, passes.getThreadCount() * PASSES_PER_THREAD);
        const std::unique_ptr<PaddedSum[]> sums = makeSums<Output, Position, TexCoord, Index>(s.vertexCount);
        passes.run(uint32_t(ranges.size()), [&](uint32_t pass) {
            generateRange<Attribute, Output, Position, TexCoord, Index>(
                s, sums.get(), ranges[pass],
                [&chunks, &ranges, pass](auto&& visit) { chunks.forEachReaching(ranges[pass], visit); });
        });
        return true;
    }

    // The indexed generation over the first `usedIndices` indices on the calling thread alone.
    template <class Attribute, class Output, class Position, class TexCoord, class Index>
    void generateIndexed(const Streams& s, uint32_t usedIndices)
    {
        const std::unique_ptr<PaddedSum[]> sums = makeSums<Output, Position, TexCoord, Index>(s.vertexCount);
        generateRange<Attribute, Output, Position, TexCoord, Index>(
            s, sums.get(), VertexRange{0, s.vertexCount}, [usedIndices](auto&& visit) { visit(0u, usedIndices); });
    }

    // Not indexed: each triangle of three consecutive vertices writes its vector to them (flat). A trailing
    // incomplete triangle is ignored.
    template <class Attribute, class Output, class Position, class TexCoord>
    void generateFlat(const Streams& s)
    {
        unsigned char* const output = s.output;
        const size_t os = s.outputStride;
        const TriangleReader<Position, TexCoord> triangle{s.positions, s.texCoords, s.positionStride, s.texCoordStride};
        for (uint32_t k = 0; k + 3 <= s.vertexCount; k += 3)
        {
            Vec3 v;
            if (Attribute::compute(triangle(k, k + 1, k + 2), v))
                v = v * s.sign;
            else
                v = Vec3{0.0f, 0.0f, 0.0f};
            for (uint32_t corner = 0; corner < 3; ++corner)
                Output::writeTouched(output + (k + corner) * os, v);
        }
    }
}
