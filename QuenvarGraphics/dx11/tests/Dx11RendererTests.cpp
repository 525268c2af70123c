/*
 * These tests follow a Direct3D 11 renderer from start-up to shutdown. They read the bound blend,
 * depth-stencil and raster states back from the device context and compare them by pointer with
 * the default objects held by the state managers. One test also checks that the pass cache stays
 * in step with the context when the context is cleared behind it. Another shuts the main system
 * down and uses the device's reference count to detect objects still alive.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/dx11/Dx11DataAllocator.h>
#include <QuenvarGraphics/dx11/Dx11PassUtils.h>
#include <QuenvarGraphics/dx11/Dx11RenderContext.h>
#include <QuenvarGraphics/dx11/Dx11States.h>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    using Dx11RendererTest = qvTestSupport::Dx11Test;

    TEST_F(Dx11RendererTest, StartsAtFeatureLevel11AsTheMainSystemsRenderer)
    {
        EXPECT_EQ(MainSystem::getInstanceRef().getRenderer(), renderer);
        EXPECT_EQ(renderer->getRenderApi(), D3D11);
        // The cast yields null both for a missing allocator and for one of another type, so this
        // check covers both cases.
        EXPECT_NE(dynamic_cast<Dx11DataAllocator*>(renderer->getDataAllocator()), nullptr);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetFeatureLevel(), D3D_FEATURE_LEVEL_11_0);
        EXPECT_FALSE(renderer->getRendererSupportInfo().raytracingSupported);
    }

    TEST_F(Dx11RendererTest, BindsTheDefaultStatesWithSampleMask15AfterStartUp)
    {
        ComPtr<ID3D11BlendState> blend;
        float factor[4];
        UINT mask = 0;
        context->OMGetBlendState(blend.GetAddressOf(), factor, &mask);
        // 0xF sets the low four sample bits. A fresh context reports 0xFFFFFFFF, so this value
        // shows that a mask was set explicitly.
        EXPECT_EQ(mask, 0xFu);
        auto* defaultBlend = static_cast<Dx11BlendState*>(BlendStateManager::getInstanceRef().getDefaultState());
        // A context with no blend state returns null, so without this check the comparison below
        // could pass as null against null.
        ASSERT_NE(defaultBlend->getStateObject(), nullptr);
        EXPECT_EQ(blend.Get(), defaultBlend->getStateObject());

        ComPtr<ID3D11DepthStencilState> depth;
        UINT reference = 0;
        context->OMGetDepthStencilState(depth.GetAddressOf(), &reference);
        // A fresh context has stencil reference 0, so 1 can't be a leftover default.
        EXPECT_EQ(reference, 1u);
        EXPECT_EQ(depth.Get(), static_cast<Dx11DepthStencilState*>(DepthStencilStateManager::getInstanceRef().getDefaultState())->getStateObject());

        ComPtr<ID3D11RasterizerState> raster;
        context->RSGetState(raster.GetAddressOf());
        EXPECT_EQ(raster.Get(), static_cast<Dx11RasterState*>(RasterStateManager::getInstanceRef().getDefaultState())->getStateObject());
    }

    TEST_F(Dx11RendererTest, AfterAClearedStateARequestForTheDefaultStatesBindsThemAgain)
    {
        // The pass cache takes null for the default states; once the context is cleared it holds none, so the
        // same request must bind them rather than be skipped as already bound.
        Dx11PassUtils& passes = Dx11PassUtils::getInstanceRef();
        // This first request makes the cache regard the defaults as bound, so the later one would
        // be skipped if clearing did not reset the cache.
        passes.bindStates(nullptr, nullptr, nullptr);
        renderer->clearDeviceState();
        ComPtr<ID3D11BlendState> cleared;
        context->OMGetBlendState(cleared.GetAddressOf(), nullptr, nullptr);
        ASSERT_EQ(cleared.Get(), nullptr);

        // The counts are copied, so later binds don't change them. If blendStates is 3 here, it
        // must be 4 after the next request and still 4 after the repeat.
        const Dx11PassUtils::BindCounts before = passes.getBindCounts();
        passes.bindStates(nullptr, nullptr, nullptr);
        EXPECT_EQ(passes.getBindCounts().blendStates, before.blendStates + 1);
        ComPtr<ID3D11BlendState> blend;
        context->OMGetBlendState(blend.GetAddressOf(), nullptr, nullptr);
        EXPECT_EQ(blend.Get(), static_cast<Dx11BlendState*>(BlendStateManager::getInstanceRef().getDefaultState())->getStateObject());
        ComPtr<ID3D11DepthStencilState> depth;
        context->OMGetDepthStencilState(depth.GetAddressOf(), nullptr);
        EXPECT_EQ(depth.Get(), static_cast<Dx11DepthStencilState*>(DepthStencilStateManager::getInstanceRef().getDefaultState())->getStateObject());
        ComPtr<ID3D11RasterizerState> raster;
        context->RSGetState(raster.GetAddressOf());
        EXPECT_EQ(raster.Get(), static_cast<Dx11RasterState*>(RasterStateManager::getInstanceRef().getDefaultState())->getStateObject());

        // Known again: the next same request binds nothing.
        passes.bindStates(nullptr, nullptr, nullptr);
        EXPECT_EQ(passes.getBindCounts().blendStates, before.blendStates + 1);
    }

    TEST_F(Dx11RendererTest, ReleasingTheRenderStateUnbindsEverythingAndShutdownReleasesTheDevice)
    {
        // The main system's shut-down: prepareForRelease clears the bound states, shutdown drops the device.
        ComPtr<ID3D11Device> keptDevice = device;
        // The context is read after this call, so it has to outlive prepareForRelease; only kill
        // ends the renderer.
        renderer->prepareForRelease();
        ComPtr<ID3D11BlendState> blend;
        context->OMGetBlendState(blend.GetAddressOf(), nullptr, nullptr);
        EXPECT_EQ(blend.Get(), nullptr);
        EXPECT_TRUE(logged("Resetting actual render state...", "Dx11Renderer"));

        // Device children hold a reference to their device, so a state still held here would keep
        // the final count above zero. The local blend pointer is empty, as checked above.
        MainSystem::kill();
        EXPECT_EQ(Dx11Renderer::getCurrent(), nullptr);
        EXPECT_TRUE(logged("Destroying Shader - Mesh Layout Manager...", "Dx11Renderer"));
        // Only this test's reference is left once every engine object and the renderer are gone.
        EXPECT_EQ(keptDevice.Reset(), 0u);
    }

    TEST_F(Dx11RendererTest, OffscreenActiveContextPresentsNothingAndStreamOutputChangesNothing)
    {
        RenderContext* active = RenderContextManager::getInstanceRef().getActiveRenderContext();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(static_cast<Dx11RenderContext*>(active)->getSwapChain(), nullptr);
        // With no swap chain there is nothing to present, so the call just has to return normally.
        renderer->postRenderRoutine();
        // The two launches report null arguments differently: stream output returns true, while
        // compute returns false even with a valid 1 x 1 x 1 group count.
        EXPECT_TRUE(renderer->launchGeometryShaderStream(nullptr, nullptr, nullptr, nullptr, false, false));
        EXPECT_FALSE(renderer->launchComputeShader(nullptr, 1, 1, 1));
    }
}
