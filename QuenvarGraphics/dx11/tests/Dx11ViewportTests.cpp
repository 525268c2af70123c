/*
 * Checks the Direct3D 11 viewport both on its own and as a render context drives it: the
 * description a new one holds, what the setters write, and how a context sizes, binds and drops
 * its viewport. The dirty flag runs through the tests: it is down on a fresh viewport, setters and
 * resizes raise it, and the tests lower it by hand between steps so that a raised flag must come
 * from the call under test. The fixture supplies the renderer and the device context.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/scene/ViewportManager.h>
#include <QuenvarGraphics/dx11/Dx11Viewport.h>

#include <functional>
#include <memory>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    using Dx11ViewportTest = qvTestSupport::Dx11Test;

    TEST_F(Dx11ViewportTest, FactoryViewportCoversA1024SquareWithFullDepthRangeAndIsClean)
    {
        // The unique_ptr takes over the viewport the allocator returns, so it is freed even when
        // an ASSERT leaves the test early.
        std::unique_ptr<Viewport> made(renderer->getDataAllocator()->createViewport());
        auto* viewport = dynamic_cast<Dx11Viewport*>(made.get());
        ASSERT_NE(viewport, nullptr);
        const D3D11_VIEWPORT& description = viewport->getDescription();
        EXPECT_EQ(description.TopLeftX, 0.f);
        EXPECT_EQ(description.TopLeftY, 0.f);
        EXPECT_EQ(description.Width, 1024.f);
        EXPECT_EQ(description.Height, 1024.f);
        EXPECT_EQ(description.MinDepth, 0.f);
        EXPECT_EQ(description.MaxDepth, 1.f);
        EXPECT_FALSE(viewport->getDirtyViewport());
    }

    TEST_F(Dx11ViewportTest, EverySetterWritesItsMemberAndMarksDirtyEvenWithTheSameValue)
    {
        Dx11Viewport viewport;
        struct Case
        {
            const char* what;
            void (Viewport::*set)(float);
            float (Viewport::*get)() const;
            // A pointer to a non-const member converts to this const one, which is enough to read
            // through the const reference getDescription() returns.
            const FLOAT D3D11_VIEWPORT::*member;
        };
        const Case cases[] = {
            {"width", &Viewport::setWidth, &Viewport::getWidth, &D3D11_VIEWPORT::Width},
            {"height", &Viewport::setHeight, &Viewport::getHeight, &D3D11_VIEWPORT::Height},
            {"min depth", &Viewport::setMinDepth, &Viewport::getMinDepth, &D3D11_VIEWPORT::MinDepth},
            {"max depth", &Viewport::setMaxDepth, &Viewport::getMaxDepth, &D3D11_VIEWPORT::MaxDepth},
            {"x", &Viewport::setX, &Viewport::getX, &D3D11_VIEWPORT::TopLeftX},
            {"y", &Viewport::setY, &Viewport::getY, &D3D11_VIEWPORT::TopLeftY},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Writing back the value just read changes nothing, so a raised flag shows that the
            // setter marks without comparing first.
            const float unchanged = (viewport.*c.get)();
            (viewport.*c.set)(unchanged);
            EXPECT_TRUE(viewport.getDirtyViewport());
            viewport.setDirtyViewport(false);
            (viewport.*c.set)(0.25f);
            EXPECT_TRUE(viewport.getDirtyViewport());
            // 0.25 has an exact float representation, so the value can be compared for equality.
            EXPECT_EQ(viewport.getDescription().*c.member, 0.25f);
            EXPECT_EQ((viewport.*c.get)(), 0.25f);
            viewport.setDirtyViewport(false);
        }
    }

    TEST_F(Dx11ViewportTest, ContextViewportTakesTheSurfaceSizeAndTheDeviceTakesIt)
    {
        RenderContextManager& contexts = RenderContextManager::getInstanceRef();
        RenderContext* offscreen = contexts.createRenderContext(RenderContextDescriptor(48, 20, true, false));
        ASSERT_NE(offscreen, nullptr);
        auto* viewport = dynamic_cast<Dx11Viewport*>(offscreen->getViewport());
        ASSERT_NE(viewport, nullptr);
        EXPECT_EQ(viewport->getWidth(), 48.f);
        EXPECT_EQ(viewport->getHeight(), 20.f);

        // A resize called directly sizes the viewport as the window's resize does, so the next frame covers
        // the new surface.
        viewport->setDirtyViewport(false);
        offscreen->resize(64, 32);
        EXPECT_EQ(viewport->getWidth(), 64.f);
        EXPECT_EQ(viewport->getHeight(), 32.f);
        EXPECT_TRUE(viewport->getDirtyViewport());

        // The description is what the rasteriser takes as it stands.
        context->RSSetViewports(1, &viewport->getDescription());
        D3D11_VIEWPORT bound = {};
        // Goes in as the room in the array, one viewport, and comes back as the number written.
        UINT count = 1;
        context->RSGetViewports(&count, &bound);
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(bound.Width, 64.f);
        EXPECT_EQ(bound.Height, 32.f);
        EXPECT_EQ(bound.MaxDepth, 1.f);

        // Activating makes it the active viewport; erasing the context leaves none dangling.
        contexts.activateContext(offscreen);
        EXPECT_EQ(ViewportManager::getInstanceRef().getActiveViewport(), viewport);
        // This is the last use of offscreen; after it the test asks the manager and no longer
        // touches viewport either.
        contexts.erase(offscreen);
        EXPECT_EQ(ViewportManager::getInstanceRef().getActiveViewport(), nullptr);
    }
}
