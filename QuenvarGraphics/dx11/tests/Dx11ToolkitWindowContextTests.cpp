/*
 * Runs D3D11 render contexts on native windows made by the UI toolkit: a top-level window supplied
 * by the caller, a child window, and a window the context creates for itself. In each case the
 * sizes of the window, the buffers and the context are compared before and after a resize.
 * Supplied windows are loaded and their messages pumped before a context is made on them. After a
 * window has changed size, the context must be told through resize before its buffers follow.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/dx11/Dx11RenderContext.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>
#include <QuenvarGraphics/dx11/Dx11Viewport.h>
#include <QuenvarGraphics/winApi/ChildPresentation.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/WindowPixels.h>
#include <testSupport/nullGraphics/NullGraphicsJournal.h>

#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    // The renderer on the toolkit's Win32 back-end: its windows are real native windows.
    class Dx11ToolkitWindowTest : public qvTestSupport::Dx11Test
    {
    protected:
        // Set in the constructor because GoogleTest runs it before SetUp, so the choice of
        // back-end already stands when set-up starts.
        Dx11ToolkitWindowTest() { uiBackEnd = qvWinUi::winApi::createWinApiWindowingSystem; }

        qvWinUi::Window* toolkitWindow(const char* name, const qvMaths::Rectangle& area)
        {
            qvWinUi::MainSystem* ui = MainSystem::getInstanceRef().getUiSystem();
            auto* window =
                static_cast<qvWinUi::Window*>(ui->getComponentManager()->createOrRetrieve(name, qvWinUi::WINDOW));
            // Placed before load, then pumped so that messages caused by creating the native
            // window are handled before anyone measures it.
            window->setAreaInScreen(area);
            window->load();
            pump();
            return window;
        }

        static void pump()
        {
            MSG message;
            // PeekMessage returns at once when the queue is empty, where GetMessage would wait.
            // The null window takes messages for whichever windows the calling thread owns, so
            // this has to run on the thread that created them.
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }

        static RECT clientOf(qvWinUi::Window* window)
        {
            RECT client = {};
            // A client rectangle starts at 0, 0, so right and bottom are directly its width and
            // height.
            GetClientRect(static_cast<HWND>(window->getHwnd()), &client);
            return client;
        }

        static DXGI_SWAP_CHAIN_DESC swapChainOf(RenderContext* target)
        {
            DXGI_SWAP_CHAIN_DESC description = {};
            // Needs a context that has a swap chain. The one on a child window below has none, so
            // its test must not call this.
            static_cast<Dx11RenderContext*>(target)->getSwapChain()->GetDesc(&description);
            return description;
        }
    };

    TEST_F(Dx11ToolkitWindowTest, ContextOnAToolkitWindowDrawsIntoBuffersOfItsClientArea)
    {
        qvWinUi::Window* window = toolkitWindow("dx11View", qvMaths::Rectangle(120, 90, 160, 120));
        ASSERT_NE(window->getHwnd(), nullptr);
        // The native client area is the reference for the sizes below, since borders and a title
        // bar can make it smaller than the area requested.
        const RECT client = clientOf(window);
        ASSERT_GT(client.right, 0);
        ASSERT_GT(client.bottom, 0);

        RenderContextManager& contexts = RenderContextManager::getInstanceRef();
        RenderContext* target = contexts.createRenderContext(RenderContextDescriptor(window));
        ASSERT_NE(target, nullptr);
        ASSERT_NE(static_cast<Dx11RenderContext*>(target)->getSwapChain(), nullptr);
        // The window was supplied from outside, so the context must not treat it as its own. This
        // decides below who sets the size.
        EXPECT_FALSE(target->getOwnsSurface());
        DXGI_SWAP_CHAIN_DESC description = swapChainOf(target);
        EXPECT_EQ(description.BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
        EXPECT_EQ(description.BufferDesc.Width, static_cast<UINT>(client.right));
        EXPECT_EQ(description.BufferDesc.Height, static_cast<UINT>(client.bottom));
        EXPECT_EQ(description.OutputWindow, window->getHwnd());
        EXPECT_EQ(target->getWidth(), client.right);
        EXPECT_EQ(target->getHeight(), client.bottom);
        EXPECT_EQ(qvTestSupport::textOf(target->getBackBuffer()->getResourceName()), "QUENVAR_BACK_BUFFER");
        EXPECT_EQ(qvTestSupport::textOf(target->getDepthBuffer()->getResourceName()), "QUENVAR_DEPTH_BUFFER");
        Viewport* viewport = target->getViewport();
        ASSERT_NE(dynamic_cast<Dx11Viewport*>(viewport), nullptr);
        EXPECT_EQ(viewport->getWidth(), static_cast<float>(client.right));
        EXPECT_EQ(viewport->getHeight(), static_cast<float>(client.bottom));

        // Linear (0.25, 0.5, 0.75) through the sRGB view, read back from the swap chain's buffer, then presented.
        // (Under Wine, GDI reads of the window after a present give its background, not the picture.)
        auto* backBuffer = static_cast<Dx11Texture*>(target->getBackBuffer());
        // Slice 0, mip 0 of the back buffer. The pointer is good until the resize below, which
        // replaces the buffers.
        ID3D11RenderTargetView* view = backBuffer->getViews().getRenderTargetView(0, 0);
        ASSERT_NE(view, nullptr);
        const float colour[4] = {0.25f, 0.5f, 0.75f, 1.f};
        context->ClearRenderTargetView(view, colour);
        const std::vector<unsigned char> shown =
            qvTestSupport::readBack(device, context, backBuffer->getTextureResource());
        // The read back is packed, 4 bytes per pixel without row padding, which the index of the
        // centre pixel relies on.
        ASSERT_EQ(shown.size(), static_cast<size_t>(client.right) * client.bottom * 4);
        qvTestSupport::saveArtifact("Dx11ToolkitWindowClear", shown.data(), static_cast<unsigned int>(client.right),
                                    static_cast<unsigned int>(client.bottom));
        // Row times width plus column, times 4 bytes. With a 160 x 120 client area this would be
        // (60 * 160 + 80) * 4 = 38720.
        const size_t centre = (static_cast<size_t>(client.bottom / 2) * client.right + client.right / 2) * 4;
        // sRGB encoding turns 0.25 into 1.055 * 0.25^(1/2.4) - 0.055 = 0.537, times 255 about 137.
        // The margin of 2 absorbs rounding.
        EXPECT_NEAR(shown[centre + 0], 137, 2);
        EXPECT_NEAR(shown[centre + 1], 188, 2);
        EXPECT_NEAR(shown[centre + 2], 225, 2);
        target->present();

        // The window is the user's: a zero size follows its client area, whatever it became.
        SetWindowPos(static_cast<HWND>(window->getHwnd()), nullptr, 0, 0, 260, 150, SWP_NOMOVE | SWP_NOZORDER);
        pump();
        const RECT resized = clientOf(window);
        // If the width had stayed the same, the checks below would pass without any resize having
        // worked.
        ASSERT_NE(resized.right, client.right);
        target->resize(0, 0);
        // The description is a copy taken earlier, so it has to be fetched again after the buffers
        // changed.
        description = swapChainOf(target);
        EXPECT_EQ(description.BufferDesc.Width, static_cast<UINT>(resized.right));
        EXPECT_EQ(description.BufferDesc.Height, static_cast<UINT>(resized.bottom));
        EXPECT_EQ(target->getWidth(), resized.right);
        EXPECT_EQ(target->getHeight(), resized.bottom);
        EXPECT_EQ(target->getDepthBuffer()->getWidth(), static_cast<unsigned int>(resized.right));
        // The texture object survives the resize and has a new view; the pointer held from before
        // must not be used any more.
        EXPECT_NE(backBuffer->getViews().getRenderTargetView(0, 0), nullptr);
        // The viewport is brought to the new size by this call and checked only after it.
        target->refreshViewportSize();
        EXPECT_EQ(viewport->getWidth(), static_cast<float>(resized.right));

        contexts.erase(target);
    }

    // Under Wine what a swap chain presents into a child window does not reach the screen: the context made for
    // a child window finds that out with its probe, keeps off-screen buffers of the window's size and hands
    // each presented frame to the window, which paints it (read here through the window's device context), at
    // its new size after a resize.
    TEST_F(Dx11ToolkitWindowTest, ContextOnAChildWindowIsPaintedByTheWindowWherePresentsDoNotShow)
    {
        qvWinUi::Window* frame = toolkitWindow("dx11Frame", qvMaths::Rectangle(100, 80, 300, 200));
        qvWinUi::MainSystem* ui = MainSystem::getInstanceRef().getUiSystem();
        auto* window = static_cast<qvWinUi::Window*>(ui->getComponentManager()->createOrRetrieve("dx11Child", qvWinUi::WINDOW));
        // Attached to its parent and placed before load, so the native window is made with both
        // already known.
        frame->addChild(window, true);
        window->setAreaInParent(qvMaths::Rectangle(20, 10, 160, 120));
        window->load();
        pump();
        HWND hwnd = static_cast<HWND>(window->getHwnd());
        ASSERT_NE(hwnd, nullptr);

        // Precondition: the way of presenting is left to the probe and not forced, otherwise the
        // checks below would not test the detection.
        ASSERT_EQ(getChildPresentation(), CHILD_PRESENTATION::PROBED);
        RenderContextManager& contexts = RenderContextManager::getInstanceRef();
        RenderContext* target = contexts.createRenderContext(RenderContextDescriptor(window));
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->getPresentsThroughWindow());
        // Drawing goes to off-screen buffers, so there is no swap chain and sizes are read from
        // the context instead.
        EXPECT_EQ(static_cast<Dx11RenderContext*>(target)->getSwapChain(), nullptr);
        EXPECT_EQ(target->getWidth(), 160);
        EXPECT_EQ(target->getHeight(), 120);

        // Fetches the back buffer and its view on each call, because the resize between the two
        // calls replaces them. Pumping after present lets the window paint before its pixels are
        // read. A failed assertion leaves just the lambda, not the test.
        const auto clearAndShow = [&](const float (&colour)[4]) {
            auto* backBuffer = static_cast<Dx11Texture*>(target->getBackBuffer());
            ID3D11RenderTargetView* view = backBuffer->getViews().getRenderTargetView(0, 0);
            ASSERT_NE(view, nullptr);
            context->ClearRenderTargetView(view, colour);
            target->present();
            pump();
        };
        // Linear (0.25, 0.5, 0.75) through the sRGB view: 137, 188, 225 once encoded.
        const float blue[4] = {0.25f, 0.5f, 0.75f, 1.f};
        clearAndShow(blue);
        // The points are 2 pixels inside the top left corner, the centre, and 160 - 3, 120 - 3
        // near the opposite corner, so a shifted or partly painted picture is caught.
        EXPECT_TRUE(qvTestSupport::windowShows(hwnd, {{2, 2}, {80, 60}, {157, 117}}, {137, 188, 225}, 2));

        window->setAreaInParent(qvMaths::Rectangle(20, 10, 240, 150));
        pump();
        target->resize(0, 0);
        EXPECT_EQ(target->getWidth(), 240);
        EXPECT_EQ(target->getHeight(), 150);
        EXPECT_EQ(target->getDepthBuffer()->getWidth(), 240u);
        const float red[4] = {1.f, 0.f, 0.f, 1.f};
        clearAndShow(red);
        // The point 237, 147 lies outside the former 160 x 120 area, so it turns red only if the
        // frame has the new size. No tolerance is needed, as 0 and 1 encode exactly to 0 and 255.
        EXPECT_TRUE(qvTestSupport::windowShows(hwnd, {{237, 147}, {10, 10}}, {255, 0, 0}, 0));

        contexts.erase(target);
    }

    TEST_F(Dx11ToolkitWindowTest, AutomaticWindowIsAToolkitWindowTheContextOwnsAndSizes)
    {
        RenderContextManager& contexts = RenderContextManager::getInstanceRef();
        // No window is passed, just a size, so the context has to make one itself.
        RenderContext* target = contexts.createRenderContext(RenderContextDescriptor(200, 100, false, false));
        ASSERT_NE(target, nullptr);
        qvWinUi::Window* window = target->getAttachedWin();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->getHwnd(), nullptr);
        EXPECT_TRUE(target->getOwnsSurface());
        // Compared with the real client area and not with 200 x 100, so the check holds whatever
        // size the system gave the window.
        const RECT client = clientOf(window);
        DXGI_SWAP_CHAIN_DESC description = swapChainOf(target);
        EXPECT_EQ(description.BufferDesc.Width, static_cast<UINT>(client.right));
        EXPECT_EQ(description.BufferDesc.Height, static_cast<UINT>(client.bottom));
        EXPECT_EQ(target->getViewport()->getWidth(), static_cast<float>(client.right));

        // An owned window is sized by the context: the toolkit window, the native one and the buffers agree.
        target->resize(240, 130);
        pump();
        description = swapChainOf(target);
        EXPECT_EQ(description.BufferDesc.Width, 240u);
        EXPECT_EQ(description.BufferDesc.Height, 130u);
        // The toolkit keeps its own size as floats; it must follow when the context resizes the
        // native window.
        EXPECT_EQ(window->getWidth(), 240.f);
        EXPECT_EQ(window->getHeight(), 130.f);
        EXPECT_EQ(target->getWidth(), 240);
        EXPECT_EQ(target->getDepthBuffer()->getHeight(), 130u);

        // Gamma off: the buffers are made again in linear storage; asking twice changes nothing.
        target->setBackBufferGammaCorrected(false);
        // The format loses its sRGB encoding while the size stays at 240, so remaking the buffers
        // must not fall back to the 200 x 100 of creation.
        EXPECT_EQ(swapChainOf(target).BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(swapChainOf(target).BufferDesc.Width, 240u);
        contexts.erase(target);
        // Dispatches what the erase may have left in the queue, so that the next test does not
        // start with it.
        pump();
    }
}
