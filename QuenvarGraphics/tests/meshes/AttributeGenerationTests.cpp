/*
 * Checks the derivation of per-vertex normals, tangents and binormals from triangles, first
 * against known values and then bit for bit against a simple reference. In most of the earlier
 * tests makeMesh encodes floats into byte streams, MeshUtils computes from the resulting info, and
 * decodeOutput turns the output back into floats for expectVectors. The refusal tests look at the
 * captured log and at what the call left in the output. The last two tests feed large meshes
 * through expectSameBits, which runs the same input through the public function and through a
 * one-triangle-at-a-time loop. The choice between four and eight lanes is a setting shared between
 * calls, so those two tests save it first and put it back at the end.
 */
#include <QuenvarGraphics/meshes/MeshAttributeKernels.h>
#include <QuenvarGraphics/meshes/MeshUtils.h>
#include <QuenvarMaths/FloatEncoder.h>
#include <QuenvarMaths/Matrix.h>

#include "MeshFixtures.h"

#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace qvGraphics;
using qvGraphicsTests::viewOf;

namespace
{
    using Vec3 = std::array<float, 3>;

    // Vertex components written in a format: floats, or halves for R16G16B16A16_FLOAT, `width` per vertex.
    std::vector<unsigned char> encode(const std::vector<float>& values, unsigned int components, FORMAT format)
    {
        const bool half = format == R16G16B16A16_FLOAT;
        // Four-component formats store more than the caller supplies. A position in halves takes 4
        // * 2 = 8 bytes although only x, y and z are given, and the zero fill of the buffer
        // supplies the rest.
        const unsigned int width = half ? 4 : format == R32G32B32A32_FLOAT ? 4 : components;
        const size_t count = values.size() / components;
        std::vector<unsigned char> out(count * width * (half ? 2 : 4), 0);
        for (size_t v = 0; v < count; ++v)
            for (unsigned int c = 0; c < components; ++c)
            {
                const float value = values[v * components + c];
                if (half)
                {
                    // Halves and floats are copied with memcpy because the target is a plain byte
                    // array, which cannot be written through a pointer of another type without
                    // breaking the aliasing rules.
                    const uint16_t h = qvMaths::FloatEncoder::floatToHalf(value);
                    std::memcpy(&out[(v * width + c) * 2], &h, 2);
                }
                else
                    std::memcpy(&out[(v * width + c) * 4], &value, 4);
            }
        return out;
    }


    // x, y, z of every output value, and w for half outputs.
    std::vector<float> decodeOutput(const AttributeGenerationOutput& output, unsigned int components)
    {
        const bool half = output._format == R16G16B16A16_FLOAT;
        // A stride of zero means tightly packed: 8 bytes for four halves, 12 bytes for three
        // floats. A float output with a fourth component must therefore carry an explicit stride
        // of 16, or the values would be read from the wrong places.
        const unsigned int stride = output._stride != 0 ? output._stride : half ? 8 : 12;
        const qvMemory::Buffer& buffer = output._buffer;
        std::vector<float> values;
        // The number of values is not passed in but follows from the buffer size. A value is read
        // only if it fits whole, so 64 bytes at stride 16 give four values, and an offset at the
        // end of the buffer gives an empty result.
        for (size_t at = output._offset; at + (half ? 8 : 12) <= buffer.getSize(); at += stride)
            for (unsigned int c = 0; c < components; ++c)
            {
                if (half)
                {
                    uint16_t h;
                    std::memcpy(&h, buffer.getData() + at + 2 * c, 2);
                    values.push_back(qvMaths::FloatEncoder::halfToFloat(h));
                }
                else
                {
                    float f;
                    std::memcpy(&f, buffer.getData() + at + 4 * c, 4);
                    values.push_back(f);
                }
            }
        return values;
    }

    // The buffer starts as zeros, so a test can tell a refused call, which leaves them in place,
    // from one that wrote something. The stride is stored as passed, so zero reaches the function
    // under test as zero and only the size calculation here resolves it: 3 float vertices take 36
    // bytes, 4 vertices at stride 16 take 64.
    AttributeGenerationOutput outputOf(FORMAT format, size_t vertices, unsigned int stride = 0)
    {
        AttributeGenerationOutput output;
        output._format = format;
        output._stride = stride;
        const size_t size = vertices * (stride != 0 ? stride : format == R16G16B16A16_FLOAT ? 8 : 12);
        output._buffer = qvMemory::Buffer(size);
        std::memset(output._buffer.getData(), 0, size);
        return output;
    }

    // Keeps the bytes alive next to the info whose views refer to them. Copying a mesh copies the
    // vectors but not what the views point at, so a copy that is to stand alone needs its views
    // set again.
    struct GenerationMesh
    {
        std::vector<unsigned char> positions;
        std::vector<unsigned char> texCoords;
        std::vector<unsigned char> indices;
        AttributeGenerationInfo info;
    };

    // An empty index list leaves the index view empty, and triangles are then taken from
    // consecutive vertices. Strides and offsets stay at their defaults, so the functions have to
    // derive them from the formats unless a test sets them afterwards.
    GenerationMesh makeMesh(const std::vector<float>& positions, const std::vector<float>& texCoords,
                  const std::vector<uint32_t>& indices, FORMAT positionFormat = R32G32B32_FLOAT,
                  FORMAT texCoordFormat = R32G32_FLOAT, INDEX_FORMAT indexFormat = UINT32)
    {
        GenerationMesh mesh;
        mesh.positions = encode(positions, 3, positionFormat);
        mesh.texCoords = encode(texCoords, 2, texCoordFormat);
        for (uint32_t index : indices)
        {
            const unsigned int width = indexFormat == UINT16 ? 2 : 4;
            // Indices are written low byte first: 258 becomes 2, 1 for UINT16 and 2, 1, 0, 0 for
            // UINT32. For UINT16 the upper half is dropped, so values must stay below 65536.
            for (unsigned int b = 0; b < width; ++b)
                mesh.indices.push_back(static_cast<unsigned char>(index >> (8 * b)));
        }
        // The views are taken only once the vectors have their final size, since a later push_back
        // could move the storage. Moving the mesh out on return keeps the same storage, so they
        // stay valid in the caller.
        mesh.info._positionData = viewOf(mesh.positions);
        mesh.info._texCoordData = viewOf(mesh.texCoords);
        mesh.info._indexData = viewOf(mesh.indices);
        mesh.info._positionAttribute._format = positionFormat;
        mesh.info._texCoordAttribute._format = texCoordFormat;
        mesh.info._indexFormat = indexFormat;
        return mesh;
    }

    void expectVectors(const std::vector<float>& actual, const std::vector<Vec3>& expected, float tolerance,
                       const std::string& what)
    {
        // A wrong size ends this helper before the loop could index past the end of `actual`. It
        // does not end the calling test, which goes on with its next check.
        ASSERT_EQ(actual.size(), expected.size() * 3) << what;
        for (size_t v = 0; v < expected.size(); ++v)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(actual[v * 3 + c], expected[v][c], tolerance) << what << " vertex " << v << " component " << c;
    }

    // Corners (0,0,0), (1,0,0) and (0,1,0): the edges from the first corner are +x and +y, and
    // their cross product is +z.
    const std::vector<float> RIGHT_TRIANGLE = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // u grows along x and v along y, so with the triangle above the tangent lies along x and the
    // binormal along y.
    const std::vector<float> RIGHT_TRIANGLE_UV = {0, 0, 1, 0, 0, 1};
}

TEST(AttributeGeneration, OneTriangleNormalFollowsTheWinding)
{
    for (bool ccw : {true, false})
    {
        GenerationMesh mesh = makeMesh(RIGHT_TRIANGLE, RIGHT_TRIANGLE_UV, {});
        mesh.info._frontCcw = ccw;
        const AttributeGenerationOutput normals = MeshUtils::computeNormals(mesh.info);
        // The cross product of the two edges is +z, and a counter-clockwise front gives its
        // opposite. Zero tolerance works because the unit edges make the arithmetic exact.
        const float z = ccw ? -1.0f : 1.0f;
        expectVectors(decodeOutput(normals, 3), {{0, 0, z}, {0, 0, z}, {0, 0, z}}, 0.0f, ccw ? "ccw" : "cw");
    }
}

// Seen through the cameras' view and projection, a triangle whose screen winding the raster state takes for
// the front must get a normal facing the eye, whichever way the camera looks and the triangle winds.
TEST(AttributeGeneration, NormalsFaceTheEyeThatSeesTheFront)
{
    using qvMaths::Matrix;
    using qvMaths::Vector;
    // The eyes sit slightly off the axes, which keeps the views from being perfectly symmetric.
    // Each up vector is perpendicular to its direction, since a parallel one would leave the view
    // matrix without a defined side axis.
    const struct
    {
        const char* what;
        Vector eye, direction, up;
    } cameras[] = {
        {"from -z along +z", {0.2f, 0.3f, -4.0f}, {0, 0, 1}, {0, 1, 0}},
        {"from +z along -z", {0.2f, 0.3f, 4.0f}, {0, 0, -1}, {0, 1, 0}},
        {"from +x along -x, z up", {4.0f, 0.3f, 0.2f}, {-1, 0, 0}, {0, 0, 1}},
        {"from below", {0.2f, -4.0f, 0.3f}, {0, 1, 0}, {1, 0, 0}},
    };
    // The three coordinate planes, each with both windings: the second triangle is the first with
    // its last two corners swapped, and the other planes follow the same pattern.
    const std::vector<float> triangles[] = {
        RIGHT_TRIANGLE,
        {0, 0, 0, 0, 1, 0, 1, 0, 0},
        {0, 0, 0, 0, 0, 1, 1, 0, 0},
        {0, 0, 0, 1, 0, 0, 0, 0, 1},
        {0, 0, 0, 0, 1, 0, 0, 0, 1},
        {0, 0, 0, 0, 0, 1, 0, 1, 0},
    };
    Matrix projection;
    projection.setToPerspectiveMatrix(1.0f, 1.0f, 0.1f, 100.0f);
    // Counts the pairs that were really checked. Without the final lower bound the test would pass
    // even if every triangle were skipped as edge on; 4 cameras and 6 triangles give 24 pairs, of
    // which at least half must count.
    int seen = 0;
    for (const auto& camera : cameras)
        for (const std::vector<float>& corners : triangles)
        {
            Matrix view;
            view.setToViewMatrixDirection(camera.eye, camera.direction, camera.up);
            // Normalised device coordinates, +y up as the target shows them.
            float screen[3][2];
            for (int c = 0; c < 3; ++c)
            {
                const Vector clip = projection * (view * Vector(corners[c * 3], corners[c * 3 + 1], corners[c * 3 + 2]));
                screen[c][0] = clip.x / clip.w;
                screen[c][1] = clip.y / clip.w;
            }
            // Twice the signed area on screen, positive for counter-clockwise with y up. Corners
            // (0,0), (1,0), (0,1) give 1 * 1 - 0 * 0 = 1, and swapping the last two gives -1.
            const float area = (screen[1][0] - screen[0][0]) * (screen[2][1] - screen[0][1]) -
                               (screen[2][0] - screen[0][0]) * (screen[1][1] - screen[0][1]);
            if (std::fabs(area) < 1e-4f)
                continue; // seen edge on
            ++seen;
            GenerationMesh mesh = makeMesh(corners, RIGHT_TRIANGLE_UV, {});
            // The front is declared to be whatever winding this camera sees, so the triangle
            // always counts as front facing and its normal has to point to the eye's side.
            mesh.info._frontCcw = area > 0.0f;
            const std::vector<float> normal = decodeOutput(MeshUtils::computeNormals(mesh.info), 3);
            ASSERT_EQ(normal.size(), 9u);
            // Any corner would do: the corners lie in one plane, so the vectors from them to the
            // eye have the same component along the normal.
            const Vector toEye = camera.eye - Vector(corners[0], corners[1], corners[2]);
            EXPECT_GT(Vector::dotVec3(Vector(normal[0], normal[1], normal[2]), toEye), 0.0f)
                << camera.what << ", triangle " << corners[3] << corners[4] << corners[5] << " "
                << corners[6] << corners[7] << corners[8] << (area > 0.0f ? " (ccw on screen)" : " (cw on screen)");
        }
    EXPECT_GE(seen, 12);
}

TEST(AttributeGeneration, SharedVerticesGetTheMeanOfTheirFaceNormals)
{
    // The triangles share the edge between vertices 1 and 2. The second, (1,0,0), (1,1,1),
    // (0,1,0), has edges (0,1,1) and (-1,1,0) with cross product (-1,-1,1), which the
    // counter-clockwise sign turns into the direction (1,1,-1).
    GenerationMesh mesh = makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1}, {0, 0, 1, 0, 0, 1, 1, 1}, {0, 1, 2, 1, 3, 2});
    const AttributeGenerationOutput normals = MeshUtils::computeNormals(mesh.info);
    const float r = 1.0f / std::sqrt(3.0f);
    const Vec3 a = {0, 0, -1}, b = {r, r, -r};
    // Face normals are made unit length before they are summed, so a large triangle weighs no more
    // than a small one. The sum is about (0.577, 0.577, -1.577), or (0.325, 0.325, -0.888) once
    // normalised; weighting by area would give (0.408, 0.408, -0.816) and fail.
    Vec3 mean = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    const float length = std::sqrt(mean[0] * mean[0] + mean[1] * mean[1] + mean[2] * mean[2]);
    for (float& c : mean)
        c /= length;
    expectVectors(decodeOutput(normals, 3), {a, mean, mean, b}, 1e-6f, "mean");
}

TEST(AttributeGeneration, RightTriangleTangentsAndBinormals)
{
    // Changing the front winding reverses both vectors. Mirroring u, as in the last case, reverses
    // only the tangent, because v still grows along y.
    const struct
    {
        std::vector<float> uv;
        bool ccw;
        Vec3 tangent;
        Vec3 binormal;
    } cases[] = {
        {RIGHT_TRIANGLE_UV, true, {1, 0, 0}, {0, 1, 0}},
        {RIGHT_TRIANGLE_UV, false, {-1, 0, 0}, {0, -1, 0}},
        {{0, 0, -1, 0, 0, 1}, true, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases)
        for (bool indexed : {true, false})
        {
            // Indices 0, 1, 2 describe the same triangle as no indices at all, so both ways
            // through the code must give the same vectors.
            GenerationMesh mesh = makeMesh(RIGHT_TRIANGLE, c.uv, indexed ? std::vector<uint32_t>{0, 1, 2} : std::vector<uint32_t>{});
            mesh.info._frontCcw = c.ccw;
            const std::string what = std::string(c.ccw ? "ccw" : "cw") + (indexed ? " indexed" : "");
            expectVectors(decodeOutput(MeshUtils::computeTangents(mesh.info), 3), {c.tangent, c.tangent, c.tangent},
                          1e-6f, what + " tangent");
            expectVectors(decodeOutput(MeshUtils::computeBinormals(mesh.info), 3), {c.binormal, c.binormal, c.binormal},
                          1e-6f, what + " binormal");
        }
}

TEST(AttributeGeneration, UvMappedQuadMatchesAnalyticValuesInEveryKind)
{
    // A 2 x 1 quad in the xz plane, u along x and v along z: N = +y, T = +x, B = +z.
    const std::vector<float> corners = {0, 0, 0, 2, 0, 0, 2, 0, 1, 0, 0, 1};
    const std::vector<float> cornerUvs = {0, 0, 1, 0, 1, 1, 0, 1};
    const std::vector<uint32_t> triangles = {0, 1, 2, 0, 2, 3};
    // The unindexed form of the quad repeats its corners in index order, giving six vertices where
    // the indexed form has four. The expected vectors are the same for both, as the quad is flat.
    std::vector<float> flatPositions, flatUvs;
    for (uint32_t i : triangles)
    {
        flatPositions.insert(flatPositions.end(), corners.begin() + 3 * i, corners.begin() + 3 * i + 3);
        flatUvs.insert(flatUvs.end(), cornerUvs.begin() + 2 * i, cornerUvs.begin() + 2 * i + 2);
    }

    const FORMAT outputs[] = {R32G32B32_FLOAT, R16G16B16A16_FLOAT};
    const FORMAT positionFormats[] = {R32G32B32_FLOAT, R32G32B32A32_FLOAT, R16G16B16A16_FLOAT};
    const FORMAT texCoordFormats[] = {R32G32_FLOAT, R16G16B16A16_FLOAT};
    // Zero stands for no index buffer, the others for the index width in bits. With two output,
    // three position and two texture coordinate formats this makes 36 combinations.
    const int indexKinds[] = {0, 16, 32};
    for (FORMAT outputFormat : outputs)
        for (FORMAT positionFormat : positionFormats)
            for (FORMAT texCoordFormat : texCoordFormats)
                for (int indexKind : indexKinds)
                {
                    const bool indexed = indexKind != 0;
                    GenerationMesh mesh = makeMesh(indexed ? corners : flatPositions, indexed ? cornerUvs : flatUvs,
                                         indexed ? triangles : std::vector<uint32_t>{}, positionFormat, texCoordFormat,
                                         indexKind == 16 ? UINT16 : UINT32);
                    const size_t vertices = indexed ? 4 : 6;
                    const std::string what = "output " + std::to_string(outputFormat) + " positions " +
                                             std::to_string(positionFormat) + " uv " + std::to_string(texCoordFormat) +
                                             " indices " + std::to_string(indexKind);
                    // Just below 1 neighbouring halves lie about 0.0005 apart, so 1e-3 allows
                    // roughly two steps of rounding. Float outputs get no such allowance.
                    const float tolerance = outputFormat == R16G16B16A16_FLOAT ? 1e-3f : 1e-6f;
                    const struct
                    {
                        // The pointer type picks the overload that writes into a caller's output,
                        // since the MeshUtils functions also have a form that returns one.
                        void (*compute)(const AttributeGenerationInfo&, AttributeGenerationOutput&);
                        Vec3 expected;
                    } attributes[] = {{&MeshUtils::computeNormals, {0, 1, 0}},
                                      {&MeshUtils::computeTangents, {1, 0, 0}},
                                      {&MeshUtils::computeBinormals, {0, 0, 1}}};
                    for (const auto& attribute : attributes)
                    {
                        AttributeGenerationOutput output = outputOf(outputFormat, vertices);
                        attribute.compute(mesh.info, output);
                        expectVectors(decodeOutput(output, 3), std::vector<Vec3>(vertices, attribute.expected), tolerance,
                                      what);
                        if (outputFormat == R16G16B16A16_FLOAT)
                            for (size_t v = 0; v < vertices; ++v)
                            {
                                // The fourth half of a vertex starts 6 bytes into its 8. It is
                                // compared as raw bits, and 0x3C00 is 1.0 as a half; the zeros
                                // that outputOf put there would fail.
                                uint16_t w;
                                std::memcpy(&w, output._buffer.getData() + v * 8 + 6, 2);
                                EXPECT_EQ(w, 0x3C00) << what;
                            }
                    }
                }
}

TEST(AttributeGeneration, InterleavedPositionsAndTexCoordsDeriveTheirSharedStride)
{
    // Position (12 bytes) then uv (8 bytes) per vertex, in one buffer: both strides are 20.
    std::vector<float> interleaved = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    std::vector<unsigned char> bytes(interleaved.size() * 4);
    std::memcpy(bytes.data(), interleaved.data(), bytes.size());
    // Both views cover the same bytes from the start, and neither a stride nor an offset is given.
    // The triangle is the right triangle with matching texture coordinates, so the expected
    // tangent is +x.
    AttributeGenerationInfo info;
    info._positionData = viewOf(bytes);
    info._texCoordData = viewOf(bytes);
    info._positionAttribute._format = R32G32B32_FLOAT;
    info._texCoordAttribute._format = R32G32_FLOAT;
    AttributeGenerationOutput output = outputOf(R32G32B32_FLOAT, 3);
    MeshUtils::computeTangents(info, output);
    expectVectors(decodeOutput(output, 3), {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, 1e-6f, "tangent");

    // The returning form sizes its buffer by the position stride alone.
    info._positionStride = 24;
    EXPECT_EQ(MeshUtils::computeNormals(info)._buffer.getSize(), (bytes.size() / 24) * 12);
}

TEST(AttributeGeneration, FloatOutputsKeepTheirFourthComponentAndUntouchedVerticesStayZero)
{
    // Vertex 3 is used by no triangle; a fourth float after each value must survive.
    GenerationMesh mesh = makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5}, {0, 0, 1, 0, 0, 1, 0, 0}, {0, 1, 2});
    // Stride 16 leaves 4 bytes after each 12-byte value, and 4 vertices take 64 bytes.
    AttributeGenerationOutput output = outputOf(R32G32B32_FLOAT, 4, 16);
    for (size_t v = 0; v < 4; ++v)
    {
        // The marker differs from the zero the buffer starts with, so clearing the fourth
        // component would be noticed as well as overwriting it.
        const float sentinel = 7.0f;
        std::memcpy(output._buffer.getData() + v * 16 + 12, &sentinel, 4);
    }
    MeshUtils::computeNormals(mesh.info, output);
    // Vertex 3 has an empty sum of length zero. Normalising it must give zero, not the NaN that
    // dividing by that length would produce.
    expectVectors(decodeOutput(output, 3), {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 0}}, 0.0f, "normals");
    for (size_t v = 0; v < 4; ++v)
    {
        float fourth;
        std::memcpy(&fourth, output._buffer.getData() + v * 16 + 12, 4);
        EXPECT_EQ(fourth, 7.0f);
    }
}

// The first triangle has real positions but texture coordinates (0,0), (1,1), (2,2), whose edges
// have the determinant 1 * 2 - 2 * 1 = 0. The second has three equal positions but usable texture
// coordinates. The eight indices hold two whole triangles with two left over.
TEST(AttributeGeneration, DegenerateInputsGiveFiniteResults)
{
    // Parallel texture-coordinate edges give no tangent; coinciding positions give a zero normal.
    GenerationMesh mesh = makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 1, 2, 2, 0, 0, 1, 0, 0, 1},
                         {0, 1, 2, 3, 4, 5, 0, 1});
    for (FORMAT format : {R32G32B32_FLOAT, R16G16B16A16_FLOAT})
    {
        AttributeGenerationOutput tangents = outputOf(format, 6);
        MeshUtils::computeTangents(mesh.info, tangents);
        AttributeGenerationOutput normals = outputOf(format, 6);
        MeshUtils::computeNormals(mesh.info, normals);
        for (const AttributeGenerationOutput* output : {&tangents, &normals})
            for (float value : decodeOutput(*output, 3))
                EXPECT_TRUE(std::isfinite(value));
        // The incomplete last triangle (indices 0, 1) is ignored; vertices 0 to 2 have only a degenerate tangent.
        expectVectors(decodeOutput(tangents, 3), std::vector<Vec3>(6, {0, 0, 0}), 0.0f, "tangents");
        // The first triangle keeps its normal because normals do not depend on texture
        // coordinates. Vertices 3 to 5 belong only to the collapsed triangle and stay zero.
        expectVectors(decodeOutput(normals, 3), {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                      0.0f, "normals");
    }
}

TEST(AttributeGeneration, RefusedRequestsLogTheirMessage)
{
    GenerationMesh mesh = makeMesh(RIGHT_TRIANGLE, RIGHT_TRIANGLE_UV, {});
    {
        // Each block has a capture of its own, so a message logged by one block cannot satisfy the
        // check of another.
        qvTestSupport::GraphicsLogCapture log;
        GenerationMesh shifted = mesh;
        shifted.info._positionData = viewOf(shifted.positions);
        // Three positions of 12 bytes fill 36 bytes, so an offset of 36 is the first one with
        // nothing left to read. This pins the boundary: an offset equal to the size is already
        // refused.
        shifted.info._positionAttribute._offset = 36;
        const AttributeGenerationOutput output = MeshUtils::computeNormals(shifted.info);
        // The returning form has no error code. A caller recognises a refusal by the empty buffer,
        // as the format still holds an ordinary value.
        EXPECT_TRUE(output._buffer.empty());
        EXPECT_EQ(output._stride, 0u);
        EXPECT_EQ(output._format, R32G32B32_FLOAT);
        EXPECT_TRUE(log.contains("Requesting to compute attribute data from position buffer of size 36 while the "
                                 "specified offset is 36 which would go past allocated memory. Aborting.",
                                 "MeshUtils"));
    }
    {
        qvTestSupport::GraphicsLogCapture log;
        GenerationMesh noUv = mesh;
        noUv.info._positionData = viewOf(noUv.positions);
        // Binormals depend on texture coordinates, so an empty stream is refused although the
        // positions are complete. Offset zero is already at the end of an empty buffer, hence the
        // same message as for a large offset.
        noUv.info._texCoordData = qvMemory::BufferView<unsigned char>();
        EXPECT_TRUE(MeshUtils::computeBinormals(noUv.info)._buffer.empty());
        EXPECT_TRUE(log.contains("Requesting to compute attribute data from texture coords buffer of size 0 while the "
                                 "specified offset is 0 which would go past allocated memory. Aborting.",
                                 "MeshUtils"));
    }
    {
        // An offset inside the buffer that leaves no room for the last vertex.
        qvTestSupport::GraphicsLogCapture log;
        GenerationMesh shifted = mesh;
        shifted.info._positionData = viewOf(shifted.positions);
        // Three vertices at stride 12 need 36 bytes, which the buffer has, but starting at byte 4
        // the last one would run from byte 28 to byte 40.
        shifted.info._positionAttribute._offset = 4;
        shifted.info._positionStride = 12;
        AttributeGenerationOutput output = outputOf(R32G32B32_FLOAT, 3);
        MeshUtils::computeNormals(shifted.info, output);
        EXPECT_TRUE(log.contains("Requesting to compute attribute data from position buffer of size 36 while the "
                                 "specified stride is 12, for 3 vertices (36 bytes). This would go past allocated "
                                 "memory. Aborting.",
                                 "MeshUtils"));
    }
    {
        qvTestSupport::GraphicsLogCapture log;
        // Room for two values of 12 bytes while the mesh has three vertices, so the size of the
        // output is checked as well as that of the inputs.
        AttributeGenerationOutput small = outputOf(R32G32B32_FLOAT, 2);
        MeshUtils::computeNormals(mesh.info, small);
        EXPECT_TRUE(log.contains("Requesting to compute attribute data into a buffer of size 24 while the specified "
                                 "stride is 12, for 3 vertices (36 bytes). This would go past allocated memory. Aborting.",
                                 "MeshUtils"));
        // The same output now starts at its very end, and the offset is reported instead of the
        // stride. The log still holds the message from the previous call, which is why the last
        // message is compared here.
        small._offset = 24;
        MeshUtils::computeNormals(mesh.info, small);
        EXPECT_EQ(log.lastMessage(), "Requesting to compute attribute data into a buffer of size 24 while the specified "
                                     "offset is 24 which would go past allocated memory. Aborting.");
        for (float value : decodeOutput(small, 3))
            EXPECT_EQ(value, 0.0f);
    }
    {
        qvTestSupport::GraphicsLogCapture log;
        // Three vertices allow the indices 0 to 2, so 3 is the smallest one out of range.
        GenerationMesh outOfRange = makeMesh(RIGHT_TRIANGLE, RIGHT_TRIANGLE_UV, {0, 1, 3});
        AttributeGenerationOutput output = outputOf(R32G32B32_FLOAT, 3);
        MeshUtils::computeTangents(outOfRange.info, output);
        EXPECT_TRUE(log.contains("Requesting to compute attribute data with an index buffer that refers to vertex 3 "
                                 "while there are only 3 vertices. Aborting.",
                                 "MeshUtils"));
        // The output must be untouched, so the index has to be rejected before anything is
        // written, including the vertices 0 and 1 that the same triangle refers to.
        for (float value : decodeOutput(output, 3))
            EXPECT_EQ(value, 0.0f);
    }
}

TEST(AttributeGeneration, UnknownFormatsAreLoggedAndReadAsFloats)
{
    GenerationMesh mesh = makeMesh(RIGHT_TRIANGLE, RIGHT_TRIANGLE_UV, {});
    mesh.info._positionAttribute._format = R8G8B8A8_UNORM;
    // The bytes are still three floats per vertex, which the format no longer says, so the stride
    // is given explicitly.
    mesh.info._positionStride = 12;
    mesh.info._texCoordAttribute._format = R8G8_UNORM;
    qvTestSupport::GraphicsLogCapture log;
    // A single call for normals has to log both messages: the texture coordinate format is checked
    // even for an attribute that does not depend on it.
    const AttributeGenerationOutput normals = MeshUtils::computeNormals(mesh.info);
    EXPECT_TRUE(log.contains("Computing an attribute for an unknown position format (R8G8B8A8_UNORM), results may be "
                             "incorrect.",
                             "MeshUtils"));
    EXPECT_TRUE(log.contains("Computing an attribute for an unknown texture coordinate format (R8G8_UNORM), results "
                             "may be incorrect.",
                             "MeshUtils"));
    expectVectors(decodeOutput(normals, 3), {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}, 0.0f, "normals");
}

namespace
{
    namespace kernels = qvGraphics::MeshAttributeKernels;

    // The one-triangle-at-a-time sums and the one-vertex-at-a-time normalisation, into a copy of `output`.
    template <class Attribute, class Index>
    std::vector<unsigned char> oneByOne(kernels::Streams s, std::vector<unsigned char> output, uint32_t offset)
    {
        // `output` was passed by value, so the caller's bytes stay as they are. The stream still
        // points at them and has to be turned to the copy before the first write.
        s.output = output.data() + offset;
        using TexCoord = std::conditional_t<Attribute::READS_TEX_COORDS, kernels::FloatComponents, kernels::NoComponents>;
        // Sums are added to what the output holds, and expectSameBits fills it with NaN patterns.
        // Without clearing first, these would spread into every sum.
        kernels::FloatOutput::clearAll(s.output, s.vertexCount, s.outputStride);
        kernels::accumulateOneByOne<Attribute, kernels::FloatOutput, kernels::FloatComponents, TexCoord, Index>(s, 0);
        // Normalising waits until the sums are complete. A vertex shared by several triangles
        // would otherwise have later ones added to a value already scaled to unit length, and the
        // result would depend on their order.
        for (uint32_t n = 0; n < s.vertexCount; ++n)
        {
            unsigned char* at = s.output + size_t(n) * s.outputStride;
            kernels::FloatOutput::write(at, kernels::normalized(kernels::FloatOutput::read(at)));
        }
        return output;
    }

    // The values must fit the index type, as the cast drops higher bits. The meshes here have 200
    // and 403 vertices, far below the limit of 16 bits.
    template <class Index>
    std::vector<unsigned char> indexBytes(const std::vector<uint32_t>& indices)
    {
        std::vector<unsigned char> bytes(indices.size() * sizeof(Index));
        for (size_t i = 0; i < indices.size(); ++i)
        {
            const Index index = static_cast<Index>(indices[i]);
            std::memcpy(&bytes[i * sizeof(Index)], &index, sizeof(Index));
        }
        return bytes;
    }

    // `Attribute` and `compute` must describe the same vector, since one selects the reference and
    // the other the function under test. `vertices` holds 20 bytes per vertex, 12 of position and
    // 8 of texture coordinate, whichever layout is asked for.
    template <class Attribute, class Index>
    void expectSameBits(void (*compute)(const AttributeGenerationInfo&, AttributeGenerationOutput&),
                        std::vector<unsigned char>& vertices, bool interleaved, const std::vector<uint32_t>& indices,
                        bool ccw, const std::string& what)
    {
        std::vector<unsigned char> indexData = indexBytes<Index>(indices);
        const uint32_t vertexCount = uint32_t(vertices.size() / 20);
        // Separate streams are exactly as long as their values, so that a read past the last one is caught.
        std::vector<unsigned char> positions(size_t(vertexCount) * 12), texCoords(size_t(vertexCount) * 8);
        for (uint32_t n = 0; n < vertexCount; ++n)
        {
            std::memcpy(&positions[n * 12], &vertices[n * 20], 12);
            std::memcpy(&texCoords[n * 8], &vertices[n * 20 + 12], 8);
        }
        AttributeGenerationInfo info;
        // In the interleaved layout both views cover the whole vertex buffer, so the function has
        // to find the texture coordinates inside it by itself.
        info._positionData = interleaved ? viewOf(vertices) : viewOf(positions);
        info._texCoordData = interleaved ? viewOf(vertices) : viewOf(texCoords);
        info._indexData = viewOf(indexData);
        info._indexFormat = sizeof(Index) == 2 ? UINT16 : UINT32;
        info._positionAttribute._format = R32G32B32_FLOAT;
        info._texCoordAttribute._format = R32G32_FLOAT;
        info._frontCcw = ccw;
        // Normals derive no shared stride, so the interleaved one is given.
        info._positionStride = interleaved ? 20 : 0;

        // Interleaved outputs leave a fourth float, a signalling NaN, that must keep its bits.
        const uint32_t stride = interleaved ? 16 : 12, offset = interleaved ? 4 : 0;
        // The interleaved case also shifts the output by 4 bytes. Vertex 0 then has its value in
        // bytes 4 to 15 and its spare float in bytes 16 to 19, and the bytes before the offset
        // must survive too.
        std::vector<unsigned char> bytes(offset + size_t(vertexCount) * stride);
        // Kept as an integer and copied as bytes, because floating-point operations may turn a
        // signalling NaN into a quiet one and so change the very bits being checked.
        const uint32_t signalling = 0x7FA00001u;
        // The places for results are filled as well, so a vertex that the function fails to clear
        // or write shows up as a difference.
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
            std::memcpy(&bytes[at], &signalling, 4);
        AttributeGenerationOutput output;
        output._useBufferView = true;
        output._bufferView = viewOf(bytes);
        output._offset = offset;
        output._stride = stride;

        kernels::Streams s{};
        s.positions = info._positionData.getData();
        // The reference gets its pointer 12 bytes into the vertex, past the position. The info
        // carries no such offset, so the function under test must arrive at the same place on its
        // own.
        s.texCoords = info._texCoordData.getData() + (interleaved ? 12 : 0);
        s.indices = indexData.data();
        // Zero has no special meaning for these streams, so the real strides are spelled out for
        // both layouts.
        s.positionStride = interleaved ? 20 : 12;
        s.texCoordStride = interleaved ? 20 : 8;
        s.outputStride = stride;
        s.vertexCount = vertexCount;
        s.indexCount = uint32_t(indices.size());
        s.sign = ccw ? 1.0f : -1.0f;
        // The reference has to run before `compute`, which writes into `bytes`. This way both
        // start from the same fill pattern.
        const std::vector<unsigned char> expected = oneByOne<Attribute, Index>(s, bytes, offset);

        compute(info, output);
        // Comparing bytes is stricter than comparing floats: a negative zero differs from a
        // positive one, and a NaN can match. The faster paths therefore have to perform the same
        // additions in the same order for each vertex.
        for (size_t at = 0; at < bytes.size(); ++at)
            if (bytes[at] != expected[at])
            {
                // Only the first difference is reported, since one wrong sum can affect thousands
                // of bytes.
                ADD_FAILURE() << what << ": first differing byte " << at << " (vertex " << (at - offset) / stride << ")";
                return;
            }
    }
}

namespace
{
    // Keeps each reference type paired with its public function in one place, so that the tests
    // vary only the mesh, the layout, the index width and the winding.
    template <class Index>
    void expectSameBitsOfEveryVector(std::vector<unsigned char>& vertices, bool interleaved,
                                     const std::vector<uint32_t>& indices, bool ccw, const std::string& what)
    {
        expectSameBits<kernels::NormalVector, Index>(&MeshUtils::computeNormals, vertices, interleaved, indices, ccw,
                                                     what + " normals");
        expectSameBits<kernels::TangentVector, Index>(&MeshUtils::computeTangents, vertices, interleaved, indices, ccw,
                                                      what + " tangents");
        expectSameBits<kernels::BinormalVector, Index>(&MeshUtils::computeBinormals, vertices, interleaved, indices,
                                                       ccw, what + " binormals");
    }
}

TEST(AttributeGeneration, FourAndEightTrianglesAtATimeGiveTheBitsOfOneAtATime)
{
    // Random triangles over few vertices: shared vertices, the last vertex often, repeated corners, coinciding
    // positions and texture coordinates (no direction), and index counts that leave an incomplete block of
    // eight, of four, and an incomplete triangle. With and without the eight-lane paths where the processor
    // has them (both are the four-lane ones elsewhere).
    std::mt19937 random(35);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    const uint32_t vertexCount = 200;
    std::vector<unsigned char> vertices(size_t(vertexCount) * 20);
    for (uint32_t n = 0; n < vertexCount; ++n)
    {
        float values[5];
        for (float& value : values)
            value = coordinate(random);
        // Vertices 9, 19, 29 and so on are full copies of the one before. A triangle using both
        // has an edge of length zero in position and in texture coordinate.
        if (n % 10 == 9)
            std::memcpy(values, &vertices[(n - 1) * 20], 20);
        std::memcpy(&vertices[n * 20], values, 20);
    }
    std::uniform_int_distribution<uint32_t> vertex(0, vertexCount - 1);
    // The setting outlasts the test, so the state found here is restored at the end for whatever
    // runs next. A failed comparison does not leave the test early, so the restoring call is still
    // reached.
    const bool eightLanes = kernels::eightLanesUsed();
    // 1001 triangles are 125 blocks of eight and one more, with two indices left over. 1007
    // triangles are 125 blocks and seven more, that is a block of four and three single ones, with
    // one index left over.
    for (int indexCount : {3 * 1001 + 2, 3 * 1007 + 1})
    {
        std::vector<uint32_t> indices;
        // Every 17th index is the last vertex, where a load wider than the value would leave the
        // stream. Others repeat the previous index: 29 repeats 28 inside triangle 9, while 87
        // repeats 86 across two triangles.
        for (int i = 0; i < indexCount; ++i)
            indices.push_back(i % 17 == 0 ? vertexCount - 1 : i % 29 == 0 && i > 0 ? indices.back() : vertex(random));
        for (bool eight : {true, false})
            for (bool interleaved : {false, true})
                for (bool ccw : {true, false})
                {
                    // Set inside the loop because it applies to the calls that follow. The lane
                    // count is also part of the label, so a failure names the path that caused it.
                    kernels::useEightLanes(eight);
                    const std::string what = std::to_string(indexCount) + (eight ? " eight" : " four") +
                                             (interleaved ? " interleaved" : " separate") + (ccw ? " ccw" : " cw");
                    expectSameBitsOfEveryVector<uint32_t>(vertices, interleaved, indices, ccw, what + " 32");
                    expectSameBitsOfEveryVector<uint16_t>(vertices, interleaved, indices, ccw, what + " 16");
                }
    }
    kernels::useEightLanes(eightLanes);
}

namespace
{
    // Vertices of 20 bytes (position, texture coordinate) on a jittered grid of `columns` + 1 by `rows` + 1;
    // every ninth repeats the one before (triangles without a direction).
    std::vector<unsigned char> gridVertices(uint32_t columns, uint32_t rows, std::mt19937& random)
    {
        // Shifts of up to 0.3 keep grid points one unit apart from meeting, yet make neighbouring
        // triangles differ in direction, so that sums at shared corners are rarely exact and the
        // order of additions matters.
        std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
        std::vector<unsigned char> vertices;
        for (uint32_t y = 0; y <= rows; ++y)
            for (uint32_t x = 0; x <= columns; ++x)
            {
                // Braced initialisers are evaluated from left to right, so the random numbers are
                // drawn in a fixed order.
                float values[5] = {float(x) + jitter(random), float(y) + jitter(random), jitter(random),
                                   float(x) * 0.1f + jitter(random) * 0.05f, float(y) * 0.1f + jitter(random) * 0.05f};
                // The size divided by 20 is the number of the vertex about to be added, so
                // vertices 8, 17, 26 and so on copy their predecessor. There is always one to
                // copy, as the first such number is 8.
                if (vertices.size() / 20 % 9 == 8)
                    std::memcpy(values, &vertices[vertices.size() - 20], 20);
                vertices.insert(vertices.end(), reinterpret_cast<unsigned char*>(values),
                                reinterpret_cast<unsigned char*>(values) + 20);
            }
        return vertices;
    }

    // The quads of the grid as two triangles each, `a b c` and then `second(a, b, c, d)`; quad `q` is passed
    // on to `spoil` to change its six corners.
    template <class Second, class Spoil>
    std::vector<uint32_t> gridTriangles(uint32_t columns, uint32_t rows, Second second, Spoil spoil)
    {
        std::vector<uint32_t> indices;
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < columns; ++x)
            {
                // A row has `columns` + 1 vertices. With 30 columns quad 0 has a = 0, b = 1, c =
                // 32 and d = 31, so a and b lie in one row, with d and c next to them in the
                // following one.
                const uint32_t a = y * (columns + 1) + x, b = a + 1, c = b + columns + 1, d = c - 1;
                const std::array<uint32_t, 3> other = second(a, b, c, d);
                std::array<uint32_t, 6> corners = {a, b, c, other[0], other[1], other[2]};
                // The quad's number comes from the indices stored so far, so it must be taken
                // before this quad's six are appended.
                spoil(uint32_t(indices.size() / 6), corners);
                indices.insert(indices.end(), corners.begin(), corners.end());
            }
        return indices;
    }

    struct MeshCase
    {
        const char* name;
        std::vector<uint32_t> indices;
    };

    std::vector<MeshCase> meshCases(uint32_t columns, uint32_t rows)
    {
        // The halves are a b c and a c d, sharing the corners a and c in the same positions of the
        // fan.
        const auto fan = [](uint32_t a, uint32_t, uint32_t c, uint32_t d) { return std::array<uint32_t, 3>{a, c, d}; };
        // The halves are a b c and c b d: the last two corners of the first come back as the first
        // two of the second, in reverse order.
        const auto strip = [](uint32_t, uint32_t b, uint32_t c, uint32_t d) {
            return std::array<uint32_t, 3>{c, b, d};
        };
        const auto keep = [](uint32_t, std::array<uint32_t, 6>&) {};
        // Second halves that start as a quad's (a, c) but end on a corner of the first half, first halves that
        // repeat a corner, second halves that repeat one, and second halves a, b, d (sharing two corners, not
        // as a quad's). Quad q takes spoilt[q % 11]: corner `to` (of the six) becomes the vertex of corner `from`.
        struct Spoilt
        {
            int to, from;
        };
        // With corners a b c a c d, {5, 0} makes the second half a c a, {5, 1} makes it a c b, {1,
        // 0} makes the first half a a c, and {4, 1} makes the second a b d. The entries with -1
        // leave whole quads in between. Eleven has no factor in common with the four quads of an
        // eight-triangle block, so a pattern moves through the places of a block.
        static constexpr Spoilt spoilt[11] = {{-1, 0}, {5, 0}, {-1, 0}, {5, 1},  {5, 2}, {-1, 0},
                                              {1, 0},  {2, 1}, {4, 5},  {-1, 0}, {4, 1}};
        // The lambda can use the table without capturing it because the table is static.
        const auto spoil = [](uint32_t quad, std::array<uint32_t, 6>& corners) {
            const Spoilt change = spoilt[quad % 11];
            // The marker -1 must be caught here, since converted to size_t it would index far
            // outside the six corners.
            if (change.to >= 0)
                corners[size_t(change.to)] = corners[size_t(change.from)];
        };
        return {{"quads", gridTriangles(columns, rows, fan, keep)},
                {"strips", gridTriangles(columns, rows, strip, keep)},
                {"spoilt quads", gridTriangles(columns, rows, fan, spoil)}};
    }
}

TEST(AttributeGeneration, BatchedPathsGiveTheBitsOfOneAtATimeOnEveryMesh)
{
    // Meshes whose consecutive triangles share corners: quads split a b c / a c d (whose shared sums the
    // batched additions carry in registers), strips, and quads spoilt so that the second half repeats a
    // corner of the first or of its own, or the first repeats one. Triangle counts around a batch (128) and a
    // block of eight leave partial batches and blocks; the last count leaves an incomplete triangle.
    std::mt19937 random(7);
    // 31 by 13 vertices make 403, and 360 quads make 720 triangles. The counts below must not
    // exceed that number, because they are cut from the front of the index list.
    const uint32_t columns = 30, rows = 12;
    std::vector<unsigned char> vertices = gridVertices(columns, rows, random);
    const bool eightLanes = kernels::eightLanesUsed();
    for (const MeshCase& mesh : meshCases(columns, rows))
        for (uint32_t triangles : {5u, 127u, 128u, 129u, 136u, 263u, columns * rows * 2})
        {
            std::vector<uint32_t> indices(mesh.indices.begin(), mesh.indices.begin() + 3 * triangles);
            // One index more than the 2160 of the full mesh. Its value refers to an existing
            // vertex, so the incomplete triangle is ignored and not refused for its index.
            if (triangles == columns * rows * 2)
                indices.push_back(indices[4]);
            for (bool eight : {true, false})
                for (bool ccw : {true, false})
                {
                    kernels::useEightLanes(eight);
                    const std::string what = std::string(mesh.name) + " " + std::to_string(triangles) +
                                             (eight ? " eight" : " four") + (ccw ? " ccw" : " cw");
                    // Pairing 32-bit indices with separate streams and 16-bit ones with
                    // interleaved vertices exercises both widths and both layouts in two calls
                    // instead of four.
                    expectSameBitsOfEveryVector<uint32_t>(vertices, false, indices, ccw, what + " 32");
                    expectSameBitsOfEveryVector<uint16_t>(vertices, true, indices, ccw, what + " 16 interleaved");
                }
        }
    kernels::useEightLanes(eightLanes);
}
