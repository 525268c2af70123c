#pragma once

#include <QuenvarMaths/FloatEncoder.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

// Per-vertex normal, binormal and tangent kernels: one template over the output, position and texture-
// coordinate component types and the index kind, instantiated per combination so that no loop tests a
// format. The kernels trust their arguments; the front end in MeshUtils validates every view and index first.
namespace qvGraphics::MeshAttributeKernels
{
    struct Vec3
    {
        float x, y, z;
    };

    inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    inline Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

    // A zero vector stays zero.
    inline Vec3 normalized(const Vec3& v)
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
        static float get(const unsigned char* at, unsigned int i)
        {
            float value;
            std::memcpy(&value, at + 4 * i, 4);
            return value;
        }
    };

    struct HalfComponents
    {
        static float get(const unsigned char* at, unsigned int i)
        {
            uint16_t value;
            std::memcpy(&value, at + 2 * i, 2);
            return qvMaths::FloatEncoder::halfToFloat(value);
        }
    };

    // Texture coordinates of kernels that read none.
    struct NoComponents
    {
        static float get(const unsigned char*, unsigned int) { return 0.0f; }
    };

    template <class Components>
    Vec3 readVec3(const unsigned char* at)
    {
        return {Components::get(at, 0), Components::get(at, 1), Components::get(at, 2)};
    }

    template <class Components>
    Uv readUv(const unsigned char* at)
    {
        return {Components::get(at, 0), Components::get(at, 1)};
    }

    // Three 32-bit floats; bytes after them are never touched.
    struct FloatOutput
    {
        static Vec3 read(const unsigned char* at) { return readVec3<FloatComponents>(at); }
        static void write(unsigned char* at, const Vec3& v) { std::memcpy(at, &v, 12); }
        static void clear(unsigned char* at) { write(at, Vec3{0.0f, 0.0f, 0.0f}); }
        static void add(unsigned char* at, const Vec3& v)
        {
            const Vec3 sum = read(at);
            write(at, Vec3{sum.x + v.x, sum.y + v.y, sum.z + v.z});
        }
        static void writeTouched(unsigned char* at, const Vec3& v) { write(at, v); }
    };

    // Four half floats; the sums are kept in half precision, and every vertex a triangle reaches gets w = 1.
    struct HalfOutput
    {
        static constexpr uint16_t HALF_ONE = 0x3C00;

        static Vec3 read(const unsigned char* at) { return readVec3<HalfComponents>(at); }
        static void write(unsigned char* at, const Vec3& v)
        {
            const uint16_t halves[3] = {qvMaths::FloatEncoder::floatToHalf(v.x), qvMaths::FloatEncoder::floatToHalf(v.y),
                                        qvMaths::FloatEncoder::floatToHalf(v.z)};
            std::memcpy(at, halves, 6);
        }
        static void clear(unsigned char* at) { std::memset(at, 0, 6); }
        static void add(unsigned char* at, const Vec3& v)
        {
            const Vec3 sum = read(at);
            writeTouched(at, Vec3{sum.x + v.x, sum.y + v.y, sum.z + v.z});
        }
        static void writeTouched(unsigned char* at, const Vec3& v)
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
        static bool compute(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Uv&, const Uv&, const Uv&, Vec3& out)
        {
            const Vec3 u = p2 - p0;
            const Vec3 v = p1 - p0;
            out = normalized({u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
            return true;
        }
    };

    // Texture-coordinate edges this close to parallel give no usable direction (and would divide by zero).
    constexpr float MIN_UV_DETERMINANT = 1e-12f;

    struct BinormalVector
    {
        static bool compute(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Uv& t0, const Uv& t1, const Uv& t2,
                            Vec3& out)
        {
            const Vec3 e1 = p1 - p0, e2 = p2 - p0;
            const float du1 = t1.u - t0.u, dv1 = t1.v - t0.v, du2 = t2.u - t0.u, dv2 = t2.v - t0.v;
            const float determinant = du1 * dv2 - du2 * dv1;
            if (!(std::fabs(determinant) > MIN_UV_DETERMINANT))
                return false;
            out = normalized((e2 * du1 - e1 * du2) * (1.0f / determinant));
            return true;
        }
    };

    struct TangentVector
    {
        static bool compute(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Uv& t0, const Uv& t1, const Uv& t2,
                            Vec3& out)
        {
            const Vec3 e1 = p1 - p0, e2 = p2 - p0;
            const float du1 = t1.u - t0.u, dv1 = t1.v - t0.v, du2 = t2.u - t0.u, dv2 = t2.v - t0.v;
            const float determinant = du1 * dv2 - du2 * dv1;
            if (!(std::fabs(determinant) > MIN_UV_DETERMINANT))
                return false;
            out = normalized((e1 * dv2 - e2 * dv1) * (1.0f / determinant));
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

    template <class Attribute, class Output, class Position, class TexCoord>
    bool triangleVector(const Streams& s, uint32_t a, uint32_t b, uint32_t c, Vec3& out)
    {
        const size_t ps = s.positionStride, ts = s.texCoordStride;
        return Attribute::compute(readVec3<Position>(s.positions + a * ps), readVec3<Position>(s.positions + b * ps),
                                  readVec3<Position>(s.positions + c * ps), readUv<TexCoord>(s.texCoords + a * ts),
                                  readUv<TexCoord>(s.texCoords + b * ts), readUv<TexCoord>(s.texCoords + c * ts), out);
    }

    // Indexed: every triangle adds its signed unit vector to its three vertices, which are then averaged and
    // normalised; a vertex no usable triangle reaches keeps (0, 0, 0). Not indexed: each triangle of three
    // consecutive vertices writes its vector to them (flat). A trailing incomplete triangle is ignored.
    template <class Attribute, class Output, class Position, class TexCoord, class Index>
    void generate(const Streams& s)
    {
        const size_t os = s.outputStride;
        if constexpr (std::is_same_v<Index, NoIndices>)
        {
            for (uint32_t k = 0; k + 3 <= s.vertexCount; k += 3)
            {
                Vec3 v{0.0f, 0.0f, 0.0f};
                if (triangleVector<Attribute, Output, Position, TexCoord>(s, k, k + 1, k + 2, v))
                    v = v * s.sign;
                else
                    v = Vec3{0.0f, 0.0f, 0.0f};
                for (uint32_t corner = 0; corner < 3; ++corner)
                    Output::writeTouched(s.output + (k + corner) * os, v);
            }
        }
        else
        {
            for (uint32_t n = 0; n < s.vertexCount; ++n)
                Output::clear(s.output + n * os);
            std::unique_ptr<uint32_t[]> uses(new uint32_t[s.vertexCount]());
            const Index* indices = static_cast<const Index*>(s.indices);
            for (uint32_t t = 0; t + 3 <= s.indexCount; t += 3)
            {
                const uint32_t corners[3] = {indices[t], indices[t + 1], indices[t + 2]};
                Vec3 v;
                if (!triangleVector<Attribute, Output, Position, TexCoord>(s, corners[0], corners[1], corners[2], v))
                    continue;
                v = v * s.sign;
                for (uint32_t corner : corners)
                {
                    ++uses[corner];
                    Output::add(s.output + corner * os, v);
                }
            }
            for (uint32_t n = 0; n < s.vertexCount; ++n)
            {
                if (uses[n] == 0)
                    continue;
                unsigned char* at = s.output + n * os;
                Output::write(at, normalized(Output::read(at) * (1.0f / float(uses[n]))));
            }
        }
    }
}
