/*
 * Checks the shader resource and unordered access descriptions built for structured buffers from
 * an element count and an element size. Both views are expected to agree on the two numbers.
 */
#include <QuenvarGraphics/dx12/portable/Dx12Descriptions.h>

#include <gtest/gtest.h>

using namespace qvGraphics::dx12;

namespace
{
    TEST(Dx12DescriptionsTest, BufferViewsCountTheElementsAndNeverComeOutEmpty)
    {
        struct Case
        {
            uint32_t count, size, expectedCount, expectedStride;
        };
        // A zero count or size is raised to 1, each independently of the other: 0 x 16 becomes one
        // element of 16 bytes, and 7 x 0 becomes seven of 1 byte.
        const Case cases[] = {{10, 12, 10, 12}, {0, 0, 1, 1}, {0, 16, 1, 16}, {7, 0, 7, 1}};
        for (const Case& test : cases)
        {
            const D3D12_SHADER_RESOURCE_VIEW_DESC shader = bufferShaderResourceViewOf(test.count, test.size);
            EXPECT_EQ(shader.ViewDimension, D3D12_SRV_DIMENSION_BUFFER);
            // A structured view has no typed format; the stride describes its elements instead.
            EXPECT_EQ(shader.Format, DXGI_FORMAT_UNKNOWN);
            EXPECT_EQ(shader.Shader4ComponentMapping, 0x1688u);
            EXPECT_EQ(shader.Buffer.FirstElement, 0u);
            EXPECT_EQ(shader.Buffer.NumElements, test.expectedCount) << test.count << " x " << test.size;
            EXPECT_EQ(shader.Buffer.StructureByteStride, test.expectedStride) << test.count << " x " << test.size;
            const D3D12_UNORDERED_ACCESS_VIEW_DESC access = bufferUnorderedAccessViewOf(test.count, test.size);
            EXPECT_EQ(access.ViewDimension, D3D12_UAV_DIMENSION_BUFFER);
            EXPECT_EQ(access.Buffer.NumElements, test.expectedCount);
            EXPECT_EQ(access.Buffer.StructureByteStride, test.expectedStride);
            EXPECT_EQ(access.Buffer.CounterOffsetInBytes, 0u);
        }
    }
}
