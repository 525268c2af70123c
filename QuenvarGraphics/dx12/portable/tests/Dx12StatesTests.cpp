/*
 * Checks the blend, depth stencil and raster states: their default descriptions, their setters and
 * the 64-bit keys derived from the descriptions. The expected...Key() helpers rebuild each key
 * from the D3D12 description, field by field, with the shared hash functions, and the tests
 * compare that with getDescriptionKey(). A key is valid from construction on, but after an edit it
 * changes only with the next load(), so the tests load before comparing edited states.
 */
#include "Dx12GoldenHashes.h"

#include <QuenvarGraphics/dx12/portable/Dx12States.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    using dx12Golden::combine;
    using dx12Golden::f4;
    using dx12Golden::f8;

    // Takes the float's bit pattern instead of converting its value; a conversion would turn 1.25f
    // and 1.5f both into 1 and make their keys equal.
    uint32_t bits(float value)
    {
        uint32_t out;
        std::memcpy(&out, &value, 4);
        return out;
    }

    // Hashes the fields one by one and not the struct's memory, whose padding after the 8-bit
    // write mask has no defined content. The booleans are gathered into one flag word that is
    // hashed last.
    uint64_t expectedBlendKey(const D3D12_BLEND_DESC& d)
    {
        uint64_t h = 0x6D3572669B2CDE42ull;
        uint64_t flags = (d.AlphaToCoverageEnable ? 1u : 0u) | (d.IndependentBlendEnable ? 2u : 0u);
        for (int t = 0; t < 8; ++t)
        {
            const D3D12_RENDER_TARGET_BLEND_DESC& r = d.RenderTarget[t];
            // Target t uses bits 2 + 8 * t and 3 + 8 * t, so target 7 ends at bit 59. The shifted
            // value must be 64 bits wide, as target 4 already needs bit 34. Alpha to coverage with
            // blending on target 3 gives bits 0 and 26, or 0x4000001.
            if (r.BlendEnable)
                flags |= 1ull << (2 + 8 * t);
            if (r.LogicOpEnable)
                flags |= 1ull << (3 + 8 * t);
            for (uint32_t x : {uint32_t(r.BlendOp), uint32_t(r.BlendOpAlpha), uint32_t(r.DestBlend), uint32_t(r.DestBlendAlpha),
                               uint32_t(r.LogicOp), uint32_t(r.RenderTargetWriteMask), uint32_t(r.SrcBlend), uint32_t(r.SrcBlendAlpha)})
                h = combine(h, f4(x));
        }
        return combine(h, f8(flags));
    }

    // The stencil fields go in first and the depth fields last, unlike the struct's own order. The
    // fields are chained one after another, so this order belongs to the key's definition.
    uint64_t expectedDepthStencilKey(const D3D12_DEPTH_STENCIL_DESC& d)
    {
        uint64_t h = 0x2D157A98A06F49A8ull;
        for (uint32_t x : {uint32_t(d.StencilEnable), uint32_t(d.StencilReadMask), uint32_t(d.StencilWriteMask),
                           uint32_t(d.FrontFace.StencilFailOp), uint32_t(d.FrontFace.StencilDepthFailOp), uint32_t(d.FrontFace.StencilPassOp),
                           uint32_t(d.FrontFace.StencilFunc), uint32_t(d.BackFace.StencilFailOp), uint32_t(d.BackFace.StencilDepthFailOp),
                           uint32_t(d.BackFace.StencilPassOp), uint32_t(d.BackFace.StencilFunc), uint32_t(d.DepthEnable), uint32_t(d.DepthFunc),
                           uint32_t(d.DepthWriteMask)})
            h = combine(h, f4(x));
        return h;
    }

    // The two float biases go in as bit patterns, while the signed DepthBias is cast: -4 becomes
    // 0xFFFFFFFC.
    uint64_t expectedRasterKey(const D3D12_RASTERIZER_DESC& d)
    {
        uint64_t h = 0xACD58AFCAAF42074ull;
        for (uint32_t x : {uint32_t(d.AntialiasedLineEnable), uint32_t(d.CullMode), uint32_t(d.DepthBias), bits(d.DepthBiasClamp),
                           uint32_t(d.DepthClipEnable), uint32_t(d.FillMode), uint32_t(d.FrontCounterClockwise), uint32_t(d.MultisampleEnable),
                           bits(d.SlopeScaledDepthBias), uint32_t(d.ForcedSampleCount), uint32_t(d.ConservativeRaster)})
            h = combine(h, f4(x));
        return h;
    }

    // Reads the defaults through the getters, which return engine enums; the logic operation is
    // read from the D3D12 description directly.
    TEST(Dx12StatesTest, NewStatesHoldTheDefaultDescriptions)
    {
        Dx12BlendState blend;
        EXPECT_FALSE(blend.getAlphaToCoverage());
        EXPECT_FALSE(blend.getIndependentBlend());
        for (unsigned int t = 0; t < 8; ++t)
        {
            SCOPED_TRACE(t);
            EXPECT_FALSE(blend.getBlendEnabled(t));
            EXPECT_EQ(blend.getSrcBlend(t), BLEND_ONE);
            EXPECT_EQ(blend.getDestBlend(t), BLEND_ZERO);
            EXPECT_EQ(blend.getBlendOp(t), BLEND_OP_ADD);
            EXPECT_EQ(blend.getSrcBlendAlpha(t), BLEND_ONE);
            EXPECT_EQ(blend.getDestBlendAlpha(t), BLEND_ZERO);
            EXPECT_EQ(blend.getBlendOpAlpha(t), BLEND_OP_ADD);
            EXPECT_EQ(blend.getWriteMask(t), COLOR_WRITE_ENABLE_ALL);
            EXPECT_EQ(blend.getDescription().RenderTarget[t].LogicOpEnable, 0);
            EXPECT_EQ(blend.getDescription().RenderTarget[t].LogicOp, 0);
        }

        Dx12DepthStencilState depth;
        EXPECT_TRUE(depth.getDepthEnabled());
        EXPECT_EQ(depth.getDepthWriteMask(), DEPTH_WRITE_MASK_ALL);
        EXPECT_EQ(depth.getDepthFunc(), COMPARISON_LESS);
        EXPECT_FALSE(depth.getStencilEnabled());
        EXPECT_EQ(depth.getStencilReadMask(), 0xFF);
        EXPECT_EQ(depth.getStencilWriteMask(), 0xFF);
        EXPECT_EQ(depth.getFrontFaceFailOp(), STENCIL_OP_KEEP);
        // Front faces increment and back faces decrement on a depth failure, but this has no
        // effect until stencil testing is enabled.
        EXPECT_EQ(depth.getFrontFaceDepthFailOp(), STENCIL_OP_INCR);
        EXPECT_EQ(depth.getFrontFacePassOp(), STENCIL_OP_KEEP);
        EXPECT_EQ(depth.getFrontFaceFunc(), COMPARISON_ALWAYS);
        EXPECT_EQ(depth.getBackFaceFailOp(), STENCIL_OP_KEEP);
        EXPECT_EQ(depth.getBackFaceDepthFailOp(), STENCIL_OP_DECR);
        EXPECT_EQ(depth.getBackFacePassOp(), STENCIL_OP_KEEP);
        EXPECT_EQ(depth.getBackFaceFunc(), COMPARISON_ALWAYS);

        Dx12RasterState raster;
        EXPECT_EQ(raster.getFillMode(), FILL_SOLID);
        EXPECT_EQ(raster.getCullMode(), CULL_BACK);
        // Counterclockwise triangles are front faces here, the opposite of the usual D3D12
        // default.
        EXPECT_TRUE(raster.getFrontCounterClockwise());
        EXPECT_EQ(raster.getDepthBias(), 0);
        EXPECT_EQ(raster.getDepthBiasClamp(), 0.f);
        EXPECT_EQ(raster.getSlopeScaledDepthBias(), 0.f);
        EXPECT_TRUE(raster.getDepthClip());
        EXPECT_FALSE(raster.getMultiSample());
        EXPECT_FALSE(raster.getAntiAliasedLine());
        EXPECT_EQ(raster.getForcedSampleCount(), 0u);
        EXPECT_FALSE(raster.getConservativeRaster());
        EXPECT_EQ(blend.getLoadState(), UNLOADED);
    }

    // No load() is called: the constructor alone must leave a key that matches the defaults.
    TEST(Dx12StatesTest, DefaultKeysMatchTheirDefinitionFromConstructionOn)
    {
        Dx12BlendState blend;
        Dx12DepthStencilState depth;
        Dx12RasterState raster;
        EXPECT_EQ(blend.getDescriptionKey(), expectedBlendKey(blend.getDescription()));
        EXPECT_EQ(depth.getDescriptionKey(), expectedDepthStencilKey(depth.getDescription()));
        EXPECT_EQ(raster.getDescriptionKey(), expectedRasterKey(raster.getDescription()));
        EXPECT_NE(blend.getDescriptionKey(), 0u);
    }

    TEST(Dx12StatesTest, EditedStatesKeyAsTheirDefinitionSaysOnceLoaded)
    {
        Dx12BlendState blend;
        blend.setAlphaToCoverage(true);
        // Only target 3 is enabled, so a flag put at another target's bit would change the key.
        blend.setBlendEnabled(true, 3);
        blend.setSrcBlend(BLEND_SRC_ALPHA, 3);
        blend.setDestBlend(BLEND_INV_SRC_ALPHA, 3);
        blend.setWriteMask(COLOR_WRITE_ENABLE_RED, 5);
        // Refreshes the key after the edits; without it the comparison below would see the key of
        // the defaults.
        ASSERT_TRUE(blend.load());
        EXPECT_EQ(blend.getLoadState(), LOADED);
        EXPECT_EQ(blend.getDescriptionKey(), expectedBlendKey(blend.getDescription()));

        Dx12DepthStencilState depth;
        depth.setStencilEnabled(true);
        depth.setStencilReadMask(0x0F);
        depth.setBackFaceFunc(COMPARISON_GREATER);
        depth.setDepthWriteMask(DEPTH_WRITE_MASK_ZERO);
        depth.load();
        EXPECT_EQ(depth.getDescriptionKey(), expectedDepthStencilKey(depth.getDescription()));

        Dx12RasterState raster;
        raster.setCullMode(CULL_NONE);
        raster.setDepthBias(-4);
        // A fractional clamp checks that the float bits are hashed: converted to an integer, 0.5
        // would be lost as 0.
        raster.setDepthBiasClamp(0.5f);
        raster.setForcedSampleCount(4);
        raster.setConservativeRaster(true);
        raster.load();
        EXPECT_TRUE(raster.getConservativeRaster());
        EXPECT_EQ(raster.getDescriptionKey(), expectedRasterKey(raster.getDescription()));
        raster.unload();
        EXPECT_EQ(raster.getLoadState(), UNLOADED);
    }

    TEST(Dx12StatesTest, TargetsAbove7AddressTarget7AndTheScissorIsAlwaysOn)
    {
        Dx12BlendState blend;
        // Target 9 is clamped to 7 and not wrapped, which would have reached target 1. The getter
        // clamps as well: 200 reads target 7, where wrapping would give target 0 and its default.
        blend.setSrcBlend(BLEND_DEST_COLOR, 9);
        EXPECT_EQ(blend.getSrcBlend(7), BLEND_DEST_COLOR);
        EXPECT_EQ(blend.getSrcBlend(6), BLEND_ONE);
        EXPECT_EQ(blend.getSrcBlend(200), BLEND_DEST_COLOR);

        Dx12RasterState raster;
        // A copy is needed, since a reference would show the same object on both sides of the
        // comparison.
        const D3D12_RASTERIZER_DESC before = raster.getDescription();
        raster.setScissor(false);
        EXPECT_TRUE(raster.getScissor());
        // Comparing raw memory works for this struct because its fields are all four bytes wide
        // and leave no padding.
        EXPECT_EQ(std::memcmp(&before, &raster.getDescription(), sizeof(before)), 0);
    }

    TEST(Dx12StatesTest, KeysTellApartWhatDiffersAndOnlyLoadRefreshesThem)
    {
        Dx12BlendState a, b;
        // Two separate objects with equal descriptions must give equal keys, so the key cannot
        // depend on the object itself.
        a.load();
        b.load();
        EXPECT_EQ(a.getDescriptionKey(), b.getDescriptionKey());

        Dx12BlendState on0, on4;
        // Targets 0 and 4 use flag bits 2 and 34, which are 32 apart; a flag word cut to 32 bits
        // could not tell them apart reliably.
        on0.setBlendEnabled(true, 0);
        on4.setBlendEnabled(true, 4);
        on0.load();
        on4.load();
        EXPECT_NE(on0.getDescriptionKey(), on4.getDescriptionKey());

        Dx12RasterState slope1, slope2;
        // Both values have the integer part 1, so only their bit patterns separate the keys.
        slope1.setSlopeScaledDepthBias(1.25f);
        slope2.setSlopeScaledDepthBias(1.5f);
        slope1.load();
        slope2.load();
        EXPECT_NE(slope1.getDescriptionKey(), slope2.getDescriptionKey());

        // Edited and not loaded again: the old key stays.
        Dx12DepthStencilState depth;
        depth.load();
        // Stored by value, so it can be compared with the key both before and after the second
        // load.
        const uint64_t loaded = depth.getDescriptionKey();
        depth.setDepthFunc(COMPARISON_GREATER);
        EXPECT_EQ(depth.getDescriptionKey(), loaded);
        depth.load();
        EXPECT_NE(depth.getDescriptionKey(), loaded);
    }
}
