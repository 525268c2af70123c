/*
 * Exercises how render contexts are created, found, activated and erased through their manager.
 * All contexts sit in one map: the default under null, the others under the window or texture they
 * draw to. A context that owns its surface takes an automatic window with it when erased, while a
 * given window or texture outlives its context. Activation also switches the active timer and
 * clears away windows whose close is over. The remaining tests cover descriptor defaults and
 * reading pixels back from a context.
 */
#include <QuenvarGraphics/core/GlobalTimerManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/core/ScreenshotTaker.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarWinUi/ComponentManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

using namespace qvGraphics;
using qvTestSupport::NullGraphicsJournal;

namespace
{
    class RenderContexts : public qvTestSupport::NullGraphicsTest
    {
    protected:
        RenderContextManager& manager() { return RenderContextManager::getInstanceRef(); }
        // The same component manager holds the automatic windows, so tests can look there to see
        // whether a window still exists.
        qvWinUi::ComponentManager& components() { return *MainSystem::getInstanceRef().getUiSystem()->getComponentManager(); }

        qvWinUi::Window* makeWindow(const char* name)
        {
            return static_cast<qvWinUi::Window*>(components().createOrRetrieve(name, qvWinUi::WINDOW));
        }

        // The counter of automatic windows runs over the whole process: names are read, not assumed.
        std::string nameOf(RenderContext* context)
        {
            // Only for contexts with a window: the default and offscreen ones have none, and the
            // pointer is not checked here.
            return qvTestSupport::textOf(context->getAttachedWin()->getComponentName());
        }
    };

    TEST_F(RenderContexts, TheDefaultContextIsAnOffscreenOneByOneSurfaceUnderTheNullKey)
    {
        RenderContext* context = manager().getDefaultRenderContext();
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->getWidth(), 1);
        EXPECT_EQ(context->getHeight(), 1);
        EXPECT_TRUE(context->getOwnsSurface());
        EXPECT_EQ(context->getAttachedWin(), nullptr);
        ASSERT_EQ(manager().getRenderContextMap().size(), 1u);
        EXPECT_EQ(manager().getRenderContextMap().at(nullptr), context);
        // Erasing the default context is refused: the same pointer stays in the map, so there is
        // still something to fall back on.
        manager().erase(context);
        EXPECT_EQ(manager().getDefaultRenderContext(), context);
        EXPECT_EQ(manager().getRenderContextMap().size(), 1u);
    }

    TEST_F(RenderContexts, AGivenWindowKeepsOneContext)
    {
        qvWinUi::Window* window = makeWindow("view");
        window->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, 320.f, 200.f));
        RenderContext* context = manager().createRenderContext(RenderContextDescriptor(window));
        EXPECT_EQ(manager().createRenderContext(RenderContextDescriptor(window)), context);
        // The default context plus one for the window; the second request added nothing.
        EXPECT_EQ(manager().getRenderContextMap().size(), 2u);
        EXPECT_EQ(manager().getRenderContextOf(window), context);
        EXPECT_EQ(context->getAttachedWin(), window);
        EXPECT_FALSE(context->getOwnsSurface());
        EXPECT_EQ(context->getWidth(), 320);

        manager().activateContextOf(window);
        EXPECT_EQ(manager().getActiveRenderContext(), context);
        manager().eraseFor(window);
        EXPECT_EQ(manager().getRenderContextOf(window), nullptr);
        // Erasing the active context makes the default one active, so no dead pointer stays
        // behind.
        EXPECT_EQ(manager().getActiveRenderContext(), manager().getDefaultRenderContext());
        // The given window stays with its owner.
        EXPECT_EQ(components().get("view"), window);
        // A window without a context changes nothing when activated: the default stays active.
        manager().activateContextOf(window);
        EXPECT_EQ(manager().getActiveRenderContext(), manager().getDefaultRenderContext());
        manager().eraseFor(nullptr);
    }

    TEST_F(RenderContexts, AutomaticWindowsAreNumberedCentredAndBorderlessAtScreenSize)
    {
        RenderContext* first = manager().createRenderContext(RenderContextDescriptor());
        // The arguments are width, height, offscreen and vsync, in that order.
        RenderContext* second = manager().createRenderContext(RenderContextDescriptor(800, 600, false, true));
        RenderContext* screen = manager().createRenderContext(RenderContextDescriptor(1920, 1080, false, false));
        const std::string prefix = RenderContextManager::AUTO_WINDOW_PREFIX;
        // Asserted because the next line cuts the prefix off and parses the rest, and stoul throws
        // when it finds no number.
        ASSERT_EQ(nameOf(first).compare(0, prefix.size(), prefix), 0);
        const unsigned long number = std::stoul(nameOf(first).substr(prefix.size()));
        // Numbers follow creation order: if the first window got 7, the next two get 8 and 9.
        EXPECT_EQ(nameOf(second), prefix + std::to_string(number + 1));
        EXPECT_EQ(nameOf(screen), prefix + std::to_string(number + 2));

        EXPECT_TRUE(first->getOwnsSurface());
        EXPECT_FALSE(static_cast<qvTestSupport::NullRenderContext*>(first)->getVsync());
        EXPECT_TRUE(static_cast<qvTestSupport::NullRenderContext*>(second)->getVsync());
        const qvMaths::Rectangle area = second->getAttachedWin()->getAreaInParent();
        // Centred on a 1920 x 1080 screen: (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240. The
        // screen-sized window ends up at 0 by the same sum.
        EXPECT_EQ(area.x, 560.f);
        EXPECT_EQ(area.y, 240.f);
        EXPECT_EQ(area.width, 800.f);
        EXPECT_EQ(area.height, 600.f);
        EXPECT_FALSE(second->getAttachedWin()->getNoBorder());
        EXPECT_TRUE(screen->getAttachedWin()->getNoBorder());
        EXPECT_EQ(screen->getAttachedWin()->getAreaInParent().x, 0.f);
        EXPECT_EQ(first->getAttachedWin()->getAreaInParent().width, 1.f);
        EXPECT_EQ(qvTestSupport::UiJournal::instance().count("load " + nameOf(second)), 1u);
        // Three automatic contexts and the default one.
        EXPECT_EQ(manager().getRenderContextMap().size(), 4u);

        // Erasing an automatic context erases its window.
        const std::string name = nameOf(second);
        manager().erase(second);
        EXPECT_EQ(components().get(name.c_str()), nullptr);
    }

    TEST_F(RenderContexts, ClosingTheLastAutomaticWindowEndsTheRunAndErasesTheWindowAfterItsClose)
    {
        RenderContext* first = manager().createRenderContext(RenderContextDescriptor());
        RenderContext* second = manager().createRenderContext(RenderContextDescriptor());
        // The recorded type is needed for closeRequest, which lets the test close the window as a
        // user would.
        auto* firstWindow = static_cast<qvTestSupport::RecordedWindow*>(first->getAttachedWin());
        auto* secondWindow = static_cast<qvTestSupport::RecordedWindow*>(second->getAttachedWin());
        // Copied now, because the close erases the context that nameOf reads through.
        const std::string firstName = nameOf(first);
        MainSystem::getInstanceRef().setHasRunToContinue(true);
        manager().activateContext(first);

        // One automatic window is left, so the run goes on. The closed window's context goes at
        // once, taking the map from three entries to two, and the default context becomes active.
        EXPECT_TRUE(firstWindow->closeRequest());
        EXPECT_TRUE(MainSystem::getInstanceRef().getHasRunToContinue());
        EXPECT_EQ(manager().getRenderContextMap().size(), 2u);
        EXPECT_EQ(manager().getActiveRenderContext(), manager().getDefaultRenderContext());
        // The window is still inside its close handling: it lives until the next activation.
        EXPECT_EQ(components().get(firstName.c_str()), firstWindow);
        EXPECT_EQ(firstWindow->getComponentName(), firstName.c_str());
        // Activating null is enough to carry out the pending erase.
        manager().activateContext(nullptr);
        EXPECT_EQ(components().get(firstName.c_str()), nullptr);

        // No automatic window remains after this one, so the run flag drops and only the default
        // context is left.
        EXPECT_TRUE(secondWindow->closeRequest());
        EXPECT_FALSE(MainSystem::getInstanceRef().getHasRunToContinue());
        EXPECT_EQ(manager().getRenderContextMap().size(), 1u);
    }

    TEST_F(RenderContexts, TextureContextsAreKeyedByTheirTextureAndLeaveItToItsManager)
    {
        Texture* target = TextureManager::getInstanceRef().createOrRetrieve("target");
        // The context takes its size from the texture, so this must be set before the context is
        // created.
        target->setWidth(64);
        target->setHeight(32);
        RenderContext* context = manager().createRenderContext(RenderContextDescriptor(target));
        EXPECT_EQ(context->getBackBuffer(), target);
        EXPECT_EQ(context->getWidth(), 64);
        EXPECT_EQ(manager().getRenderContextMap().at(target), context);
        EXPECT_FALSE(context->getOwnsSurface());
        // Asking again gives the same context rather than orphaning the first.
        EXPECT_EQ(manager().createRenderContext(RenderContextDescriptor(target)), context);
        EXPECT_EQ(manager().getRenderContextMap().size(), 2u);

        // The context does not own its surface, so only the map entry goes and the texture keeps
        // its size and its place in its manager.
        manager().erase(context);
        EXPECT_EQ(manager().getRenderContextMap().size(), 1u);
        EXPECT_EQ(TextureManager::getInstanceRef().get("target"), target);
        EXPECT_EQ(target->getWidth(), 64u);
    }

    TEST_F(RenderContexts, OffscreenContextsAreKeyedByTheirOwnBackBuffer)
    {
        RenderContext* context = manager().createRenderContext(RenderContextDescriptor(256, 128, true, false));
        ASSERT_NE(context->getBackBuffer(), nullptr);
        // With neither window nor texture given, the context makes its own back buffer, and that
        // texture serves as the key.
        EXPECT_EQ(manager().getRenderContextMap().at(context->getBackBuffer()), context);
        EXPECT_TRUE(context->getOwnsSurface());
        EXPECT_EQ(context->getAttachedWin(), nullptr);
        EXPECT_EQ(context->getWidth(), 256);
        EXPECT_TRUE(NullGraphicsJournal::instance().contains("prepare context 256x128 offscreen"));
        manager().erase(context);
        EXPECT_EQ(manager().getRenderContextMap().size(), 1u);
    }

    TEST_F(RenderContexts, ResizingAnAutomaticWindowResizesItsContext)
    {
        RenderContext* context = manager().createRenderContext(RenderContextDescriptor(100, 100, false, false));
        qvWinUi::Window* window = context->getAttachedWin();
        window->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, 300.5f, 150.f));
        // Called by hand, as the window system would after a resize. The context takes whole
        // pixels: 300.5 becomes 300.
        window->getResizeCallback()(window);
        EXPECT_EQ(context->getWidth(), 300);
        EXPECT_EQ(context->getHeight(), 150);
        // Copied out first, because erasing the context also erases its automatic window and the
        // callback stored there.
        qvWinUi::Window::ResizeCallback callback = window->getResizeCallback();
        manager().erase(context);
        // A window whose context is gone resizes nothing.
        NullGraphicsJournal::instance().reset();
        qvWinUi::Window* other = makeWindow("other");
        callback(other);
        EXPECT_TRUE(NullGraphicsJournal::instance().calls.empty());
    }

    TEST_F(RenderContexts, ActivationMakesTheContextsTimerActiveAndUpdatesIt)
    {
        RenderContext* context = manager().createRenderContext(RenderContextDescriptor(8, 8, true, false));
        manager().activateContext(context);
        GlobalTimer* timer = GlobalTimerManager::getInstanceRef().getActiveTimer();
        // Timers are kept per context, so asking again with the same context must give the timer
        // that activation made active.
        EXPECT_EQ(timer, GlobalTimerManager::getInstanceRef().createOrRetrieve(context));
        manager().activateContext(nullptr);
        // Activating null selects the default context, and its timer with it.
        EXPECT_EQ(GlobalTimerManager::getInstanceRef().getActiveTimer(),
                  GlobalTimerManager::getInstanceRef().createOrRetrieve(manager().getDefaultRenderContext()));
        // Starting a frame activates the given context and its timer, with no separate
        // activateContext call.
        MainSystem::getInstanceRef().tickForNewFrame(context);
        EXPECT_EQ(manager().getActiveRenderContext(), context);
        EXPECT_EQ(GlobalTimerManager::getInstanceRef().getActiveTimer(), timer);
    }

    TEST(RenderContextDescriptor, ShortConstructorsAskForNoVsync)
    {
        const RenderContextDescriptor plain;
        // The casts pick the constructor: a bare nullptr would fit both the window and the texture
        // pointer.
        const RenderContextDescriptor window(static_cast<qvWinUi::Window*>(nullptr));
        const RenderContextDescriptor texture(static_cast<Texture*>(nullptr));
        for (const RenderContextDescriptor* descriptor : {&plain, &window, &texture})
        {
            EXPECT_FALSE(descriptor->_vsync);
            EXPECT_EQ(descriptor->_width, 1u);
            EXPECT_EQ(descriptor->_height, 1u);
        }
        EXPECT_FALSE(window._offscreen);
        // A texture target implies offscreen drawing, a window does not.
        EXPECT_TRUE(texture._offscreen);
        const RenderContextDescriptor full(640, 480, true, true);
        EXPECT_TRUE(full._vsync);
        EXPECT_EQ(full._width, 640u);
        EXPECT_EQ(full._target, nullptr);
    }
}

namespace
{
    TEST_F(RenderContexts, ScreenshotsReadTheBackBufferOfTheActiveContextByDefault)
    {
        RenderContext* context = manager().createRenderContext(RenderContextDescriptor(4, 2, true, false));
        auto* backBuffer = static_cast<qvTestSupport::NullTexture*>(context->getBackBuffer());
        // Staging usage, no bind flags and CPU read access let the pixels be read back; they are
        // set before load() so that the texture is made with them.
        backBuffer->setTextureUsage(USAGE_STAGING);
        backBuffer->setBindFlags(BIND_NONE);
        backBuffer->setCpuAccessFlags(CPU_ACCESS_READ);
        ASSERT_TRUE(backBuffer->load());
        // 32 bytes for 4 x 2 texels is 4 bytes each, so byte 5 is the second byte of the second
        // texel in the first row.
        backBuffer->gpu.subresources[0].bytes[5] = 42;
        manager().activateContext(context);
        // Null means the active context, hence the activation just before. Naming the context
        // explicitly must read the same byte.
        const qvImages::Image image = ScreenshotTaker::getScreenPixels(nullptr);
        EXPECT_EQ(image.getWidth(0), 4u);
        EXPECT_EQ(image.getHeight(0), 2u);
        ASSERT_EQ(image.getDataByteSize(), 32u);
        EXPECT_EQ(image.getDataPtr()[5], 42);
        EXPECT_EQ(ScreenshotTaker::getScreenPixels(context).getDataPtr()[5], 42);
    }
}
