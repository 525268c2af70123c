#pragma once

#include <QuenvarMaths/FloatEncoder.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Per-vertex normal, binormal and tangent kernels: one template over the output, position and texture-
// coordinate component types and the index kind, instantiated per combination so that no loop tests a
// format. The kernels trust their arguments; the front end in MeshUtils validates every view and index first.
// The per-triangle steps must be inlined into the loops for the loops to stay free of calls.
#if defined(__GNUC__)
#define QV_KERNEL_INLINE inline __attribute__((always_inline))
#else
#define QV_KERNEL_INLINE inline
#endif

namespace qvGraphics::MeshAttributeKernels
{
    struct Vec3
    {
        float x, y, z;
    };

    QV_KERNEL_INLINE Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    QV_KERNEL_INLINE Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

    // A zero vector stays zero.
    QV_KERNEL_INLINE Vec3 normalized(const Vec3& v)
    {
        const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
        if (!(lengthSquared > 0.0f))
            return {0.0f, 0.0f, 0.0f};
        const float inverse = 1.0f / std::sqrt(lengthSquared);
        return v * inverse;
    }

    struct Uv
    {
        float u, v;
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
    QV_KERNEL_INLINE Uv readUv(const unsigned char* at)
    {
        return {Components::get(at, 0), Components::get(at, 1)};
    }

    // Three 32-bit floats; bytes after them are never touched.
    struct FloatOutput
    {
        QV_KERNEL_INLINE static Vec3 read(const unsigned char* at) { return readVec3<FloatComponents>(at); }
        QV_KERNEL_INLINE static void write(unsigned char* at, const Vec3& v) { std::memcpy(at, &v, 12); }
        QV_KERNEL_INLINE static void clear(unsigned char* at) { write(at, Vec3{0.0f, 0.0f, 0.0f}); }
        QV_KERNEL_INLINE static void add(unsigned char* at, const Vec3& v)
        {
            const Vec3 sum = read(at);
            write(at, Vec3{sum.x + v.x, sum.y + v.y, sum.z + v.z});
        }
        QV_KERNEL_INLINE static void writeTouched(unsigned char* at, const Vec3& v) { write(at, v); }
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
        QV_KERNEL_INLINE static void clear(unsigned char* at) { std::memset(at, 0, 6); }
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
    };

    struct NoIndices
    {
    };
    using Indices16 = uint16_t;
    using Indices32 = uint32_t;

    // The per-triangle vectors. Each returns false for a triangle that has no meaningful vector.
    struct NormalVector
    {
        QV_KERNEL_INLINE static bool compute(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Uv&, const Uv&, const Uv&, Vec3& out)
        {
            const Vec3 u = p2 - p0;
            const Vec3 v = p1 - p0;
            out = normalized({u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
            return true;
        }
    };

    // Texture-coordinate edges this close to parallel give no usable direction (and would divide by zero).
    constexpr float MIN_UV_DETERMINANT = 1e-12f;

    // The two position edges of a triangle and the reciprocal determinant of its texture-coordinate edges,
    // from which its binormal and tangent follow; false when the edges are (nearly) parallel.
    struct UvFrame
    {
        Vec3 e1, e2;
        float du1, dv1, du2, dv2, r;

        QV_KERNEL_INLINE bool set(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Uv& t0, const Uv& t1, const Uv& t2)
        {
            e1 = p1 - p0;
            e2 = p2 - p0;
            du1 = t1.u - t0.u;
            dv1 = t1.v - t0.v;
            du2 = t2.u - t0.u;
            dv2 = t2.v - t0.v;
            const float determinant = du1 * dv2 - du2 * dv1;
            if (!(std::fabs(determinant) > MIN_UV_DETERMINANT))
                return false;
            r = 1.0f / determinant;
            return true;
        }
    };

    // The direction in which v grows.
    struct BinormalVector
    {
        QV_KERNEL_INLINE static bool compute(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Uv& t0, const Uv& t1,
                                             const Uv& t2, Vec3& out)
        {
            UvFrame f;
            if (!f.set(p0, p1, p2, t0, t1, t2))
                return false;
            out = normalized((f.e2 * f.du1 - f.e1 * f.du2) * f.r);
            return true;
        }
    };

    // The direction in which u grows.
    struct TangentVector
    {
        QV_KERNEL_INLINE static bool compute(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Uv& t0, const Uv& t1,
                                             const Uv& t2, Vec3& out)
        {
            UvFrame f;
            if (!f.set(p0, p1, p2, t0, t1, t2))
                return false;
            out = normalized((f.e1 * f.dv2 - f.e2 * f.dv1) * f.r);
            return true;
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
    template <class Attribute, class Position, class TexCoord>
    struct TriangleReader
    {
        const unsigned char* positions;
        const unsigned char* texCoords;
        size_t positionStride;
        size_t texCoordStride;

        QV_KERNEL_INLINE bool operator()(uint32_t a, uint32_t b, uint32_t c, Vec3& out) const
        {
            return Attribute::compute(readVec3<Position>(positions + a * positionStride),
                                      readVec3<Position>(positions + b * positionStride),
                                      readVec3<Position>(positions + c * positionStride),
                                      readUv<TexCoord>(texCoords + a * texCoordStride),
                                      readUv<TexCoord>(texCoords + b * texCoordStride),
                                      readUv<TexCoord>(texCoords + c * texCoordStride), out);
        }
    };

    // Indexed: every triangle adds its signed unit vector to its three vertices, whose sums are then
    // normalised; a vertex no usable triangle reaches keeps (0, 0, 0). Not indexed: each triangle of three
    // consecutive vertices writes its vector to them (flat). A trailing incomplete triangle is ignored.
    template <class Attribute, class Output, class Position, class TexCoord, class Index>
    void generate(const Streams& s)
    {
        const TriangleReader<Attribute, Position, TexCoord> triangle{s.positions, s.texCoords, s.positionStride,
                                                                     s.texCoordStride};
        unsigned char* const output = s.output;
        const size_t os = s.outputStride;
        const uint32_t vertexCount = s.vertexCount;
        const float sign = s.sign;
        if constexpr (std::is_same_v<Index, NoIndices>)
        {
            for (uint32_t k = 0; k + 3 <= vertexCount; k += 3)
            {
                Vec3 v{0.0f, 0.0f, 0.0f};
                if (triangle(k, k + 1, k + 2, v))
                    v = v * sign;
                else
                    v = Vec3{0.0f, 0.0f, 0.0f};
                for (uint32_t corner = 0; corner < 3; ++corner)
                    Output::writeTouched(output + (k + corner) * os, v);
            }
        }
        else
        {
            for (uint32_t n = 0; n < vertexCount; ++n)
                Output::clear(output + n * os);
            const Index* const indices = static_cast<const Index*>(s.indices);
            const uint32_t indexCount = s.indexCount;
            for (uint32_t t = 0; t + 3 <= indexCount; t += 3)
            {
                const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
                Vec3 v;
                if (!triangle(a, b, c, v))
                    continue;
                v = v * sign;
                Output::add(output + a * os, v);
                Output::add(output + b * os, v);
                Output::add(output + c * os, v);
            }
            // The mean of a vertex's unit vectors points where their sum does, so the sum is normalised as it
            // stands: no use counts are needed, and a vertex that nothing reached stays (0, 0, 0).
            for (uint32_t n = 0; n < vertexCount; ++n)
            {
                unsigned char* at = output + n * os;
                Output::write(at, normalized(Output::read(at)));
            }
        }
    }
}
