/*
 * Checks the box that MeshUtils::computeBounds derives from raw vertex bytes, a stride and a
 * position attribute. The tests pack floats into a byte buffer, describe where the positions sit
 * in it, and compare the extreme corners of the resulting box. The cases cover formats, short
 * buffers and offsets, along with the messages logged when the offset or format cannot be used as
 * given.
 */
#include <QuenvarGraphics/meshes/MeshUtils.h>
#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace qvGraphics;

namespace
{
    struct Floats
    {
        // The view points into this vector, so a Floats object has to outlive the views taken from
        // it.
        std::vector<unsigned char> bytes;
        explicit Floats(const std::vector<float>& values) : bytes(values.size() * 4)
        {
            std::memcpy(bytes.data(), values.data(), bytes.size());
        }
        qvMemory::BufferView<unsigned char> view() { return {bytes.data(), bytes.size()}; }
    };

    MeshInputLayoutAttribute position(FORMAT format, unsigned int offset = MeshInputLayoutAttribute::AUTOMATIC_OFFSET)
    {
        MeshInputLayoutAttribute attribute;
        attribute._name = "POSITION";
        attribute._format = format;
        attribute._offset = offset;
        return attribute;
    }

    void expectBox(const BoundingBox& box, const qvMaths::Vector& low, const qvMaths::Vector& high)
    {
        // Corner 0 is taken as the minimum and corner 7 as the maximum. The comparison is exact,
        // which also works for infinite bounds: equal infinities compare equal, while their
        // difference would be NaN.
        const qvMaths::Vector& minimum = box.getPoints()[0];
        const qvMaths::Vector& maximum = box.getPoints()[7];
        EXPECT_EQ(minimum.x, low.x);
        EXPECT_EQ(minimum.y, low.y);
        EXPECT_EQ(minimum.z, low.z);
        EXPECT_EQ(maximum.x, high.x);
        EXPECT_EQ(maximum.y, high.y);
        EXPECT_EQ(maximum.z, high.z);
    }

    constexpr float INF = std::numeric_limits<float>::infinity();
}

TEST(MeshBounds, FormatTable)
{
    // Two vertices of four floats each, 16 bytes apart; each format reads its leading components.
    Floats data({1, 2, 3, 9, -1, 0, 5, 7});
    // The extremes are taken per component, not per vertex: x from 1 and -1, y from 2 and 0, z
    // from 3 and 5. The fourth floats, 9 and 7, must not reach the box.
    const struct
    {
        FORMAT format;
        qvMaths::Vector low;
        qvMaths::Vector high;
    } cases[] = {
        {R32G32B32A32_FLOAT, {-1, 0, 3}, {1, 2, 5}},
        {R32G32B32_FLOAT, {-1, 0, 3}, {1, 2, 5}},
        // Components not read keep the start values: the box is inside out along them.
        {R32G32_FLOAT, {-1, 0, INF}, {1, 2, -INF}},
        {R32_FLOAT, {-1, INF, INF}, {1, -INF, -INF}},
    };
    for (const auto& c : cases)
        expectBox(MeshUtils::computeBounds(data.view(), 16, position(c.format)), c.low, c.high);
}

TEST(MeshBounds, CentreAndHalfExtentsOfPackedPositions)
{
    Floats data({1, 2, 3, -1, 0, 5});
    const BoundingBox box = MeshUtils::computeBounds(data.view(), 12, position(R32G32B32_FLOAT));
    EXPECT_EQ(box.getCenter().x, 0.0f);
    EXPECT_EQ(box.getCenter().y, 1.0f);
    EXPECT_EQ(box.getCenter().z, 4.0f);
    // These are full side lengths: x runs from -1 to 1 and z from 3 to 5, so both give 2.
    EXPECT_EQ(box.getAxisAlignedSides().x, 2.0f);
    EXPECT_EQ(box.getAxisAlignedSides().z, 2.0f);

    // Shorter than one vertex: nothing read, the start values stay.
    Floats tiny({1, 2});
    expectBox(MeshUtils::computeBounds(tiny.view(), 12, position(R32G32B32_FLOAT)), {INF, INF, INF}, {-INF, -INF, -INF});
}

TEST(MeshBounds, OffsetsAndUnknownFormats)
{
    {
        // An offset equal to the size is logged and replaced by 0.
        qvTestSupport::GraphicsLogCapture log;
        Floats data({1, 2, 3, -1, 0, 5});
        // Six floats make 24 bytes, so 24 is the first offset outside the buffer. With 0 in its
        // place both vertices count.
        expectBox(MeshUtils::computeBounds(data.view(), 12, position(R32G32B32_FLOAT, 24)), {-1, 0, 3}, {1, 2, 5});
        EXPECT_TRUE(log.contains("Requesting a bound computing for a buffer of size 24, however position attribute given "
                                 "(POSITION) provides an offset of 24 which is out of the buffer bounds. Defaulting to 0.",
                                 "MeshUtils"));
    }
    {
        // A valid offset counts against the size: the last vertex would run past the end and is not read.
        Floats data({0, 1, 2, 3, 4, 5, 6, 7});
        // The buffer has 32 bytes. Vertex 0 reads bytes 8 to 19, the values 2, 3, 4; vertex 1
        // would need bytes 24 to 35, so the box is a single point.
        expectBox(MeshUtils::computeBounds(data.view(), 16, position(R32G32B32_FLOAT, 8)), {2, 3, 4}, {2, 3, 4});
    }
    {
        qvTestSupport::GraphicsLogCapture log;
        Floats data({1, 2, 3});
        // An unknown format still yields a box, here the one of three 32-bit floats, and the log
        // entry is the sign that it may be wrong.
        expectBox(MeshUtils::computeBounds(data.view(), 12, position(R16G16B16A16_FLOAT)), {1, 2, 3}, {1, 2, 3});
        EXPECT_TRUE(log.contains("Computing bounds for an unknown format (R16G16B16A16_FLOAT), results may be incorrect.",
                                 "MeshUtils"));
    }
}
