/*
 * Runs a Direct3D 11 render context against a real Win32 window: the swap chain's size and format,
 * the pixels a clear leaves in the back buffer, the switch between sRGB and linear, a resize, and
 * the device references left after the context is erased. The context reaches the window through
 * getHwnd. Two helpers read descriptions from the Direct3D objects themselves, so the tests
 * compare what the API holds as well as what the context reports. In both tests the window is made
 * before the context and is still there when the context is erased, since the swap chain outputs
 * to it.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/dx11/Dx11RenderContext.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>

#include <testSupport/nullGraphics/NullGraphicsJournal.h>

#include <memory>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    // A UI window backed by a real Win32 window of the given client size.
    class NativeWindow : public qvTestSupport::RecordedWindow
    {
    public:
        NativeWindow(qvWinUi::MainSystem* system, int width, int height) : RecordedWindow(system)
        {
            WNDCLASSW windowClass = {};
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"QuenvarDx11TestWindow";
            // From the second window in the process on, this call fails because the name is
            // already registered, and CreateWindowW then finds the first registration; the result
            // is therefore not looked at.
            RegisterClassW(&windowClass);
            RECT area = {0, 0, width, height};
            // CreateWindowW takes the outer size, so the client rectangle is grown by frame and
            // caption. That moves left and top below zero, which is why the width is right - left
            // and not right alone.
            AdjustWindowRect(&area, WS_OVERLAPPEDWINDOW, FALSE);
            _hwnd = CreateWindowW(L"QuenvarDx11TestWindow", L"Dx11", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, area.right - area.left,
                                  area.bottom - area.top, nullptr, nullptr, windowClass.hInstance, nullptr);
        }
        // Win32 lets a window be destroyed by the thread that created it and no other, so the
        // object has to end on the thread that made it.
        ~NativeWindow() override { DestroyWindow(_hwnd); }

        void* getHwnd() override { return _hwnd; }
        void setClientSize(int width, int height)
        {
            RECT area = {0, 0, width, height};
            AdjustWindowRect(&area, WS_OVERLAPPEDWINDOW, FALSE);
            // The flags make the call ignore the position and the null insert-after handle. The
            // window procedure is DefWindowProcW, so the new size reaches no context by itself:
            // the tests call resize afterwards.
            SetWindowPos(_hwnd, nullptr, 0, 0, area.right - area.left, area.bottom - area.top, SWP_NOMOVE | SWP_NOZORDER);
        }

    private:
        HWND _hwnd = nullptr;
    };

    DXGI_SWAP_CHAIN_DESC swapChainOf(RenderContext* context)
    {
        DXGI_SWAP_CHAIN_DESC description = {};
        // The cast is unchecked and the swap chain is dereferenced at once, so the context must be
        // a Direct3D 11 one made for a window.
        static_cast<Dx11RenderContext*>(context)->getSwapChain()->GetDesc(&description);
        return description;
    }

    D3D11_TEXTURE2D_DESC textureOf(Texture* texture)
    {
        D3D11_TEXTURE2D_DESC description = {};
        ComPtr<ID3D11Texture2D> resource;
        // Width and format are in the 2D texture's description, which the general resource
        // interface does not offer, so the texture must be a 2D one. The reference QueryInterface
        // adds is dropped by the ComPtr on return.
        static_cast<Dx11Texture*>(texture)->getTextureResource()->QueryInterface(__uuidof(ID3D11Texture2D),
                                                                                 reinterpret_cast<void**>(resource.GetAddressOf()));
        resource->GetDesc(&description);
        return description;
    }

    using Dx11WindowContextTest = qvTestSupport::Dx11Test;

    TEST_F(Dx11WindowContextTest, SwapChainFollowsTheClientAreaAndSwitchesBetweenSrgbAndLinear)
    {
        auto window = std::make_unique<NativeWindow>(MainSystem::getInstanceRef().getUiSystem(), 160, 120);
        ASSERT_NE(window->getHwnd(), nullptr);
        RenderContextManager& contexts = RenderContextManager::getInstanceRef();
        RenderContext* target = contexts.createRenderContext(RenderContextDescriptor(window.get()));
        ASSERT_NE(target, nullptr);
        ASSERT_NE(static_cast<Dx11RenderContext*>(target)->getSwapChain(), nullptr);

        DXGI_SWAP_CHAIN_DESC description = swapChainOf(target);
        EXPECT_EQ(description.BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
        EXPECT_EQ(description.BufferDesc.Width, 160u);
        EXPECT_EQ(description.BufferDesc.Height, 120u);
        EXPECT_EQ(description.BufferCount, 1u);
        EXPECT_EQ(description.OutputWindow, window->getHwnd());
        EXPECT_TRUE(description.Windowed);
        EXPECT_EQ(target->getWidth(), 160);
        EXPECT_EQ(target->getHeight(), 120);
        EXPECT_EQ(target->getAttachedWin(), window.get());
        EXPECT_EQ(qvTestSupport::textOf(target->getBackBuffer()->getResourceName()), "QUENVAR_BACK_BUFFER");
        EXPECT_EQ(qvTestSupport::textOf(target->getDepthBuffer()->getResourceName()), "QUENVAR_DEPTH_BUFFER");
        EXPECT_EQ(textureOf(target->getDepthBuffer()).Width, 160u);
        // A typeless format leaves it to the views how the bits are read, as depth and stencil or
        // as shader input.
        EXPECT_EQ(textureOf(target->getDepthBuffer()).Format, DXGI_FORMAT_R24G8_TYPELESS);

        // What the window shows: a clear through the back buffer's view, read back before it is presented.
        auto* backBuffer = static_cast<Dx11Texture*>(target->getBackBuffer());
        ID3D11RenderTargetView* view = backBuffer->getViews().getRenderTargetView(0, 0);
        ASSERT_NE(view, nullptr);
        const float grey[4] = {0.5f, 0.25f, 0.75f, 1.f};
        context->ClearRenderTargetView(view, grey);
        const std::vector<unsigned char> pixels = qvTestSupport::readBack(device, context, backBuffer->getTextureResource());
        // Four bytes a pixel and no row padding: 160 * 120 * 4 = 76800.
        ASSERT_EQ(pixels.size(), 160u * 120 * 4);
        qvTestSupport::saveArtifact("Dx11WindowClear", pixels.data(), 160, 120);
        // The sRGB view encodes the linear clear colour: 0.5 becomes about 0.735, times 255 is
        // 188; 0.25 becomes 0.537, or 137; 0.75 becomes 0.881, or 225. Without the encoding the
        // bytes would be near 128, 64 and 191. The tolerance of 1 allows for rounding.
        EXPECT_NEAR(pixels[0], 188, 1);
        EXPECT_NEAR(pixels[1], 137, 1);
        EXPECT_NEAR(pixels[2], 225, 1);
        target->present();

        target->setBackBufferGammaCorrected(false);
        EXPECT_EQ(swapChainOf(target).BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        // backBuffer was fetched before the switch and is used again here and after the resize, so
        // the context has to keep the same texture object and give it new contents.
        ASSERT_NE(backBuffer->getViews().getRenderTargetView(0, 0), nullptr);
        ID3D11Resource* linear = backBuffer->getTextureResource();
        // Asking for the mode already set must not rebuild the buffer, so the resource address
        // stays the same.
        target->setBackBufferGammaCorrected(false);
        EXPECT_EQ(backBuffer->getTextureResource(), linear);

        window->setClientSize(200, 100);
        // Zero by zero names no size: the context is expected to take the window's client area,
        // now 200 by 100.
        target->resize(0, 0);
        description = swapChainOf(target);
        EXPECT_EQ(description.BufferDesc.Width, 200u);
        EXPECT_EQ(description.BufferDesc.Height, 100u);
        EXPECT_EQ(target->getWidth(), 200);
        EXPECT_EQ(target->getHeight(), 100);
        EXPECT_EQ(textureOf(target->getBackBuffer()).Width, 200u);
        EXPECT_EQ(textureOf(target->getDepthBuffer()).Height, 100u);
        EXPECT_NE(backBuffer->getViews().getRenderTargetView(0, 0), nullptr);

        contexts.erase(target);
    }

    unsigned long referencesTo(IUnknown* object)
    {
        // COM offers no call that reads a count, so one reference is taken and given back: Release
        // returns the count after its decrement, which is the count before AddRef. The number is a
        // snapshot and fits comparison within a test.
        object->AddRef();
        return object->Release();
    }

    // A window context gives back every reference it took on the device once it is erased: its swap chain is
    // not kept by the buffer it wrapped when made, nor by the one it wrapped again when resized.
    TEST_F(Dx11WindowContextTest, AnErasedWindowContextGivesTheDeviceBackEveryReference)
    {
        auto window = std::make_unique<NativeWindow>(MainSystem::getInstanceRef().getUiSystem(), 160, 120);
        ASSERT_NE(window->getHwnd(), nullptr);
        RenderContextManager& contexts = RenderContextManager::getInstanceRef();
        // The starting count is taken once queued work is done; a release still pending from
        // earlier would be counted here and gone at the end, which would upset the comparison.
        qvTestSupport::waitForGpu(device, context);
        const unsigned long before = referencesTo(device);
        RenderContext* target = contexts.createRenderContext(RenderContextDescriptor(window.get()));
        ASSERT_NE(target, nullptr);
        window->setClientSize(200, 100);
        target->resize(0, 0);
        // Makes sure the resize really happened, as the buffer wrapped the second time is part of
        // what is checked.
        ASSERT_EQ(swapChainOf(target).BufferDesc.Width, 200u);
        // Shows that the context does hold device references while it lives; otherwise the
        // equality at the end would prove nothing.
        EXPECT_GT(referencesTo(device), before);

        contexts.erase(target);
        // Released views may let go of their buffer only when the device runs their queued release.
        qvTestSupport::waitForGpu(device, context);
        EXPECT_EQ(referencesTo(device), before);
    }
}
