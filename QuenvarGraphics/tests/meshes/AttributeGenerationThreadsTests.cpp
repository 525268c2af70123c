/*
 * Checks that normals, tangents and binormals generated in several passes on pool threads match,
 * bit for bit, those of one plain pass over the same triangles. A synthetic grid mesh is described
 * as streams, generateIndexed writes the reference bytes, and generateInPasses or the MeshUtils
 * front end writes the bytes compared with them. The kernel tests fill their outputs with a known
 * pattern first, so bytes that no value should touch are compared as well. The last test runs on
 * the shared AsyncWorker, which it has to drain, and to end if the test itself brought it up.
 */
#include <QuenvarGraphics/declarations/AsyncWorker.h>
#include <QuenvarGraphics/meshes/MeshAttributeKernels.h>
#include <QuenvarGraphics/meshes/MeshUtils.h>
#include <QuenvarTasks/LambdaTask.h>
#include <QuenvarTasks/ThreadPool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

using namespace qvGraphics;
namespace kernels = qvGraphics::MeshAttributeKernels;

namespace
{
    // A jittered grid whose triangles come row by row, shuffled a little, as exported meshes keep them near
    // their vertices; some vertices repeat their neighbour (triangles without direction), and one triangle
    // reaches across the whole mesh, so that its chunk of triangles reaches every vertex range.
    struct LocalMesh
    {
        std::vector<float> positions;
        std::vector<float> texCoords;
        // Corner triples followed by one surplus index, so the size is 3k + 1 and callers round it
        // down before using it as a triangle list.
        std::vector<uint32_t> indices;
        uint32_t vertexCount = 0;
    };

    // Vertices are numbered row by row as n = y * (columns + 1) + x, so 150 by 200 cells give 151
    // * 201 = 30351 vertices. The random engine is seeded by the caller, which makes a failing
    // mesh repeatable.
    LocalMesh makeLocalMesh(uint32_t columns, uint32_t rows, uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
        LocalMesh mesh;
        mesh.vertexCount = (columns + 1) * (rows + 1);
        for (uint32_t y = 0; y <= rows; ++y)
            for (uint32_t x = 0; x <= columns; ++x)
            {
                const uint32_t n = y * (columns + 1) + x;
                // Hits vertices 52, 105, 158 and so on. Vertex 0 is not among them, so there is a
                // previous vertex to repeat.
                if (n % 53 == 52)
                {
                    mesh.positions.insert(mesh.positions.end(), mesh.positions.end() - 3, mesh.positions.end());
                    mesh.texCoords.insert(mesh.texCoords.end(), mesh.texCoords.end() - 2, mesh.texCoords.end());
                    continue;
                }
                // Jitter stays within 0.3 of the grid point, so neighbouring columns cannot change
                // order. Braced lists are evaluated left to right, which keeps the draws in a
                // fixed sequence for a given seed.
                mesh.positions.insert(mesh.positions.end(), {float(x) + jitter(random), float(y) + jitter(random), jitter(random)});
                mesh.texCoords.insert(mesh.texCoords.end(), {float(x) * 0.1f + jitter(random) * 0.05f,
                                                             float(y) * 0.1f + jitter(random) * 0.05f});
            }
        // The distribution includes both of its bounds, hence the minus one.
        std::uniform_int_distribution<uint32_t> anyVertex(0, mesh.vertexCount - 1);
        for (uint32_t y = 0; y < rows; ++y)
        {
            std::vector<uint32_t> row;
            for (uint32_t x = 0; x < columns; ++x)
            {
                // With 150 columns the first cell has a = 0, b = 1, c = 151 and d = 152, giving
                // triangles 0, 1, 152 and 0, 152, 151 that share the diagonal.
                const uint32_t a = y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
                row.insert(row.end(), {a, b, d, a, d, c});
            }
            if (y == rows / 2)
                row.insert(row.end(), {anyVertex(random), anyVertex(random), anyVertex(random)});
            // Triangles swap places within the row; their corners stay together.
            for (size_t t = 3; t + 3 <= row.size(); t += 3)
                if (random() % 4 == 0)
                    std::swap_ranges(row.begin() + long(t) - 3, row.begin() + long(t), row.begin() + long(t));
            // The shuffle is done before the row is appended, so a triangle stays within its own
            // row of cells and the index list as a whole keeps its locality.
            mesh.indices.insert(mesh.indices.end(), row.begin(), row.end());
        }
        // An incomplete last triangle, which every path ignores.
        mesh.indices.push_back(0);
        return mesh;
    }

    // The streams of `mesh` for an output `stride` bytes apart from `offset`; 16-bit indices are narrowed
    // into `narrowed`.
    kernels::Streams streamsOf(const LocalMesh& mesh, bool sixteenBit, std::vector<uint16_t>& narrowed,
                               std::vector<unsigned char>& output, uint32_t offset, uint32_t stride)
    {
        // Filled for 32-bit runs too, where it is not read. Values above 65535 lose their high
        // bits here, so sixteenBit needs a mesh of at most 65536 vertices. The streams point into
        // narrowed, output and mesh, which must outlive them and not be resized meanwhile.
        narrowed.assign(mesh.indices.begin(), mesh.indices.end());
        kernels::Streams s{};
        s.positions = reinterpret_cast<const unsigned char*>(mesh.positions.data());
        s.texCoords = reinterpret_cast<const unsigned char*>(mesh.texCoords.data());
        // The cast gives both branches of the conditional one pointer type.
        s.indices = sixteenBit ? static_cast<const void*>(narrowed.data()) : mesh.indices.data();
        s.output = output.data() + offset;
        s.positionStride = 12;
        s.texCoordStride = 8;
        s.outputStride = stride;
        s.vertexCount = mesh.vertexCount;
        // Still counts the surplus index; the number of indices to use is passed to the kernels
        // separately.
        s.indexCount = uint32_t(mesh.indices.size());
        // The last test compares these streams with MeshUtils run with _frontCcw false, so the two
        // settings have to describe the same winding.
        s.sign = -1.0f;
        return s;
    }

    // Output bytes that must keep their bits where no value is written: a signalling NaN pattern.
    std::vector<unsigned char> filledOutput(size_t size)
    {
        std::vector<unsigned char> bytes(size);
        // Moving such a value through floating-point registers can turn it into a quiet NaN on
        // some hardware, so a gap that is read and written back as a float may show up as a
        // changed bit.
        const uint32_t signalling = 0x7FA00001u;
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
            std::memcpy(&bytes[at], &signalling, 4);
        return bytes;
    }

    // Helpers from a pool the test keeps, as the renderer keeps its workers.
    kernels::AttributePasses passesOn(qvTasks::ThreadPool& pool)
    {
        // The callable hands one helper function to the pool as a task. It captures the pool by
        // reference, so the pool must outlive the passes.
        return kernels::AttributePasses(pool.getThreadCount(), [&pool](std::function<void()> help) {
            pool.addTask(qvMemory::makeUnique<qvTasks::LambdaTask>(std::move(help)));
        });
    }

    // Returns the index of the first differing byte, or a.size() when there is none. The vector b
    // must be at least as long as a, because this form of mismatch does not check where b ends.
    size_t firstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        return size_t(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
    }

    // Where the vectors go in the output, in bytes: with offset 4 and stride 16, vertex 2 starts
    // at byte 4 + 2 * 16 = 36.
    struct OutputKind
    {
        const char* name;
        uint32_t offset;
        uint32_t stride;
    };

    // Generates the attribute once with generateIndexed as the reference, then with
    // generateInPasses without a pool, with three pool threads and with seven, comparing whole
    // buffers. The index type selects the 16-bit or 32-bit copy of the indices.
    template <class Attribute, class Output, class Index>
    void expectSameBitsOnEveryThreadCount(const LocalMesh& mesh, const OutputKind& kind, const std::string& what)
    {
        using TexCoord = std::conditional_t<Attribute::READS_TEX_COORDS, kernels::FloatComponents, kernels::NoComponents>;
        // Interleaved output of 30351 vertices takes 4 + 30351 * 16 = 485620 bytes. A three-float
        // vector fills 12 of its 16 bytes, and the other 4 must keep the fill pattern.
        const size_t size = kind.offset + size_t(mesh.vertexCount) * kind.stride;
        std::vector<uint16_t> narrowed;
        std::vector<unsigned char> expected = filledOutput(size);
        const kernels::Streams one = streamsOf(mesh, sizeof(Index) == 2, narrowed, expected, kind.offset, kind.stride);
        // Drops the incomplete triangle: 180004 indices become 180003.
        const uint32_t used = one.indexCount - one.indexCount % 3;
        kernels::generateIndexed<Attribute, Output, kernels::FloatComponents, TexCoord, Index>(one, used);

        // Declared before the passes that refer to them, so that they are destroyed after them.
        qvTasks::ThreadPool three(3), seven(7);
        const kernels::AttributePasses splits[] = {kernels::AttributePasses(), passesOn(three), passesOn(seven)};
        for (const kernels::AttributePasses& passes : splits)
        {
            std::vector<unsigned char> actual = filledOutput(size);
            // Same inputs as the reference with the output alone redirected, so a difference can
            // come only from how the work was split.
            kernels::Streams s = one;
            s.output = actual.data() + kind.offset;
            // The inner parentheses keep the commas of the template arguments from splitting the
            // macro's argument. A failure here returns from this helper, not from the test that
            // called it.
            ASSERT_TRUE((kernels::generateInPasses<Attribute, Output, kernels::FloatComponents, TexCoord, Index>(s, used, passes)))
                << what;
            const size_t at = firstDifference(actual, expected);
            EXPECT_EQ(at, size) << what << " " << kind.name << " on " << passes.getThreadCount()
                                << " threads: first differing byte " << at << " (vertex "
                                << (at - kind.offset) / kind.stride << ")";
        }
    }
}

TEST(AttributeGenerationThreads, EveryThreadCountGivesTheBitsOfOnePass)
{
    // 2 * 150 * 200 cell triangles and the one wide triangle make 60001.
    const LocalMesh mesh = makeLocalMesh(150, 200, 35);
    // The 16-bit runs below narrow the indices, which must not change their values.
    ASSERT_LT(mesh.vertexCount, 65536u);
    // The fixture must make the passes split the vertices, or the comparison would show nothing.
    kernels::TriangleChunks chunks(uint32_t(mesh.indices.size() / 3 * 3));
    // The split relies on the vertex range of the chunks, so the bounds of the whole list are
    // gathered first.
    chunks.gatherBounds(mesh.indices.data(), 0, chunks.chunkCount());
    ASSERT_GT(chunks.splitIntoPasses(mesh.vertexCount, 8).size(), 1u);

    // Packed floats (taken four triangles at a time), interleaved floats with a fourth one to keep, halves.
    const OutputKind packed{"packed floats", 0, 12}, interleaved{"interleaved floats", 4, 16}, halves{"halves", 0, 8};
    for (const OutputKind& kind : {packed, interleaved})
    {
        expectSameBitsOnEveryThreadCount<kernels::NormalVector, kernels::FloatOutput, uint32_t>(mesh, kind, "normals 32");
        expectSameBitsOnEveryThreadCount<kernels::NormalVector, kernels::FloatOutput, uint16_t>(mesh, kind, "normals 16");
        expectSameBitsOnEveryThreadCount<kernels::TangentVector, kernels::FloatOutput, uint32_t>(mesh, kind, "tangents 32");
        expectSameBitsOnEveryThreadCount<kernels::BinormalVector, kernels::FloatOutput, uint16_t>(mesh, kind, "binormals 16");
    }
    expectSameBitsOnEveryThreadCount<kernels::NormalVector, kernels::HalfOutput, uint32_t>(mesh, halves, "normals 32");
    expectSameBitsOnEveryThreadCount<kernels::TangentVector, kernels::HalfOutput, uint16_t>(mesh, halves, "tangents 16");
}

TEST(AttributeGenerationThreads, AnIndexOutsideTheVerticesWritesNothing)
{
    LocalMesh mesh = makeLocalMesh(150, 200, 36);
    // The first index, one in the middle, and the last one that belongs to a complete triangle.
    // The very last index is the surplus one, which is ignored and so would not be refused.
    for (const size_t at : {size_t(0), mesh.indices.size() / 2, mesh.indices.size() - 2})
    {
        LocalMesh broken = mesh;
        // Valid indices end at vertexCount - 1, so this is the smallest wrong value and shows a
        // bound that is off by one.
        broken.indices[at] = mesh.vertexCount;
        std::vector<uint16_t> narrowed;
        const std::vector<unsigned char> untouched = filledOutput(size_t(mesh.vertexCount) * 12);
        std::vector<unsigned char> output = untouched;
        const kernels::Streams s = streamsOf(broken, false, narrowed, output, 0, 12);
        qvTasks::ThreadPool pool(3);
        // The refusal has to come before the first write, even when the bad index sits in the last
        // triangle and helpers are already at work.
        EXPECT_FALSE((kernels::generateInPasses<kernels::NormalVector, kernels::FloatOutput, kernels::FloatComponents,
                                                kernels::NoComponents, uint32_t>(s, s.indexCount / 3 * 3, passesOn(pool))))
            << "index " << at;
        EXPECT_EQ(firstDifference(output, untouched), output.size()) << "index " << at;
    }
}

TEST(AttributeGenerationThreads, LargeMeshesOnTheRenderersWorkersGiveTheBitsOfOnePass)
{
    // Large enough for the front end to share the work with the workers.
    LocalMesh mesh = makeLocalMesh(300, 240, 37);
    ASSERT_GE(mesh.indices.size() / 3, size_t(kernels::AttributePasses::MIN_SHARED_TRIANGLES));
    // Read before getInstance brings the worker up. If it existed already, someone else relies on
    // it and this test must leave it running.
    const bool madeHere = !AsyncWorker::exists();
    AsyncWorker::getInstance();

    AttributeGenerationInfo info;
    // The views hold byte sizes, four per float or index, and point into the mesh, which has to
    // stay unchanged until the last computation. The index view includes the surplus index, so the
    // front end must drop it too.
    info._positionData = {reinterpret_cast<unsigned char*>(mesh.positions.data()), mesh.positions.size() * 4};
    info._texCoordData = {reinterpret_cast<unsigned char*>(mesh.texCoords.data()), mesh.texCoords.size() * 4};
    info._indexData = {reinterpret_cast<unsigned char*>(mesh.indices.data()), mesh.indices.size() * 4};
    // Offsets and strides stay at their defaults, which have to mean the same tightly packed
    // layout as the strides 12 and 8 in streamsOf.
    info._positionAttribute._format = R32G32B32_FLOAT;
    info._texCoordAttribute._format = R32G32_FLOAT;
    info._frontCcw = false;

    std::vector<uint16_t> narrowed;
    std::vector<unsigned char> normals(size_t(mesh.vertexCount) * 12), tangents(normals.size());
    const uint32_t used = uint32_t(mesh.indices.size() / 3 * 3);
    // This mesh has 301 * 241 = 72541 vertices, too many for 16-bit indices. The narrowed copy is
    // therefore cut short in value, but these 32-bit runs do not read it.
    kernels::generateIndexed<kernels::NormalVector, kernels::FloatOutput, kernels::FloatComponents, kernels::NoComponents,
                             uint32_t>(streamsOf(mesh, false, narrowed, normals, 0, 12), used);
    kernels::generateIndexed<kernels::TangentVector, kernels::FloatOutput, kernels::FloatComponents,
                             kernels::FloatComponents, uint32_t>(streamsOf(mesh, false, narrowed, tangents, 0, 12), used);

    const AttributeGenerationOutput normalOutput = MeshUtils::computeNormals(info);
    const AttributeGenerationOutput tangentOutput = MeshUtils::computeTangents(info);
    // The sizes must agree before memcmp, which reads that many bytes from both buffers.
    ASSERT_EQ(normalOutput._buffer.getSize(), normals.size());
    ASSERT_EQ(tangentOutput._buffer.getSize(), tangents.size());
    // A byte comparison tells 0 from -0 and accepts equal NaN patterns, neither of which a float
    // comparison would do.
    EXPECT_EQ(std::memcmp(normalOutput._buffer.getData(), normals.data(), normals.size()), 0);
    EXPECT_EQ(std::memcmp(tangentOutput._buffer.getData(), tangents.data(), tangents.size()), 0);

    // Outputs interleaved with the inputs in one vertex buffer: after them (shared on the workers) and
    // between positions and texture coordinates (within the bytes a wide position read takes).
    struct Layout
    {
        uint32_t texCoordOffset;
        uint32_t outputOffset;
    };
    const uint32_t stride = 32;
    // Both layouts fill the 32 bytes of a vertex. The first has positions at 0, texture
    // coordinates at 12 and tangents at 20; the second has positions at 0, tangents at 12 and
    // texture coordinates at 24.
    for (const Layout layout : {Layout{12, 20}, Layout{24, 12}})
    {
        std::vector<unsigned char> vertices(size_t(mesh.vertexCount) * stride, 0);
        for (uint32_t n = 0; n < mesh.vertexCount; ++n)
        {
            std::memcpy(&vertices[n * stride], &mesh.positions[n * 3], 12);
            std::memcpy(&vertices[n * stride + layout.texCoordOffset], &mesh.texCoords[n * 2], 8);
        }
        // Copied before any tangent is written, so both runs start from the same bytes.
        std::vector<unsigned char> expected = vertices;
        kernels::Streams s = streamsOf(mesh, false, narrowed, expected, layout.outputOffset, stride);
        // streamsOf pointed the inputs at the mesh's own arrays. Reading them from the buffer
        // being written makes the reference an in-place run as well.
        s.positions = expected.data();
        s.texCoords = expected.data() + layout.texCoordOffset;
        s.positionStride = s.texCoordStride = stride;
        kernels::generateIndexed<kernels::TangentVector, kernels::FloatOutput, kernels::FloatComponents,
                                 kernels::FloatComponents, uint32_t>(s, used);

        AttributeGenerationInfo interleaved = info;
        interleaved._positionData = interleaved._texCoordData = {vertices.data(), vertices.size()};
        interleaved._texCoordAttribute._offset = layout.texCoordOffset;
        interleaved._positionStride = interleaved._texCoordStride = stride;
        AttributeGenerationOutput inPlace;
        // The result goes into the caller's view, so the comparison below looks at vertices and
        // not at a buffer owned by the output.
        inPlace._useBufferView = true;
        inPlace._bufferView = {vertices.data(), vertices.size()};
        inPlace._format = R32G32B32_FLOAT;
        inPlace._offset = layout.outputOffset;
        inPlace._stride = stride;
        MeshUtils::computeTangents(interleaved, inPlace);
        // Compares the whole vertex buffer, so an input overwritten by a wide write would show as
        // well as a wrong tangent.
        EXPECT_EQ(firstDifference(vertices, expected), vertices.size()) << "output at " << layout.outputOffset;
    }

    // Helpers that started late have left their (empty) completions behind.
    AsyncWorker::getInstanceRef().waitForWork();
    // Comes after the wait, so that completions of helpers that have just finished are handled
    // too.
    AsyncWorker::getInstanceRef().finalizeWork();
    if (madeHere)
        AsyncWorker::kill();
}
