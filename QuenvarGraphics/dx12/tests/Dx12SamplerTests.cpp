/*
 * Checks a sampler's default settings, the life of its descriptor heap, and how it adjusts values
 * the device cannot take. Settings are read back through the getters, while the descriptor is
 * inspected through the heap record that load fills and unload clears. Releasing the heap is
 * deferred, so the engine's requests are flushed before its reference count is examined. The
 * filter test asks the device for its capabilities first and expects a different outcome for each
 * answer.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12Sampler.h>

#include <cfloat>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    using Dx12SamplerTest = Dx12FreshEngineTest;

    TEST_F(Dx12SamplerTest, ANewSamplerIsTrilinearWrappingAtAnisotropyFourAndLoadsItsOwnDescriptor)
    {
        Dx12Sampler sampler;
        EXPECT_EQ(sampler.getFilter(), FILTER_MIN_MAG_MIP_LINEAR);
        // The engine's value equals D3D12's own number for this filter, 0x15, which the filter
        // test relies on when it casts between the two enums.
        EXPECT_EQ(static_cast<unsigned int>(sampler.getFilter()), 21u);
        EXPECT_EQ(sampler.getAddressModeU(), TEXTURE_ADDRESS_WRAP);
        EXPECT_EQ(sampler.getAddressModeV(), TEXTURE_ADDRESS_WRAP);
        EXPECT_EQ(sampler.getAddressModeW(), TEXTURE_ADDRESS_WRAP);
        EXPECT_EQ(sampler.getMipLodBias(), 0.f);
        EXPECT_EQ(sampler.getMaxAnisotropy(), 4u);
        EXPECT_EQ(sampler.getComparisonFunc(), COMPARISON_ALWAYS);
        EXPECT_EQ(sampler.getMinLod(), 0.f);
        EXPECT_EQ(sampler.getMaxLod(), FLT_MAX);
        // No default sampler is published yet.
        EXPECT_EQ(sampler.getHeapRecord(), nullptr);

        ASSERT_TRUE(sampler.load());
        EXPECT_EQ(sampler.getLoadState(), LOADED);
        ASSERT_NE(sampler.getHeapRecord(), nullptr);
        ID3D12DescriptorHeap* heap = sampler.getHeapRecord()->heap;
        ASSERT_NE(heap, nullptr);
        EXPECT_EQ(descriptionOf(heap).Type, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
        EXPECT_EQ(descriptionOf(heap).NumDescriptors, 1u);
        // Without the shader-visible flag the heap is only a source to copy descriptors from;
        // shaders cannot read it directly.
        EXPECT_EQ(descriptionOf(heap).Flags, D3D12_DESCRIPTOR_HEAP_FLAG_NONE);

        // Unloaded, it points back at the default record; the heap goes only after the GPU.
        heap->AddRef();
        // The reference just added keeps the heap pointer valid after the unload.
        sampler.unload();
        EXPECT_EQ(sampler.getHeapRecord(), nullptr);
        EXPECT_EQ(sampler.getLoadState(), UNLOADED);
        engine->flushRequests();
        engine->flushRequests();
        // Release returns the count that remains, so zero proves that the sampler's reference is
        // gone and the test held the last one.
        EXPECT_EQ(heap->Release(), 0u);
    }

    TEST_F(Dx12SamplerTest, AnisotropyIsClampedToOneToSixteen)
    {
        Dx12Sampler sampler;
        // Pairs of requested and expected values: 0 rises to 1, 32 drops to 16, and 7 passes
        // through unchanged.
        const unsigned int cases[][2] = {{0, 1}, {1, 1}, {16, 16}, {32, 16}, {7, 7}};
        for (const auto& test : cases)
        {
            sampler.setMaxAnisotropy(test[0]);
            EXPECT_EQ(sampler.getMaxAnisotropy(), test[1]) << test[0];
        }
    }

    TEST_F(Dx12SamplerTest, AMinimumFilterWithoutTiledResourcesTierTwoFallsBackToLinearOnce)
    {
        D3D12_FEATURE_DATA_D3D12_OPTIONS options = {};
        ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS, &options, sizeof(options)), S_OK);
        probeNote("tiled-resources tier " + std::to_string(options.TiledResourcesTier));
        Dx12Sampler sampler;
        sampler.setResourceName("reducing");
        sampler.setFilter(static_cast<FILTER>(D3D12_FILTER_MINIMUM_MIN_MAG_MIP_LINEAR));
        ASSERT_TRUE(sampler.load());
        // Loading again must succeed without logging a second time, as the whole message list is
        // compared with a single line below.
        ASSERT_TRUE(sampler.load());
        const std::string line =
            "Sampler 'reducing' requesting a MINIMUM / MAXIMUM filtering, but device doesn't support it "
            "(TiledResourceTier < 2). Defaulting to a simple LINEAR one.";
        // Tier 2 is the level at which D3D12 guarantees minimum and maximum filtering. Below it
        // the stored filter itself changes to linear; from it upwards the request is kept and
        // nothing is logged.
        if (options.TiledResourcesTier < D3D12_TILED_RESOURCES_TIER_2)
        {
            EXPECT_EQ(log.messagesFrom("Dx12Sampler"), std::vector<std::string>{line});
            EXPECT_EQ(static_cast<unsigned int>(sampler.getFilter()), 21u);
        }
        else
        {
            EXPECT_TRUE(log.messagesFrom("Dx12Sampler").empty());
            EXPECT_EQ(static_cast<unsigned int>(sampler.getFilter()),
                      static_cast<unsigned int>(D3D12_FILTER_MINIMUM_MIN_MAG_MIP_LINEAR));
        }
    }
}
