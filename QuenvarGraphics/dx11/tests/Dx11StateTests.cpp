/*
 * Checks on a live Direct3D 11 device that blend, depth-stencil, raster and sampler settings
 * arrive in the objects the device holds. Most tests fetch a state from its manager by name,
 * change it through setters, call load() and read the description back with GetDesc, so the
 * comparison is with the device and not with the wrapper's own copy. Setters change only the
 * wrapper; another load() is needed before the device object follows. The fixture starts the main
 * system before each test and kills it afterwards.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/dx11/Dx11Sampler.h>
#include <QuenvarGraphics/dx11/Dx11States.h>

#include <cfloat>
#include <cstring>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    using Dx11StateTest = qvTestSupport::Dx11Test;

    TEST_F(Dx11StateTest, DefaultBlendStateOnTheDeviceHasOneZeroAddAndFullWriteMaskOnEveryTarget)
    {
        // The manager hands out its general type; the downcast holds because the fixture starts
        // the engine with the Direct3D 11 back-end.
        auto* state = static_cast<Dx11BlendState*>(BlendStateManager::getInstanceRef().createOrRetrieve("opaque"));
        ASSERT_TRUE(state->load());
        D3D11_BLEND_DESC description;
        state->getStateObject()->GetDesc(&description);
        EXPECT_FALSE(description.AlphaToCoverageEnable);
        EXPECT_FALSE(description.IndependentBlendEnable);
        // All eight slots are compared, although Direct3D uses only slot 0 while independent
        // blending is off.
        for (const D3D11_RENDER_TARGET_BLEND_DESC& target : description.RenderTarget)
        {
            EXPECT_FALSE(target.BlendEnable);
            EXPECT_EQ(target.SrcBlend, D3D11_BLEND_ONE);
            EXPECT_EQ(target.DestBlend, D3D11_BLEND_ZERO);
            EXPECT_EQ(target.BlendOp, D3D11_BLEND_OP_ADD);
            EXPECT_EQ(target.SrcBlendAlpha, D3D11_BLEND_ONE);
            EXPECT_EQ(target.DestBlendAlpha, D3D11_BLEND_ZERO);
            EXPECT_EQ(target.BlendOpAlpha, D3D11_BLEND_OP_ADD);
            EXPECT_EQ(target.RenderTargetWriteMask, D3D11_COLOR_WRITE_ENABLE_ALL);
        }
    }

    // Index 12 is past the eight targets Direct3D 11 has, so the setters store it in slot 7, the
    // last one. Slot 0 is checked as well, to show that the write did not spread.
    TEST_F(Dx11StateTest, BlendTargetIndexAbove7AddressesTarget7AndReachesTheDeviceAtTheNextLoad)
    {
        auto* state = static_cast<Dx11BlendState*>(BlendStateManager::getInstanceRef().createOrRetrieve("alpha"));
        ASSERT_TRUE(state->load());
        // This pointer holds no reference of its own, so its description has to be read before the
        // second load() replaces the state object.
        ID3D11BlendState* first = state->getStateObject();
        // With independent blending off, Direct3D would apply slot 0 to every target and the value
        // in slot 7 would have no effect.
        state->setIndependentBlend(true);
        state->setSrcBlend(BLEND_SRC_ALPHA, 12);
        state->setBlendEnabled(true, 12);
        EXPECT_EQ(state->getSrcBlend(7), BLEND_SRC_ALPHA);
        EXPECT_EQ(state->getSrcBlend(0), BLEND_ONE);

        D3D11_BLEND_DESC description;
        first->GetDesc(&description);
        // The setters have already run, yet the object from the first load still has ONE here:
        // state objects are immutable, so a change needs a new one.
        EXPECT_EQ(description.RenderTarget[7].SrcBlend, D3D11_BLEND_ONE);
        ASSERT_TRUE(state->load());
        state->getStateObject()->GetDesc(&description);
        EXPECT_EQ(description.RenderTarget[7].SrcBlend, D3D11_BLEND_SRC_ALPHA);
        EXPECT_TRUE(description.RenderTarget[7].BlendEnable);
        EXPECT_EQ(description.RenderTarget[0].SrcBlend, D3D11_BLEND_ONE);
    }

    TEST_F(Dx11StateTest, DefaultDepthStencilAndRasterStatesOnTheDevice)
    {
        auto* depth = static_cast<Dx11DepthStencilState*>(DepthStencilStateManager::getInstanceRef().createOrRetrieve("depth"));
        ASSERT_TRUE(depth->load());
        D3D11_DEPTH_STENCIL_DESC depthDescription;
        depth->getStateObject()->GetDesc(&depthDescription);
        EXPECT_TRUE(depthDescription.DepthEnable);
        EXPECT_EQ(depthDescription.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ALL);
        EXPECT_EQ(depthDescription.DepthFunc, D3D11_COMPARISON_LESS);
        EXPECT_FALSE(depthDescription.StencilEnable);
        EXPECT_EQ(depthDescription.StencilReadMask, 0xFF);
        EXPECT_EQ(depthDescription.StencilWriteMask, 0xFF);
        // The device reports default face operations while the stencil test is off: they show once it is on.
        depth->setStencilEnabled(true);
        ASSERT_TRUE(depth->load());
        depth->getStateObject()->GetDesc(&depthDescription);
        EXPECT_EQ(depthDescription.FrontFace.StencilFailOp, D3D11_STENCIL_OP_KEEP);
        // On a depth failure front faces count up and back faces count down, so a mix-up of the
        // two faces would show in this pair of checks.
        EXPECT_EQ(depthDescription.FrontFace.StencilDepthFailOp, D3D11_STENCIL_OP_INCR);
        EXPECT_EQ(depthDescription.FrontFace.StencilPassOp, D3D11_STENCIL_OP_KEEP);
        EXPECT_EQ(depthDescription.FrontFace.StencilFunc, D3D11_COMPARISON_ALWAYS);
        EXPECT_EQ(depthDescription.BackFace.StencilDepthFailOp, D3D11_STENCIL_OP_DECR);
        EXPECT_EQ(depthDescription.BackFace.StencilFunc, D3D11_COMPARISON_ALWAYS);

        auto* raster = static_cast<Dx11RasterState*>(RasterStateManager::getInstanceRef().createOrRetrieve("raster"));
        // D3D11_RASTERIZER_DESC has no field for either setting, so this back-end ignores both
        // setters and the getters keep answering false and 0.
        raster->setConservativeRaster(true);
        raster->setForcedSampleCount(4);
        EXPECT_FALSE(raster->getConservativeRaster());
        EXPECT_EQ(raster->getForcedSampleCount(), 0u);
        ASSERT_TRUE(raster->load());
        D3D11_RASTERIZER_DESC rasterDescription;
        raster->getStateObject()->GetDesc(&rasterDescription);
        EXPECT_EQ(rasterDescription.FillMode, D3D11_FILL_SOLID);
        EXPECT_EQ(rasterDescription.CullMode, D3D11_CULL_BACK);
        // Direct3D's own default is FALSE, so this value can only come from the engine's
        // description.
        EXPECT_TRUE(rasterDescription.FrontCounterClockwise);
        EXPECT_TRUE(rasterDescription.DepthClipEnable);
        EXPECT_FALSE(rasterDescription.ScissorEnable);
        EXPECT_FALSE(rasterDescription.MultisampleEnable);
    }

    TEST_F(Dx11StateTest, ReloadingReplacesTheStateObjectAndUnloadReleasesIt)
    {
        auto* raster = static_cast<Dx11RasterState*>(RasterStateManager::getInstanceRef().createOrRetrieve("reloaded"));
        ASSERT_TRUE(raster->load());
        // The ComPtr keeps the first object alive across the reload. Were it freed, the new object
        // could be given the same address and the inequality check would mean nothing.
        ComPtr<ID3D11RasterizerState> first = raster->getStateObject();
        // The change is necessary: Direct3D 11 returns the existing object when asked for a state
        // with an identical description, and the two pointers would then be equal.
        raster->setCullMode(CULL_NONE);
        ASSERT_TRUE(raster->load());
        EXPECT_NE(raster->getStateObject(), first.Get());
        D3D11_RASTERIZER_DESC description;
        raster->getStateObject()->GetDesc(&description);
        EXPECT_EQ(description.CullMode, D3D11_CULL_NONE);
        raster->unload();
        EXPECT_EQ(raster->getStateObject(), nullptr);
        EXPECT_EQ(raster->getLoadState(), UNLOADED);
    }

    // Wine's device accepts every blend, depth-stencil and raster description, so their refusal cannot be
    // provoked here; a sampler with address mode 0 is refused.
    TEST_F(Dx11StateTest, SamplerTheDeviceRefusesIsLoggedAndLeftUnloaded)
    {
        auto* sampler = static_cast<Dx11Sampler*>(SamplerManager::getInstanceRef().createOrRetrieve("badSampler"));
        // The first load succeeds, so the refused one below has a live sampler to drop; the null
        // check at the end then proves that the old object does not linger.
        ASSERT_TRUE(sampler->load());
        // Direct3D's address modes start at 1, so 0 names none of them and the cast is the only
        // way to pass it.
        sampler->setAddressModeU(static_cast<TEXTURE_ADDRESS_MODE>(0));
        EXPECT_FALSE(sampler->load());
        EXPECT_TRUE(logged("Sampler State creation failed...", "Dx11Sampler"));
        EXPECT_EQ(sampler->getLoadState(), UNLOADED);
        EXPECT_EQ(sampler->getSamplerState(), nullptr);
    }

    TEST_F(Dx11StateTest, DefaultSamplerOnTheDeviceIsTrilinearWrappingWithEveryLevel)
    {
        // Plain get() creates nothing and no load() follows, so the test passes only if the
        // engine's start has already registered and loaded this sampler.
        auto* sampler = static_cast<Dx11Sampler*>(SamplerManager::getInstanceRef().get("QUENVAR_DEFAULT_SAMPLER"));
        ASSERT_NE(sampler, nullptr);
        ASSERT_NE(sampler->getSamplerState(), nullptr);
        D3D11_SAMPLER_DESC description;
        sampler->getSamplerState()->GetDesc(&description);
        EXPECT_EQ(description.Filter, D3D11_FILTER_MIN_MAG_MIP_LINEAR);
        EXPECT_EQ(description.AddressU, D3D11_TEXTURE_ADDRESS_WRAP);
        EXPECT_EQ(description.AddressV, D3D11_TEXTURE_ADDRESS_WRAP);
        EXPECT_EQ(description.AddressW, D3D11_TEXTURE_ADDRESS_WRAP);
        // The device normalises what its filter does not use (anisotropy, comparison, border colour).
        EXPECT_EQ(sampler->getMaxAnisotropy(), 4u);
        EXPECT_EQ(sampler->getComparisonFunc(), COMPARISON_ALWAYS);
        EXPECT_EQ(description.MinLOD, 0.f);
        // 0x7F7FFFFF is the bit pattern of FLT_MAX, the largest finite float, which leaves the
        // smallest mip levels unrestricted. Copying the bytes gives an exact comparison without
        // reading a float through an integer pointer.
        unsigned int maxLodBits;
        std::memcpy(&maxLodBits, &description.MaxLOD, sizeof(maxLodBits));
        EXPECT_EQ(maxLodBits, 0x7F7FFFFFu);
        for (float component : {sampler->getBorderColorR(), sampler->getBorderColorG(), sampler->getBorderColorB(), sampler->getBorderColorA()})
            EXPECT_EQ(component, 0.f);
    }

    TEST_F(Dx11StateTest, SamplerSettingsReachTheDeviceAtTheNextLoadWithAnisotropyClampedTo1To16)
    {
        auto* sampler = static_cast<Dx11Sampler*>(SamplerManager::getInstanceRef().createOrRetrieve("clamped"));
        // Each pair is the value asked for and the value kept. Both limits and their outer
        // neighbours appear: 0 becomes 1, 16 stays 16 and 17 becomes 16.
        const struct
        {
            unsigned int asked;
            unsigned int stored;
        } anisotropies[] = {{0, 1}, {1, 1}, {16, 16}, {17, 16}, {1000, 16}};
        // The order matters to the end of the test: the last entry, 1000, leaves 16 stored, and
        // that is the MaxAnisotropy expected from the device.
        for (const auto& entry : anisotropies)
        {
            sampler->setMaxAnisotropy(entry.asked);
            EXPECT_EQ(sampler->getMaxAnisotropy(), entry.stored) << entry.asked;
        }
        sampler->setLod(2.f, 5.f);
        sampler->setAddressModeU(TEXTURE_ADDRESS_BORDER);
        sampler->setBorderColor(0.25f, 0.5f, 0.75f, 1.f);
        // The device normalises fields its filter and address modes do not use, so the anisotropic
        // filter and the border mode on U are what let MaxAnisotropy and the border colour survive
        // to be read back.
        sampler->setFilter(FILTER_ANISOTROPIC);
        ASSERT_TRUE(sampler->load());
        D3D11_SAMPLER_DESC description;
        sampler->getSamplerState()->GetDesc(&description);
        EXPECT_EQ(description.MaxAnisotropy, 16u);
        EXPECT_EQ(description.MinLOD, 2.f);
        EXPECT_EQ(description.MaxLOD, 5.f);
        EXPECT_EQ(description.AddressU, D3D11_TEXTURE_ADDRESS_BORDER);
        EXPECT_EQ(description.Filter, D3D11_FILTER_ANISOTROPIC);
        // The four components differ, so finding 0.75 at index 2 also shows that blue was not
        // swapped with another channel.
        EXPECT_EQ(description.BorderColor[2], 0.75f);
    }
}
