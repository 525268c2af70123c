/*
 * Checks three steps of a GPU copy without a device: whether checkGpuCopy accepts it, which kind
 * of copy gpuCopyKindOf chooses, and which bytes bufferCopyRangeOf moves between two buffers.
 * Tables feed parameterized tests for the first and the last, and a single test goes through pairs
 * of dimensions for the second. The helpers build descriptions and copy boxes in memory. All three
 * functions take the destination before the source, which matters when adding a row.
 */
#include <QuenvarGraphics/dx12/portable/Dx12BufferSettingsHelper.h>
#include <QuenvarGraphics/dx12/portable/Dx12Descriptions.h>

#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <string>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    // Starts from a buffer's description and overwrites what makes it a texture, so fields not set
    // here keep the buffer's values. The check reads 0 mips as the full chain.
    D3D12_RESOURCE_DESC texture(D3D12_RESOURCE_DIMENSION dimension, uint64_t width, uint32_t height, uint16_t depth,
                                uint16_t mips, DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM)
    {
        D3D12_RESOURCE_DESC description = bufferDescriptionOf(width);
        description.Dimension = dimension;
        description.Height = height;
        description.DepthOrArraySize = depth;
        description.MipLevels = mips;
        description.Format = format;
        return description;
    }

    // Right, bottom and back are exclusive ends: (0, 8) covers texels 0 to 7. Bottom and back are
    // 1 so that the box is one row high and one slice deep, which suits buffers and textures
    // alike.
    ResourceGpuCopyDescriptor partial(unsigned int left, unsigned int right, unsigned int dstX = 0,
                                      unsigned int srcSubresource = 0, unsigned int dstSubresource = 0)
    {
        ResourceGpuCopyDescriptor descriptor;
        descriptor._partialCopy = true;
        descriptor._srcLeft = left;
        descriptor._srcRight = right;
        descriptor._srcBottom = 1;
        descriptor._srcBack = 1;
        descriptor._dstX = dstX;
        descriptor._srcSubresource = srcSubresource;
        descriptor._dstSubresource = dstSubresource;
        return descriptor;
    }

    ResourceGpuCopyDescriptor whole()
    {
        return ResourceGpuCopyDescriptor();
    }

    struct CheckCase
    {
        const char* name;
        D3D12_RESOURCE_DESC destination;
        D3D12_RESOURCE_DESC source;
        bool sourceInReadback;
        ResourceGpuCopyDescriptor descriptor;
        // Empty when the copy is accepted.
        std::string expectedLog;
    };

    // Stops before the closing quote of 'Src', because the texts go on in different ways. It has
    // to stay above checkCases, whose rows read it during initialization, which follows the order
    // of definition within a file.
    const std::string partialOpening = "Resource 'Dst' requesting a partial GPU copy from 'Src";

    // Seven mips are the full chain of 64 x 64: 64, 32, 16, 8, 4, 2, 1. Mip 3 is therefore 64 >> 3
    // = 8 wide, the limit that the mip rows below probe from both sides.
    const D3D12_RESOURCE_DESC square64 = texture(D3D12_RESOURCE_DIMENSION_TEXTURE2D, 64, 64, 1, 7);

    // The readback row also breaks the range and subresource rules, so its text shows that the
    // heap is checked first. Subresources count mips, slices and planes: D24_UNORM_S8_UINT with
    // one mip and one slice has 1 x 1 x 2 = 2, so index 1 is accepted and 2 refused. The extent on
    // the destination is the offset plus the box's width: offset 4 and box (0, 8) give (4, 12),
    // too far for a mip 8 wide.
    const CheckCase checkCases[] = {
        {"ReadbackSourceIsRefusedBeforeAnyOtherCheck", bufferDescriptionOf(16), square64, true, partial(0, 99, 0, 50, 50),
         "Resource 'Dst' requesting a GPU copy from 'Src', but source resource is from a READBACK heap. READBACK heaps "
         "cannot be sources for GPU copy. Aborting."},
        {"EqualBuffersCopyWhole", bufferDescriptionOf(16), bufferDescriptionOf(16), false, whole(), ""},
        {"WholeBufferFromTextureHasDifferentDimensions", bufferDescriptionOf(64), square64, false, whole(),
         "Resource 'Dst' requesting a full GPU copy from 'Src'. However, they are of different dimensions (buffer vs "
         "texture). Aborting."},
        {"WholeCopyOfTexturesOfOtherSizesNamesBothDestinationFirst",
         texture(D3D12_RESOURCE_DIMENSION_TEXTURE2D, 32, 16, 2, 3), texture(D3D12_RESOURCE_DIMENSION_TEXTURE2D, 64, 8, 1, 4),
         false, whole(),
         "Resource 'Dst' requesting a full GPU copy from 'Src'. However, Their (size) [mips] are not the same : (32 x 16 "
         "x 2) [3] vs. (64 x 8 x 1) [4]. Aborting."},
        {"WholeCopyOfBuffersOfOtherSizesIsRefused", bufferDescriptionOf(16), bufferDescriptionOf(32), false, whole(),
         "Resource 'Dst' requesting a full GPU copy from 'Src'. However, Their (size) [mips] are not the same : (16 x 1 "
         "x 1) [1] vs. (32 x 1 x 1) [1]. Aborting."},
        {"DepthStencilHasTwoPlanesSoSubresourceOneExists",
         texture(D3D12_RESOURCE_DIMENSION_TEXTURE2D, 4, 4, 1, 1, DXGI_FORMAT_D24_UNORM_S8_UINT), square64, false,
         partial(0, 1, 0, 0, 1), ""},
        {"DepthStencilStopsAtTwoSubresources",
         texture(D3D12_RESOURCE_DIMENSION_TEXTURE2D, 4, 4, 1, 1, DXGI_FORMAT_D24_UNORM_S8_UINT), square64, false,
         partial(0, 1, 0, 0, 2),
         partialOpening + "', to its subresource [2]. However, destination is described as having only 2 subresources. "
                          "Aborting."},
        {"ColourTextureOfOneMipHasOneSubresource", texture(D3D12_RESOURCE_DIMENSION_TEXTURE2D, 4, 4, 1, 1), square64, false,
         partial(0, 1, 0, 0, 1),
         partialOpening + "', to its subresource [1]. However, destination is described as having only 1 subresources. "
                          "Aborting."},
        {"UnsetMipCountMeansTheFullChain", square64, texture(D3D12_RESOURCE_DIMENSION_TEXTURE2D, 64, 64, 1, 0), false,
         partial(0, 8, 0, 7, 3),
         partialOpening + "', from its subresource [7]. However, source is described as having only 7 subresources. "
                          "Aborting."},
        {"MipThreeOfSixtyFourAcceptsEight", square64, square64, false, partial(0, 8, 0, 3, 3), ""},
        {"MipThreeOfSixtyFourRefusesNine", square64, square64, false, partial(0, 9, 0, 3, 3),
         partialOpening + "'. However, X coordinates are incorrect for source. Source width at requested subresource is "
                          "8 while request's extent is (0, 9). Aborting."},
        {"DestinationRangeIsCheckedAtItsOwnMip", square64, square64, false, partial(0, 8, 4, 0, 3),
         partialOpening + "'. However, X coordinates are incorrect for destination. Destination width at requested "
                          "subresource is 8 while request's extent is (4, 12). Aborting."},
        {"RangeEndingBeforeItStartsIsRefused", bufferDescriptionOf(64), bufferDescriptionOf(64), false, partial(10, 4),
         partialOpening + "'. However, X coordinates are incorrect for source. Source width at requested subresource is "
                          "64 while request's extent is (10, 4). Aborting."},
        {"BufferRowsPastTheFirstAreRefused", bufferDescriptionOf(64), bufferDescriptionOf(64), false,
         [] {
             // A buffer counts as one row of bytes, so bottom 2 exceeds its height of 1 while X
             // (0, 4) still fits in 64.
             ResourceGpuCopyDescriptor descriptor = partial(0, 4);
             descriptor._srcBottom = 2;
             return descriptor;
         }(),
         partialOpening + "'. However, Y coordinates are incorrect for source. Source height at requested subresource is "
                          "1 while request's extent is (0, 2). Aborting."},
        {"DepthRangeIsCheckedOnTheDestination", texture(D3D12_RESOURCE_DIMENSION_TEXTURE3D, 8, 8, 2, 1),
         texture(D3D12_RESOURCE_DIMENSION_TEXTURE3D, 8, 8, 4, 1), false,
         [] {
             // Back 3 fits the source's depth of 4 but not the destination's 2; X (0, 8) and Y (0,
             // 1) fit both, which leaves Z as the one thing to refuse.
             ResourceGpuCopyDescriptor descriptor = partial(0, 8);
             descriptor._srcBack = 3;
             return descriptor;
         }(),
         partialOpening + "'. However, Z coordinates are incorrect for destination. Destination depth at requested "
                          "subresource is 2 while request's extent is (0, 3). Aborting."},
        {"AllZeroBoxOfBuffersIsAccepted", bufferDescriptionOf(16), bufferDescriptionOf(64), false,
         [] {
             // A partial copy whose box is left at its defaults is accepted even though the
             // buffers differ in size; rangeCases shows the bytes it then copies.
             ResourceGpuCopyDescriptor descriptor;
             descriptor._partialCopy = true;
             return descriptor;
         }(),
         ""},
    };

    class Dx12GpuCopyCheckTest : public testing::TestWithParam<CheckCase>
    {
    };

    TEST_P(Dx12GpuCopyCheckTest, RefusesWithItsTextOrAccepts)
    {
        const CheckCase& test = GetParam();
        qvTestSupport::GraphicsLogCapture log;
        const bool accepted = Dx12BufferSettingsHelper::checkGpuCopy({"Dst", test.destination, false},
                                                                     {"Src", test.source, test.sourceInReadback},
                                                                     test.descriptor);
        EXPECT_EQ(accepted, test.expectedLog.empty());
        if (test.expectedLog.empty())
            EXPECT_TRUE(log.entries.empty()) << log.lastMessage();
        else
        {
            // Exactly one entry means the check stops at the first rule broken instead of listing
            // them all.
            ASSERT_EQ(log.entries.size(), 1u);
            EXPECT_TRUE(log.contains(test.expectedLog, "Dx12BufferSettingsHelper")) << log.lastMessage();
        }
    }

    INSTANTIATE_TEST_SUITE_P(Cases, Dx12GpuCopyCheckTest, testing::ValuesIn(checkCases),
                             [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

    // One capture spans the whole test, so the order of the calls counts: the supported pairs come
    // first and must leave it empty before the unsupported ones write to it.
    TEST(Dx12GpuCopyPlanTest, DimensionsChooseTheCopyAndUnsupportedPairsAreLogged)
    {
        const D3D12_RESOURCE_DESC buffer = bufferDescriptionOf(64);
        const D3D12_RESOURCE_DESC line = texture(D3D12_RESOURCE_DIMENSION_TEXTURE1D, 64, 1, 1, 1);
        const D3D12_RESOURCE_DESC plane = texture(D3D12_RESOURCE_DIMENSION_TEXTURE2D, 8, 8, 1, 1);
        qvTestSupport::GraphicsLogCapture log;
        // A whole copy is chosen even for a buffer and a texture; refusing that pair is left to
        // checkGpuCopy.
        EXPECT_EQ(gpuCopyKindOf(buffer, plane, whole()), Dx12GpuCopyKind::WHOLE_RESOURCE);
        EXPECT_EQ(gpuCopyKindOf(buffer, buffer, partial(0, 1)), Dx12GpuCopyKind::BUFFER_RANGE);
        EXPECT_EQ(gpuCopyKindOf(plane, plane, partial(0, 1)), Dx12GpuCopyKind::TEXTURE_SUBRESOURCES);
        EXPECT_EQ(gpuCopyKindOf(buffer, plane, partial(0, 1)), Dx12GpuCopyKind::TEXTURE_TO_BUFFER);
        EXPECT_EQ(gpuCopyKindOf(plane, buffer, partial(0, 1)), Dx12GpuCopyKind::BUFFER_TO_TEXTURE);
        EXPECT_TRUE(log.entries.empty());
        EXPECT_EQ(gpuCopyKindOf(line, line, partial(0, 1)), Dx12GpuCopyKind::UNSUPPORTED);
        EXPECT_TRUE(log.contains("Requested a partial GPU copy. Both resources have the same dimension, but can't "
                                 "process it as it is unsupported.",
                                 "Dx12BufferCopier"));
        // The first message is still in the capture, but it speaks of the same dimension, so it
        // cannot satisfy the search for different dimensions.
        EXPECT_EQ(gpuCopyKindOf(line, buffer, partial(0, 1)), Dx12GpuCopyKind::UNSUPPORTED);
        EXPECT_TRUE(log.contains("Requested a partial GPU copy. Both resources have different dimensions, but can't "
                                 "process it as it is unsupported.",
                                 "Dx12BufferCopier"));
    }

    struct RangeCase
    {
        const char* name;
        uint64_t destinationSize;
        uint64_t sourceSize;
        ResourceGpuCopyDescriptor descriptor;
        // In the order source offset, destination offset, byte count: {8, 40, 16} reads bytes 8 to
        // 23 and writes them to 40 to 55.
        Dx12BufferCopyRange expected;
    };

    // A box with equal left and right means everything from the offset on, not nothing: a source
    // of 32 bytes read from 20 leaves 32 - 20 = 12, which the destination of 64 can hold from
    // offset 4.
    const RangeCase rangeCases[] = {
        {"BoxMovesItsBytesBetweenTheOffsets", 64, 64, partial(8, 24, 40), {8, 40, 16}},
        {"AllZeroBoxCopiesTheShorterBuffer", 16, 64,
         [] {
             // Left and right are both 0, so the count comes from the sizes: the destination's 16
             // bytes, not the source's 64.
             ResourceGpuCopyDescriptor descriptor;
             descriptor._partialCopy = true;
             return descriptor;
         }(),
         {0, 0, 16}},
        {"AllZeroBoxIntoTheLongerBufferReadsOnlyTheSource", 64, 16,
         [] {
             // The mirror of the row above: now the source is the shorter, and reading 64 bytes
             // would run past its 16.
             ResourceGpuCopyDescriptor descriptor;
             descriptor._partialCopy = true;
             return descriptor;
         }(),
         {0, 0, 16}},
        {"EmptyRangeAtAnOffsetCopiesToTheEndOfTheShorter", 64, 32, partial(20, 20, 4), {20, 4, 12}},
        {"RangeSpanningTheRowStaysOnTheRow", 64, 64,
         [] {
             // Top 0 and bottom 1 state the buffer's single row outright; the count stays 12 - 4 =
             // 8, from X alone.
             ResourceGpuCopyDescriptor descriptor = partial(4, 12);
             descriptor._srcTop = 0;
             descriptor._srcBottom = 1;
             return descriptor;
         }(),
         {4, 0, 8}},
    };

    class Dx12BufferCopyRangeTest : public testing::TestWithParam<RangeCase>
    {
    };

    TEST_P(Dx12BufferCopyRangeTest, StaysInsideBothBuffers)
    {
        const RangeCase& test = GetParam();
        const Dx12BufferCopyRange range =
            bufferCopyRangeOf(bufferDescriptionOf(test.destinationSize), bufferDescriptionOf(test.sourceSize), test.descriptor);
        EXPECT_EQ(range.sourceOffset, test.expected.sourceOffset);
        EXPECT_EQ(range.destinationOffset, test.expected.destinationOffset);
        EXPECT_EQ(range.byteCount, test.expected.byteCount);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, Dx12BufferCopyRangeTest, testing::ValuesIn(rangeCases),
                             [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });
}
