/*
 * Renders into the three kinds of surface a context can have, its own offscreen texture, a texture
 * given to it and a native window, and reads pixels back to prove the result. Contexts belong to
 * the fixture, which creates them through a helper and starts the window toolkit when a test first
 * needs a window. Pixel checks clear the back buffer to a known grey, map it and compare bytes,
 * which tells an sRGB view from a linear one. Contexts must go before the engine is flushed, and
 * both before the windows they draw to.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12RenderContext.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/ArtifactImages.h>
#include <testSupport/RecordingUiBackEnd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    std::string nameOf(const Texture* texture)
    {
        return std::string(texture->getResourceName().getData(), texture->getResourceName().getSize());
    }

    class Dx12RenderContextTest : public Dx12FreshEngineTest
    {
    protected:
        // Destroying a context queues releases in the engine, and a swap chain still needs its
        // window, so the order is contexts, flush, then toolkit. The engine is tested for null
        // because setup may have stopped before it was made.
        void TearDown() override
        {
            contexts.clear();
            if (engine != nullptr)
                engine->flushRequests();
            if (ui)
            {
                ui.reset();
                qvWinUi::MainSystem::setBackEndFactory(nullptr);
            }
            Dx12FreshEngineTest::TearDown();
        }

        // The returned pointer stays valid when more contexts are added, since the vector moves
        // its owning pointers and not the contexts. It ends when the vector is cleared.
        Dx12RenderContext* make(const RenderContextDescriptor& descriptor)
        {
            contexts.push_back(std::make_unique<Dx12RenderContext>());
            contexts.back()->prepare(descriptor);
            return contexts.back().get();
        }

        // The toolkit's Win32 back-end, whose windows are real native windows.
        qvWinUi::Window* nativeWindow(const char* name, float width, float height)
        {
            // The toolkit is started once per test. The factory has to be registered before
            // initialization, which needs a back-end.
            if (!ui)
            {
                qvWinUi::MainSystem::setBackEndFactory(qvWinUi::winApi::createWinApiWindowingSystem);
                ui = std::make_unique<qvWinUi::MainSystem>();
                if (!ui->initialize())
                    return nullptr;
            }
            auto* window = static_cast<qvWinUi::Window*>(ui->getComponentManager()->createOrRetrieve(name, qvWinUi::WINDOW));
            window->setAreaInScreen(qvMaths::Rectangle(0, 0, width, height));
            window->load();
            // Handles the messages that creating and sizing the window put in the queue before
            // anyone asks for its client area.
            pump();
            return window;
        }

        static void pump()
        {
            MSG message;
            // Takes messages for all windows of this thread and returns when none is left, instead
            // of waiting for the next one.
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }

        // Clears a render-target view of a resource resting in `rest` to linear 0.5 grey on the direct queue.
        void clearGrey(ID3D12Resource* resource, D3D12_CPU_DESCRIPTOR_HANDLE view, D3D12_RESOURCE_STATES rest)
        {
            Recording recording(device);
            ASSERT_TRUE(recording.valid());
            // A barrier whose states before and after are equal is invalid, so a resource already
            // resting as a render target gets none.
            if (rest != D3D12_RESOURCE_STATE_RENDER_TARGET)
                transition(recording.list(), resource, rest, D3D12_RESOURCE_STATE_RENDER_TARGET);
            const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
            recording.list()->ClearRenderTargetView(view, grey, 0, nullptr);
            // Returned to its resting state, because the code using it next, such as a present or
            // a map, assumes that state.
            if (rest != D3D12_RESOURCE_STATE_RENDER_TARGET)
                transition(recording.list(), resource, D3D12_RESOURCE_STATE_RENDER_TARGET, rest);
            recording.submit(*renderer);
        }

        // The back buffer's pixels through the texture's own map, saved as an artifact.
        std::vector<unsigned char> mappedPixels(Texture* texture, const std::string& artifact)
        {
            const unsigned int width = texture->getWidth();
            const unsigned int height = texture->getHeight();
            const MapResult mapped = texture->map(MapRequestDescriptor(MAP_READ, 0, 0));
            // A failed map yields an empty vector, which the grey check rejects, so the failure
            // does not pass unnoticed.
            if (mapped._data == nullptr)
                return {};
            std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
            // Copied row by row because the mapped pitch may exceed the pixel data. A row of 160
            // pixels holds 640 bytes, while a pitch aligned to 256 would start the next one at
            // 768.
            for (unsigned int row = 0; row < height; ++row)
                std::memcpy(pixels.data() + row * width * 4, mapped._data + row * mapped._rowPitch, width * 4);
            texture->unmap(UnmapRequestDescriptor());
            saveArtifact(artifact, pixels.data(), width, height);
            return pixels;
        }

        // Looks at the first and the alpha byte of each pixel. The first may be off by one, since
        // half of 255 is 127.5 and may round either way; alpha must be exact. An assertion ends
        // this helper at the first bad pixel but lets the calling test go on.
        static void expectGrey(const std::vector<unsigned char>& pixels, int value, const char* what)
        {
            ASSERT_FALSE(pixels.empty()) << what;
            for (size_t index = 0; index < pixels.size(); index += 4)
            {
                ASSERT_NEAR(pixels[index], value, 1) << what << " byte " << index;
                ASSERT_EQ(pixels[index + 3], 255) << what << " byte " << index;
            }
        }

        // Declared before the contexts, so that by member order too the contexts are destroyed
        // first.
        std::unique_ptr<qvWinUi::MainSystem> ui;
        std::vector<std::unique_ptr<Dx12RenderContext>> contexts;
    };

    TEST_F(Dx12RenderContextTest, OffscreenContextsClearToSrgbGreyUnlessGammaCorrectionIsOff)
    {
        Dx12RenderContext* context = make(RenderContextDescriptor(64, 32, true, false));
        ASSERT_NE(context->getBackBuffer(), nullptr);
        EXPECT_EQ(nameOf(context->getBackBuffer()), "QUENVAR_OFFSCREEN_BACKBUFFER");
        EXPECT_EQ(nameOf(context->getDepthBuffer()), "QUENVAR_OFFSCREEN_DEPTH_BUFFER");
        EXPECT_EQ(context->getWidth(), 64);
        EXPECT_EQ(context->getHeight(), 32);
        EXPECT_EQ(context->getDepthBuffer()->getWidth(), 64u);
        EXPECT_EQ(context->getDepthBuffer()->getTextureFormat(), D24_UNORM_S8_UINT);
        EXPECT_EQ(context->getDepthBuffer()->getLoadState(), LOADED);
        auto* back = static_cast<Dx12Texture*>(context->getBackBuffer());
        ASSERT_EQ(back->getLoadState(), LOADED);
        ASSERT_NE(back->getViews().renderTargetViewHeap, nullptr);
        EXPECT_EQ(descriptionOf(back->getViews().renderTargetViewHeap).NumDescriptors, 3u);

        clearGrey(back->getHolder().getResource(), cpuHeapStart(back->getViews().renderTargetViewHeap),
                  D3D12_RESOURCE_STATE_RENDER_TARGET);
        // The sRGB curve takes linear 0.5 to about 0.735, and 0.735 * 255 rounds to 188.
        expectGrey(mappedPixels(back, "Dx12OffscreenGreySrgb"), 188, "sRGB");

        context->setBackBufferGammaCorrected(false);
        // The texture and its view heap are fetched again, so the check does not depend on whether
        // the change kept the old ones.
        back = static_cast<Dx12Texture*>(context->getBackBuffer());
        EXPECT_FALSE(back->isGammaCorrected());
        clearGrey(back->getHolder().getResource(), cpuHeapStart(back->getViews().renderTargetViewHeap),
                  D3D12_RESOURCE_STATE_RENDER_TARGET);
        // Without the curve 0.5 is stored as it is, 127.5 of 255.
        expectGrey(mappedPixels(back, "Dx12OffscreenGreyLinear"), 128, "linear");
    }

    TEST_F(Dx12RenderContextTest, AGivenTextureBecomesARenderTargetAndOnlyTheDepthBufferFollowsResizes)
    {
        Dx12Texture given;
        given.setResourceName("given");
        given.setWidth(48);
        given.setHeight(24);
        given.setMips(1);
        // Loaded as an ordinary texture first, to show that the context can convert one already in
        // use.
        ASSERT_TRUE(given.load());
        ASSERT_EQ(given.getRenderFlag(), NO_RENDER);
        Dx12RenderContext* borrowing = make(RenderContextDescriptor(&given));
        EXPECT_EQ(borrowing->getBackBuffer(), &given);
        EXPECT_EQ(given.getRenderFlag(), RENDER_TARGET);
        ASSERT_EQ(given.getLoadState(), LOADED);
        EXPECT_NE(given.getViews().renderTargetViewHeap, nullptr);
        // Resource flags are fixed at creation, so the flag proves that the texture's resource was
        // made anew for rendering.
        EXPECT_NE(descriptionOf(given.getHolder().getResource()).Flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, 0);
        EXPECT_EQ(borrowing->getWidth(), 48);

        // It does not own its surface: a resize changes nothing but the depth buffer, which follows the back buffer.
        borrowing->resize(16, 16);
        EXPECT_EQ(given.getWidth(), 48u);
        // The depth buffer has to match its colour target: it takes 48 by 24 from the given
        // texture and not the 16 by 16 asked for.
        EXPECT_EQ(borrowing->getDepthBuffer()->getWidth(), 48u);
        EXPECT_EQ(borrowing->getDepthBuffer()->getHeight(), 24u);
        EXPECT_EQ(borrowing->getDepthBuffer()->getLoadState(), LOADED);

        Dx12RenderContext* owning = make(RenderContextDescriptor(32, 32, true, false));
        owning->setOwnsSurface(true);
        Dx12RenderContext* other = make(RenderContextDescriptor(32, 32, true, false));
        // Two contexts with equal descriptions must not share textures, or resizing one would
        // change the other.
        EXPECT_NE(owning->getBackBuffer(), other->getBackBuffer());
        EXPECT_NE(owning->getDepthBuffer(), other->getDepthBuffer());
        owning->resize(40, 20);
        EXPECT_EQ(owning->getBackBuffer()->getWidth(), 40u);
        EXPECT_EQ(owning->getDepthBuffer()->getHeight(), 20u);
        EXPECT_EQ(other->getBackBuffer()->getWidth(), 32u);
        // Both go, each freeing only its own textures; the given one stays its owner's.
        contexts.clear();
        // The given texture is a local of this test, so the context borrowing it is destroyed here
        // and not in TearDown. The flush carries out the queued releases before the texture is
        // checked.
        engine->flushRequests();
        EXPECT_EQ(given.getLoadState(), LOADED);
    }

    TEST_F(Dx12RenderContextTest, AWindowGetsAFlipSwapChainWhoseBackBufferClearsAndPresentsForAHundredFrames)
    {
        qvWinUi::Window* window = nativeWindow("dx12Window", 160, 120);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->getHwnd(), nullptr);
        RECT client = {};
        // The size asked for may include the window frame, so the expected buffer size is read
        // from the client area.
        GetClientRect(static_cast<HWND>(window->getHwnd()), &client);
        Dx12RenderContext* context = make(RenderContextDescriptor(window));
        ASSERT_NE(context->getSwapChain(), nullptr) << log.lastMessage();
        DXGI_SWAP_CHAIN_DESC1 description = {};
        context->getSwapChain()->GetDesc1(&description);
        EXPECT_EQ(description.BufferCount, 3u);
        EXPECT_EQ(description.SwapEffect, DXGI_SWAP_EFFECT_FLIP_DISCARD);
        // Flip swap chains do not accept an sRGB buffer format. The gamma curve therefore comes
        // from the render target view, which is how it can be switched later.
        EXPECT_EQ(description.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(description.Width, static_cast<UINT>(client.right));
        EXPECT_EQ(description.Height, static_cast<UINT>(client.bottom));
        EXPECT_NE(description.Flags & DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT, 0u);
        // Tearing depends on the system, so it is required only where the renderer reports it.
        if (renderer->getTearingSupport())
        {
            EXPECT_NE(context->getSwapChainFlags() & DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING, 0u)
                << "tearing is reported supported, so the swap chain is made with it";
        }
        probeNote(std::string("swap chain with tearing allowed: ") +
                  ((context->getSwapChainFlags() & DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING) != 0 ? "yes" : "no"));
        EXPECT_EQ(nameOf(context->getBackBuffer()), "QUENVAR_BACK_BUFFER_dx12Window");
        EXPECT_EQ(nameOf(context->getDepthBuffer()), "QUENVAR_DEPTH_BUFFER_dx12Window");
        EXPECT_EQ(context->getDepthBuffer()->getTextureFormat(), D24_UNORM_S8_UINT);
        EXPECT_EQ(context->getDepthBuffer()->getRenderFlag(), DEPTH_RENDER_TARGET);
        EXPECT_EQ(context->getDepthBuffer()->getLoadState(), LOADED);
        EXPECT_EQ(context->getWidth(), client.right);

        auto* back = static_cast<Dx12Texture*>(context->getBackBuffer());
        EXPECT_TRUE(back->wrapsSwapChain());
        // The texture uses the context's own view heap instead of making another, so both refer to
        // the same buffers.
        EXPECT_EQ(back->getViews().renderTargetViewHeap, context->getRenderTargetViewHeap());
        ID3D12Resource* current = back->getViews().resource;
        // A window's buffer rests in the present state, so this clear needs a barrier before and
        // after it.
        clearGrey(current, context->getCurrentRenderTargetView(), D3D12_RESOURCE_STATE_PRESENT);
        expectGrey(mappedPixels(back, "Dx12WindowGreySrgb"), 188, "sRGB before the present");

        // The first two presents find their buffers' recorded values at 0; the third needs the first frame's end.
        ID3D12Fence* fence = directFence;
        uint64_t firstFrameSignal = 0;
        for (int frame = 0; frame < 3; ++frame)
        {
            // Read before the present, which moves on to another buffer.
            const uint32_t presented = context->getCurrentBufferIndex();
            context->present();
            // Frames 0 and 1 must not have waited. For frame 2 either count is accepted, because
            // the GPU may already have finished the first frame.
            EXPECT_EQ(context->getFenceWaitCount() == 0 || frame == 2, true) << "frame " << frame;
            const uint64_t signal = renderer->addGpuSignal(fence);
            // The context notes the fence value before the signal exists, so it relies on exactly
            // one signal following each present. A missing or extra one would make the recorded
            // values wrong.
            EXPECT_EQ(context->getFenceValues()[presented], signal) << "the value of the end-of-frame signal that follows";
            if (frame == 0)
                firstFrameSignal = signal;
        }
        // With three buffers the third present comes round to the first one again, which must not
        // be drawn to while the GPU still uses it.
        EXPECT_GE(fence->GetCompletedValue(), firstFrameSignal) << "the third present waited for the first frame";

        // After a present a map reads the buffer drawn next, not the one presented: the sRGB grey went out with
        // the buffer presented, the linear grey is this frame's.
        clearGrey(back->getHolder().getResource(), context->getCurrentRenderTargetView(), D3D12_RESOURCE_STATE_PRESENT);
        context->present();
        renderer->addGpuSignal(fence);
        context->setBackBufferGammaCorrected(false);
        clearGrey(back->getHolder().getResource(), context->getCurrentRenderTargetView(), D3D12_RESOURCE_STATE_PRESENT);
        expectGrey(mappedPixels(back, "Dx12WindowGreyLinear"), 128, "linear, the buffer drawn after the present");
        context->present();
        renderer->addGpuSignal(fence);

        ComPtr<ID3D12Device> deviceInterface;
        for (int frame = 0; frame < 100; ++frame)
        {
            // Resizing in mid-run, without a flush by the test, makes the context itself deal with
            // frames still using the old buffers.
            if (frame == 30)
            {
                // The native window is resized and its messages handled first, then the context
                // follows.
                window->setAreaInScreen(qvMaths::Rectangle(0, 0, 200, 100));
                pump();
                context->resize(200, 100);
                DXGI_SWAP_CHAIN_DESC1 resized = {};
                context->getSwapChain()->GetDesc1(&resized);
                EXPECT_EQ(resized.Width, 200u);
                EXPECT_EQ(resized.Height, 100u);
                EXPECT_EQ(context->getDepthBuffer()->getWidth(), 200u);
                EXPECT_TRUE(context->hasSurface());
            }
            if (frame == 60)
            {
                // A size of 0 by 0 means taking the window's current size, not making empty
                // buffers.
                context->resize(0, 0);
                EXPECT_EQ(context->getWidth(), static_cast<int>(window->getWidth()));
                EXPECT_EQ(context->getHeight(), static_cast<int>(window->getHeight()));
            }
            // True at frames 10, 35, 60 and 85. Correction is switched on at 10 and 60 and off at
            // 35 and 85, so the views change both before and after the resizes.
            if (frame % 25 == 10)
                context->setBackBufferGammaCorrected(frame % 50 == 10);
            context->present();
            renderer->addGpuSignal(fence);
            pump();
        }
        // Errors on the GPU surface late and remove the device, so this one check covers the whole
        // run.
        EXPECT_EQ(device->GetDeviceRemovedReason(), S_OK);

        // Its heap and swap chain are released through the engine, once no frame can use them.
        engine->flushRequests();
        // Counted after a flush, so the increase of at least two comes from destroying the
        // context.
        const size_t before = engine->getQueuedCount();
        contexts.clear();
        EXPECT_GE(engine->getQueuedCount(), before + 2);
        engine->flushRequests();
        EXPECT_EQ(engine->getQueuedCount(), 0u);
    }

    TEST_F(Dx12RenderContextTest, AFailedBufferResizeLeavesNoStaleBufferAndALaterResizeBringsTheSurfaceBack)
    {
        qvWinUi::Window* window = nativeWindow("dx12Resized", 96, 64);
        ASSERT_NE(window, nullptr);
        Dx12RenderContext* context = make(RenderContextDescriptor(window));
        ASSERT_TRUE(context->hasSurface());
        // A reference kept on a buffer makes the swap chain refuse to resize.
        ID3D12Resource* held = static_cast<Dx12Texture*>(context->getBackBuffer())->getViews().resource;
        // Resizing requires that no reference to a buffer is left, and this one is beyond the
        // context's control.
        held->AddRef();
        context->resize(80, 48);
        // Not asserted, since the outcome is up to the platform. The error message is expected
        // just when the resize was refused.
        const bool refused = !context->hasSurface();
        probeNote(std::string("buffer resize refused while a buffer is referenced: ") + (refused ? "yes" : "no"));
        if (refused)
        {
            EXPECT_TRUE(log.contains("Back buffer resize error...", "Dx12RenderContext"));
            // Nothing to present, and no buffer it released is touched again.
            context->present();
            context->present();
        }
        // Given back before the next resize, which would otherwise meet the same obstacle.
        held->Release();
        context->resize(72, 40);
        ASSERT_TRUE(context->hasSurface());
        DXGI_SWAP_CHAIN_DESC1 description = {};
        context->getSwapChain()->GetDesc1(&description);
        EXPECT_EQ(description.Width, 72u);
        // The texture must wrap one of the new buffers; a loaded state shows that it recovered
        // together with the swap chain.
        EXPECT_EQ(static_cast<Dx12Texture*>(context->getBackBuffer())->getLoadState(), LOADED);
        context->present();
        renderer->addGpuSignal(directFence);
        EXPECT_EQ(device->GetDeviceRemovedReason(), S_OK);
    }

    TEST_F(Dx12RenderContextTest, AWindowWithoutANativeHandleIsRefusedAndPresentsNothing)
    {
        // This back-end records calls and creates no native windows, so its window has no handle
        // to make a swap chain for. It is registered before the toolkit is started, and TearDown
        // clears it because the fixture holds the toolkit.
        qvWinUi::MainSystem::setBackEndFactory(RecordingWindowingSystem::create);
        ui = std::make_unique<qvWinUi::MainSystem>();
        ASSERT_TRUE(ui->initialize());
        auto* window = static_cast<qvWinUi::Window*>(ui->getComponentManager()->createOrRetrieve("recorded", qvWinUi::WINDOW));
        ASSERT_NE(window, nullptr);
        Dx12RenderContext* context = make(RenderContextDescriptor(window));
        EXPECT_TRUE(log.contains("Specified window 'recorded' from qvWinUi is not initialized using the WinAPI windowing system. "
                                 "Cannot retrieve the HWND out of it, and cannot initialize the rendering context.",
                                 "Dx12RenderContext"))
            << log.lastMessage();
        EXPECT_EQ(context->getSwapChain(), nullptr);
        EXPECT_EQ(context->getBackBuffer(), nullptr);
        // A refused context stays usable as an object: presenting and resizing have to return
        // quietly without a swap chain or back buffer.
        context->present();
        context->resize(10, 10);
        EXPECT_FALSE(context->hasSurface());
    }
}
