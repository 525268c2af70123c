/*
 * Checks that packing interleaves the chosen attributes of each vertex tightly in one buffer, in a
 * fixed order, and describes them in a matching layout. Vertices are numbered from a base, so that
 * a packed float shows which component it came from. A table covers offsets, strides and formats,
 * then the values of the full composition are read back. The last test covers the two ways of
 * having nothing to pack.
 */
#include <QuenvarGraphics/meshes/MeshUtils.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace qvGraphics;

namespace
{
    // The components that should be packed count up from base + 1 to base + 18, in packing order.
    // Those the formats have no room for hold 99, a number outside both 1 to 18 and 101 to 118, so
    // one that slipped into the buffer would show.
    VertexData vertex(float base)
    {
        VertexData v;
        v._position = qvMaths::Vector(base + 1, base + 2, base + 3, 99);
        v._color = qvMaths::Vector(base + 4, base + 5, base + 6, base + 7);
        v._texCoord = qvMaths::Vector(base + 8, base + 9, 99, 99);
        v._normal = qvMaths::Vector(base + 10, base + 11, base + 12, 99);
        v._tangent = qvMaths::Vector(base + 13, base + 14, base + 15, 99);
        v._binormal = qvMaths::Vector(base + 16, base + 17, base + 18, 99);
        return v;
    }
}

TEST(MeshPacking, OffsetTable)
{
    // The position flag is not set here because a default composition already has it on, as the
    // first case of the table shows.
    VertexComposition all;
    all._color = all._texCoord = all._normal = all._tangent = all._binormal = true;
    VertexComposition uvNormal;
    uvNormal._texCoord = uvNormal._normal = true;
    const struct
    {
        VertexComposition composition;
        unsigned int stride;
        std::vector<const char*> names;
        // Each offset is the previous one plus the previous attribute's size. In the full case the
        // colour starts at 12 and takes 16 bytes, so the texture coordinate starts at 28, and the
        // last attribute ends at 60 + 12 = 72, the stride.
        std::vector<unsigned int> offsets;
        std::vector<FORMAT> formats;
    } cases[] = {
        {VertexComposition(), 12, {"POSITION"}, {0}, {R32G32B32_FLOAT}},
        {all, 72, {"POSITION", "COLOR", "TEXCOORD", "NORMAL", "TANGENT", "BINORMAL"}, {0, 12, 28, 36, 48, 60},
         {R32G32B32_FLOAT, R32G32B32A32_FLOAT, R32G32_FLOAT, R32G32B32_FLOAT, R32G32B32_FLOAT, R32G32B32_FLOAT}},
        {uvNormal, 32, {"POSITION", "TEXCOORD", "NORMAL"}, {0, 12, 20}, {R32G32B32_FLOAT, R32G32_FLOAT, R32G32B32_FLOAT}},
    };
    const std::vector<VertexData> vertices = {vertex(0), vertex(100)};
    for (const auto& c : cases)
    {
        const PackedMeshData packed = MeshUtils::packIntoMeshData(
            qvMemory::BufferView<const VertexData>(vertices.data(), vertices.size()), c.composition);
        ASSERT_EQ(packed._buffer.getSize(), c.stride * 2u);
        // This must stop the test on a mismatch, since the loop below dereferences one attribute
        // for each expected name.
        ASSERT_EQ(packed._layout.getAttributeCount(), c.names.size());
        for (unsigned int i = 0; i < c.names.size(); ++i)
        {
            const MeshInputLayoutAttribute* attribute = packed._layout.getAttribute(i);
            EXPECT_EQ(attribute->_name, c.names[i]);
            EXPECT_EQ(attribute->_offset, c.offsets[i]);
            EXPECT_EQ(attribute->_format, c.formats[i]);
            EXPECT_EQ(attribute->_bufferIndex, 0u);
        }
        EXPECT_EQ(packed._layout.getComputedBufferStride(0), c.stride);
        EXPECT_EQ(packed._layout.getTexCoordAttributeName(), "TEXCOORD");
    }

    // The values of the full vertex in packing order, the second vertex right after the first.
    const PackedMeshData packed =
        MeshUtils::packIntoMeshData(qvMemory::BufferView<const VertexData>(vertices.data(), vertices.size()), all);
    // Two vertices of 72 bytes make 144 bytes, or 36 floats, so the second vertex starts at index
    // 18.
    std::vector<float> values(packed._buffer.getSize() / 4);
    std::memcpy(values.data(), packed._buffer.getData(), packed._buffer.getSize());
    for (unsigned int i = 0; i < 18; ++i)
    {
        EXPECT_EQ(values[i], float(i + 1));
        EXPECT_EQ(values[18 + i], float(i + 101));
    }
}

TEST(MeshPacking, NothingToPackGivesAnEmptyBufferAndLayout)
{
    const std::vector<VertexData> vertices = {vertex(0)};
    VertexComposition none;
    // A vertex is supplied, so only the composition can make the result empty. The second half
    // turns this round: the position is on but there are no vertices, and even then the layout has
    // no attributes.
    none._position = false;
    const PackedMeshData fromNothing =
        MeshUtils::packIntoMeshData(qvMemory::BufferView<const VertexData>(vertices.data(), vertices.size()), none);
    EXPECT_TRUE(fromNothing._buffer.empty());
    EXPECT_EQ(fromNothing._layout.getAttributeCount(), 0u);
    const PackedMeshData fromEmpty =
        MeshUtils::packIntoMeshData(qvMemory::BufferView<const VertexData>(), VertexComposition());
    EXPECT_TRUE(fromEmpty._buffer.empty());
    EXPECT_EQ(fromEmpty._layout.getAttributeCount(), 0u);
}
