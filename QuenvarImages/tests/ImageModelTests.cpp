/*
 * Tests how Image and ImageView describe and share pixel bytes. The first tests check the
 * arithmetic of row, slice and level sizes and of level offsets, for plain and block-compressed
 * formats; the later ones check which bytes an object points to after a copy, a move or the
 * selection of an element or level. An Image owns its bytes, while an ImageView points into
 * someone else's, so the vectors and images behind the views must outlive them.
 */
#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>

#include <gtest/gtest.h>

#include <numeric>
#include <utility>
#include <vector>

using namespace qvImages;

namespace
{
    void expectLevel(const ImageDescriptor& d, unsigned int i, unsigned int w, unsigned int h, unsigned int row,
                     unsigned int slice, unsigned int size, unsigned int offset)
    {
        SCOPED_TRACE(i);
        const MipDescriptor& m = d.mips[i];
        EXPECT_EQ(m.width, w);
        EXPECT_EQ(m.height, h);
        EXPECT_EQ(m.rowByteSize, row);
        EXPECT_EQ(m.sliceByteSize, slice);
        EXPECT_EQ(m.byteSize, size);
        EXPECT_EQ(d.mipOffsets[i], offset);
    }

    // The values wrap to 0 after 255, so equal bytes recur every 256 positions.
    std::vector<unsigned char> countingBytes(size_t size)
    {
        std::vector<unsigned char> bytes(size);
        std::iota(bytes.begin(), bytes.end(), static_cast<unsigned char>(0));
        return bytes;
    }
}

TEST(ImageModel, OneLevelDerivesItsSizes)
{
    // Passing 0 for the pixel, row and slice sizes asks the image to derive them: 3 bytes per
    // pixel, 7 * 3 = 21 per row, 21 * 5 = 105 per slice.
    Image image(qvMemory::Buffer(105), 7, 5, 1, RGB8, 0, 0, 0);
    EXPECT_EQ(image.getPixelByteSize(), 3u);
    EXPECT_EQ(image.getRowByteSize(0), 21u);
    EXPECT_EQ(image.getSliceByteSize(0), 105u);
    ASSERT_EQ(image.getMipCount(), 1u);
    EXPECT_EQ(image.getDescriptors()[0].mipOffsets[0], 0u);
    EXPECT_EQ(image.getDescriptors()[0].mips[0].byteSize, 105u);
    EXPECT_FALSE(image.isView());
    EXPECT_EQ(image.getDataByteSize(), 105u);
}

TEST(ImageModel, MipChainOfTwoElements)
{
    std::vector<unsigned char> bytes = countingBytes(344);
    // Each side halves down to 1 per level, so an element takes 128 + 32 + 8 + 4 = 172 bytes and
    // two take 344. The elements lie one after the other, each with its whole chain.
    ImageView view(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()), 8, 4, 1, 2, 4, RGBA8, 0);
    ASSERT_EQ(view.getDescriptors().getSize(), 2u);
    const ImageDescriptor& e0 = view.getDescriptors()[0];
    expectLevel(e0, 0, 8, 4, 32, 128, 128, 0);
    expectLevel(e0, 1, 4, 2, 16, 32, 32, 128);
    expectLevel(e0, 2, 2, 1, 8, 8, 8, 160);
    expectLevel(e0, 3, 1, 1, 4, 4, 4, 168);
    EXPECT_EQ(view.getDescriptors()[1].mipOffsets[0], 172u);
    // For an array the element count is returned even though level 5 does not exist.
    EXPECT_EQ(view.getDepthOrArraySize(5), 2u);
    EXPECT_TRUE(view.isArray());

    ImageView element(view, 1);
    EXPECT_EQ(element.getDataPtr(), bytes.data() + 172);
    EXPECT_EQ(element.getDataByteSize(), 172u);
    ASSERT_EQ(element.getDescriptors().getSize(), 1u);
    expectLevel(element.getDescriptors()[0], 3, 1, 1, 4, 4, 4, 168);
    // Offsets are rebased to the element's own start: 128, not 172 + 128.
    EXPECT_EQ(element.getDescriptors()[0].mipOffsets[1], 128u);

    ImageView level(view, 1, 2);
    // Element 1 starts at 172 and its level 2 lies 160 further on. The selected level becomes
    // level 0 of the new view.
    EXPECT_EQ(level.getDataPtr(), bytes.data() + 172 + 160);
    EXPECT_EQ(level.getDataByteSize(), 8u);
    EXPECT_EQ(level.getMipCount(), 1u);
    EXPECT_EQ(level.getWidth(0), 2u);
    EXPECT_EQ(level.getDescriptors()[0].mipOffsets[0], 0u);

    // Missing elements or levels leave a plain copy.
    ImageView missing(view, 2);
    EXPECT_EQ(missing.getDataPtr(), bytes.data());
    EXPECT_EQ(missing.getDescriptors().getSize(), 2u);
    ImageView missingLevel(view, 0, 7);
    EXPECT_EQ(missingLevel.getDataByteSize(), 344u);
    EXPECT_EQ(missingLevel.getMipCount(), 4u);
}

TEST(ImageModel, Bc1MipChainRoundsToWholeBlocks)
{
    // The buffer is empty, so these sizes come from the arguments alone. BC1 stores 8 bytes per 4
    // x 4 block: 8 x 8 is two rows of two blocks, 32 bytes, and the levels below 4 x 4 still take
    // a whole block.
    Image image(qvMemory::Buffer(), 8, 8, 1, 1, 4, BC1, 0);
    const ImageDescriptor& d = image.getDescriptors()[0];
    expectLevel(d, 0, 8, 8, 16, 32, 32, 0);
    expectLevel(d, 1, 4, 4, 8, 8, 8, 32);
    expectLevel(d, 2, 2, 2, 8, 8, 8, 40);
    expectLevel(d, 3, 1, 1, 8, 8, 8, 48);

    // 6 x 6 rounds up to 2 x 2 blocks.
    Image odd(qvMemory::Buffer(), 6, 6, 1, BC1, 0, 0, 0);
    EXPECT_EQ(odd.getRowByteSize(0), 16u);
    EXPECT_EQ(odd.getSliceByteSize(0), 32u);
}

TEST(ImageModel, QueriesOutOfRangeGiveZero)
{
    Image empty;
    EXPECT_EQ(empty.getMipCount(), 0u);
    EXPECT_EQ(empty.getWidth(0), 0u);
    EXPECT_EQ(empty.getDepthOrArraySize(0), 0u);
    EXPECT_EQ(empty.getFormat(), UNKNOWN_PIXEL_FORMAT);
    EXPECT_EQ(empty.getDataPtr(), nullptr);

    Image one(qvMemory::Buffer(12), 2, 2, 1, BGR8, 0, 0, 0);
    // Unlike an array, a single image gives 0 for a level it lacks.
    EXPECT_EQ(one.getDepthOrArraySize(5), 0u);
    EXPECT_EQ(one.getHeight(1), 0u);
    EXPECT_FALSE(one.isArray());

    // Zero counts: no elements, or elements without levels.
    Image noElements(qvMemory::Buffer(), 4, 4, 1, 0, 1, RGBA8, 0);
    EXPECT_TRUE(noElements.getDescriptors().empty());
    Image noLevels(qvMemory::Buffer(), 4, 4, 1, 2, 0, RGBA8, 0);
    EXPECT_EQ(noLevels.getDescriptors().getSize(), 2u);
    EXPECT_EQ(noLevels.getMipCount(), 0u);
}

TEST(ImageModel, CopiesMovesAndViews)
{
    Image image(qvMemory::Buffer{1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, 1, RGBA8, 0, 0, 0);
    image.setAlphaPremultiplied(true);

    Image copy(image);
    EXPECT_NE(copy.getDataPtr(), image.getDataPtr());
    EXPECT_EQ(copy.getData()[7], 8);
    EXPECT_TRUE(copy.getAlphaPremultiplied());
    EXPECT_EQ(copy.getWidth(0), 2u);

    ImageView view(image);
    EXPECT_TRUE(view.isView());
    EXPECT_EQ(view.getDataPtr(), image.getDataPtr());
    EXPECT_EQ(view.getRowByteSize(0), 8u);

    // Building an Image from a view copies the bytes, so it no longer depends on the viewed image.
    Image owned(view);
    EXPECT_NE(owned.getDataPtr(), view.getDataPtr());
    EXPECT_EQ(owned.getData()[0], 1);

    ImageView moved(std::move(view));
    EXPECT_EQ(moved.getDataPtr(), image.getDataPtr());
    EXPECT_EQ(view.getDataPtr(), nullptr);
    EXPECT_EQ(view.getDataByteSize(), 0u);
    // A move takes the bytes but leaves the description, so a moved-from view must be judged by
    // its data pointer or size and not by its width.
    EXPECT_EQ(view.getWidth(0), 2u);

    ImageView assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.getDataPtr(), image.getDataPtr());
    EXPECT_EQ(moved.getDataPtr(), nullptr);
    EXPECT_EQ(moved.getMipCount(), 1u);

    Image target;
    target = std::move(copy);
    EXPECT_EQ(target.getDataByteSize(), 8u);
    EXPECT_EQ(target.getMipCount(), 1u);
}

TEST(ImageModel, SubViewsNeverReachPastTheViewedBytes)
{
    // A description that claims more than the bytes hold: the sub-view is cut to what exists.
    std::vector<unsigned char> bytes(200);
    ImageView view(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()), 8, 4, 1, 2, 4, RGBA8, 0);
    ImageView element(view, 1);
    // Element 1 starts at 172, which leaves 200 - 172 = 28 bytes of its 172.
    EXPECT_EQ(element.getDataByteSize(), 28u);
    ImageView level(view, 1, 3);
    // Level 3 would start at 172 + 168 = 340, past the end, so its size must become 0 and not wrap
    // around below zero.
    EXPECT_EQ(level.getDataByteSize(), 0u);
}
