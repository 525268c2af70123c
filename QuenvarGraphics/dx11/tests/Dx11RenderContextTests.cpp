/*
 * Creates Direct3D 11 render contexts off-screen, on an existing texture and on a window without a
 * native handle, and checks the buffers, sizes and viewport each ends up with. Contexts come from
 * the render context manager and are not deleted by the tests. Results are read from the device
 * where possible: pixels through a mapped back buffer, sizes from the resource description, the
 * viewport from the device context.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/dx11/Dx11PassUtils.h>
#include <QuenvarGraphics/dx11/Dx11RenderContext.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>

#include <testSupport/nullGraphics/NullGraphicsJournal.h>

#include <cstring>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    using Dx11RenderContextTest = qvTestSupport::Dx11Test;

    // Clears the context's back buffer to linear 0.5 grey through its render-target view and reads the stored
    // bytes back through the texture's own map.
    std::vector<unsigned char> clearAndMap(ID3D11DeviceContext* context, RenderContext* target)
    {
        auto* backBuffer = static_cast<Dx11Texture*>(target->getBackBuffer());
        // Fetched on each call, so that a clear after a gamma switch uses the view that is current
        // then. A missing view gives an empty result, which the caller's size check reports.
        ID3D11RenderTargetView* view = backBuffer->getViews().getRenderTargetView(0, 0);
        if (view == nullptr)
            return {};
        // The clear colour is linear. An sRGB view encodes it on writing, while a plain view
        // stores it as it is, so the same clear yields different bytes.
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1.f};
        context->ClearRenderTargetView(view, grey);
        const unsigned int width = backBuffer->getWidth();
        const unsigned int height = backBuffer->getHeight();
        const MapResult mapped = backBuffer->map(MapRequestDescriptor(MAP_READ, 0, 0));
        if (mapped._data == nullptr)
            return {};
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        // Copied row by row because a mapped row may be longer than its pixels: 64 pixels fill 256
        // bytes, but the next row starts at _rowPitch. The result is tightly packed.
        for (unsigned int row = 0; row < height; ++row)
            std::memcpy(pixels.data() + row * width * 4, mapped._data + row * mapped._rowPitch, width * 4);
        backBuffer->unmap(UnmapRequestDescriptor());
        return pixels;
    }

    TEST_F(Dx11RenderContextTest, OffscreenContextClearsToSrgbEncodedGreyUnlessGammaCorrectionIsOff)
    {
        // The third argument asks for an off-screen context; the window test below passes false
        // there.
        RenderContext* offscreen = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(64, 64, true, false));
        ASSERT_NE(offscreen, nullptr);
        EXPECT_EQ(offscreen->getWidth(), 64);
        EXPECT_EQ(offscreen->getHeight(), 64);
        EXPECT_EQ(qvTestSupport::textOf(offscreen->getBackBuffer()->getResourceName()), "QUENVAR_OFFSCREEN_BACKBUFFER");
        EXPECT_EQ(qvTestSupport::textOf(offscreen->getDepthBuffer()->getResourceName()), "QUENVAR_OFFSCREEN_DEPTH_BUFFER");
        EXPECT_EQ(offscreen->getBackBuffer()->getMips(), 1u);

        std::vector<unsigned char> pixels = clearAndMap(context, offscreen);
        ASSERT_EQ(pixels.size(), 64u * 64 * 4);
        qvTestSupport::saveArtifact("Dx11OffscreenGreySrgb", pixels.data(), 64, 64);
        // Linear 0.5 is 187.5 once sRGB-encoded.
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            // Either rounding of 187.5 is accepted. Alpha is not gamma encoded, so 1.0 must be
            // stored as exactly 255.
            ASSERT_NEAR(pixels[i], 188, 1) << i;
            ASSERT_EQ(pixels[i + 3], 255) << i;
        }

        // Switches the existing context over; its back buffer must then store linear values
        // without the context being created again.
        offscreen->setBackBufferGammaCorrected(false);
        EXPECT_FALSE(offscreen->getBackBuffer()->isGammaCorrected());
        pixels = clearAndMap(context, offscreen);
        ASSERT_EQ(pixels.size(), 64u * 64 * 4);
        qvTestSupport::saveArtifact("Dx11OffscreenGreyLinear", pixels.data(), 64, 64);
        // Without encoding, 0.5 * 255 is 127.5, so 127 and 128 both pass.
        for (size_t i = 0; i < pixels.size(); i += 4)
            ASSERT_NEAR(pixels[i], 128, 1) << i;
    }

    TEST_F(Dx11RenderContextTest, OffscreenContextsOwnTheirBuffersAndFollowResizes)
    {
        RenderContextManager& contexts = RenderContextManager::getInstanceRef();
        RenderContext* first = contexts.createRenderContext(RenderContextDescriptor(32, 16, true, false));
        RenderContext* second = contexts.createRenderContext(RenderContextDescriptor(32, 16, true, false));
        ASSERT_NE(first, second);
        auto* firstBack = static_cast<Dx11Texture*>(first->getBackBuffer());
        auto* secondBack = static_cast<Dx11Texture*>(second->getBackBuffer());
        // Both descriptors are equal, and still nothing may be shared: neither the texture objects
        // nor the device resources behind them.
        EXPECT_NE(firstBack, secondBack);
        EXPECT_NE(firstBack->getTextureResource(), secondBack->getTextureResource());
        EXPECT_NE(first->getDepthBuffer(), second->getDepthBuffer());
        auto* depth = static_cast<Dx11Texture*>(first->getDepthBuffer());
        ASSERT_NE(depth->getViews().getDepthStencilView(), nullptr);

        first->resize(48, 24);
        EXPECT_EQ(first->getWidth(), 48);
        EXPECT_EQ(first->getHeight(), 24);
        D3D11_TEXTURE2D_DESC description;
        ComPtr<ID3D11Texture2D> resource;
        // The resource is fetched after the resize, through the depth texture object obtained
        // before it. That object must therefore survive the resize and refer to the new resource.
        ASSERT_TRUE(SUCCEEDED(depth->getTextureResource()->QueryInterface(__uuidof(ID3D11Texture2D),
                                                                            reinterpret_cast<void**>(resource.GetAddressOf()))));
        resource->GetDesc(&description);
        EXPECT_EQ(description.Width, 48u);
        EXPECT_EQ(description.Height, 24u);
        // Resizing one context must leave the other at its own size.
        EXPECT_EQ(second->getWidth(), 32);
        // Off-screen contexts present nothing; the manager deletes both without sharing a texture.
        first->present();
    }

    TEST_F(Dx11RenderContextTest, AResizeCalledDirectlySizesTheViewportTheNextFrameBinds)
    {
        RenderContext* offscreen = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(32, 16, true, false));
        ASSERT_NE(offscreen, nullptr);
        ASSERT_NE(offscreen->getViewport(), nullptr);
        // The second size shrinks the width from 48 to 20 while the height grows from 24 to 40, so
        // both directions are covered, on a context that was already resized once.
        const struct
        {
            unsigned int width;
            unsigned int height;
        } sizes[] = {{48, 24}, {20, 40}};
        for (const auto& size : sizes)
        {
            offscreen->resize(size.width, size.height);
            // As a pass binds the context's viewport: what the device then holds is read back.
            Dx11PassUtils::getInstanceRef().setViewport(offscreen->getViewport());
            // On input this is the room in the array, on return the number of viewports written.
            UINT count = 1;
            D3D11_VIEWPORT bound = {};
            context->RSGetViewports(&count, &bound);
            ASSERT_EQ(count, 1u);
            EXPECT_EQ(bound.Width, float(size.width)) << size.width;
            EXPECT_EQ(bound.Height, float(size.height)) << size.width;
        }
    }

    TEST_F(Dx11RenderContextTest, ContextOnATextureMakesItARenderTargetAndKeepsItsSize)
    {
        auto* texture = static_cast<Dx11Texture*>(TextureManager::getInstanceRef().createOrRetrieve("canvas"));
        texture->setWidth(20);
        texture->setHeight(10);
        texture->setMips(1);
        ASSERT_TRUE(texture->load());
        // Loaded as an ordinary texture it has no render-target view; creating the context has to
        // add one.
        EXPECT_TRUE(texture->getViews().getRenderTargetViews().empty());
        RenderContext* target = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(texture));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->getBackBuffer(), texture);
        EXPECT_EQ(texture->getRenderFlag(), RENDER_TARGET);
        EXPECT_NE(texture->getViews().getRenderTargetView(0, 0), nullptr);
        EXPECT_EQ(target->getWidth(), 20);
        // A texture the context does not own keeps its size.
        target->resize(40, 40);
        EXPECT_EQ(texture->getWidth(), 20u);
        // The context reports the size of its texture and not the 40 that was asked for.
        EXPECT_EQ(target->getWidth(), 20);
    }

    TEST_F(Dx11RenderContextTest, WindowWithoutANativeHandleLeavesTheContextWithoutBuffers)
    {
        // The recording UI back-end's windows have no native handle.
        RenderContext* windowed = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(64, 64, false, false));
        ASSERT_NE(windowed, nullptr);
        EXPECT_EQ(windowed->getBackBuffer(), nullptr);
        EXPECT_EQ(windowed->getDepthBuffer(), nullptr);
        EXPECT_EQ(static_cast<Dx11RenderContext*>(windowed)->getSwapChain(), nullptr);
        // Checked first, because back() on an empty list is undefined.
        ASSERT_FALSE(log.entries.empty());
        // Compares the fixed end of the message, since other text comes before it.
        EXPECT_NE(log.entries.back().message.find("' from qvWinUi is not initialized using the WinAPI windowing system. Cannot retrieve the "
                                                  "HWND out of it, and cannot initialize the rendering context."),
                  std::string::npos);
        EXPECT_EQ(log.entries.back().source, "Dx11RenderContext");
        // With neither buffers nor a swap chain, each of these calls has to return without
        // touching one.
        windowed->resize(10, 10);
        windowed->setBackBufferGammaCorrected(false);
        windowed->present();
    }
}
