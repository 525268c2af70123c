/*
 * Gives a render context its back buffer and depth buffer, and shows the former. Preparation picks
 * one of three forms: an offscreen texture, a swap chain whose buffer the back buffer wraps, or,
 * where the window cannot take a swap chain, a plain texture shown by painting into the window.
 * Presenting, resizing and switching gamma correction then follow the form chosen. Resizing must
 * first let go of all references to the swap chain's buffer, and the depth buffer takes its size
 * from the back buffer.
 */
#include <QuenvarGraphics/dx11/Dx11RenderContext.h>

#include <QuenvarGraphics/dx11/Dx11Log.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>
#include <QuenvarGraphics/winApi/ChildPresentation.h>
#include <QuenvarWinUi/Controls.h>

#include <algorithm>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            void logRenderContext(const qvMemory::StringView& message) { logDx11(message, "Dx11RenderContext"); }

            Dx11Texture* makeTarget(const char* name, FORMAT format, TEX_RENDER_FLAG flag, unsigned int width, unsigned int height)
            {
                // Returned unloaded, because callers still have settings or an external texture to
                // give it before load().
                auto* texture = new Dx11Texture();
                texture->setResourceName(name);
                texture->setTextureFormat(format);
                texture->setRenderFlag(flag);
                texture->setWidth(width);
                texture->setHeight(height);
                texture->setBackBufferTex(true);
                return texture;
            }

            // One buffer presented into the window, discarded after each present; a size of 0 takes the window's.
            DXGI_SWAP_CHAIN_DESC windowSwapChain(HWND window, unsigned int width, unsigned int height, DXGI_FORMAT format)
            {
                DXGI_SWAP_CHAIN_DESC description = {};
                description.BufferDesc.Width = width;
                description.BufferDesc.Height = height;
                description.BufferDesc.Format = format;
                description.SampleDesc.Count = 1;
                description.SampleDesc.Quality = 0;
                description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
                description.BufferCount = 1;
                description.OutputWindow = window;
                description.Windowed = TRUE;
                description.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
                return description;
            }

            // A swap chain of its own for the window, cleared to the colour and presented once.
            bool presentColour(HWND window, const unsigned char (&colour)[3])
            {
                // Handed to presentsThroughWindow as the way this API shows a colour in a window.
                // The swap chain is held by locals, so it is gone again on return.
                ComPtr<IDXGIFactory> factory;
                if (FAILED(createDxgiFactory(factory.GetAddressOf())))
                    return false;
                DXGI_SWAP_CHAIN_DESC description = windowSwapChain(window, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM);
                ComPtr<IDXGISwapChain> swapChain;
                ComPtr<ID3D11Texture2D> buffer;
                ComPtr<ID3D11RenderTargetView> view;
                if (FAILED(factory->CreateSwapChain(currentDevice(), &description, swapChain.GetAddressOf())) ||
                    FAILED(swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(buffer.GetAddressOf()))) ||
                    FAILED(currentDevice()->CreateRenderTargetView(buffer.Get(), nullptr, view.GetAddressOf())))
                    return false;
                // Bytes become fractions of 1: 51 gives 0.2 and 255 gives 1.
                const float value[4] = {colour[0] / 255.f, colour[1] / 255.f, colour[2] / 255.f, 1.f};
                currentContext()->ClearRenderTargetView(view.Get(), value);
                return SUCCEEDED(swapChain->Present(0, 0));
            }
        }

        // Some drivers keep a released view's reference on the buffer a while, and the swap chain refuses to
        // resize while any reference lives: the swap chain is then made again with the new size and format.
        void Dx11RenderContext::_resizeSwapChain(UINT width, UINT height, DXGI_FORMAT format)
        {
            // Direct3D 11 defers the destruction of released objects; flushing lets the views
            // unloaded by the caller really go before the resize is tried.
            currentContext()->Flush();
            // A buffer count of 0 keeps the current count, and DXGI_FORMAT_UNKNOWN keeps the
            // current format.
            if (SUCCEEDED(_swapChain->ResizeBuffers(0, width, height, format, 0)))
                return;
            // The description and the factory are taken from the old swap chain, so both must be
            // fetched before it is released.
            DXGI_SWAP_CHAIN_DESC description;
            ComPtr<IDXGIFactory> factory;
            if (FAILED(_swapChain->GetDesc(&description)) ||
                FAILED(_swapChain->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(factory.GetAddressOf()))))
                return;
            // A zero size or an unknown format keeps the old description's value: a call with 0, 0
            // and a format changes the format alone.
            if (width != 0)
                description.BufferDesc.Width = width;
            if (height != 0)
                description.BufferDesc.Height = height;
            if (format != DXGI_FORMAT_UNKNOWN)
                description.BufferDesc.Format = format;
            ComPtr<IDXGISwapChain> replacement;
            // Released before its replacement is created, so that two swap chains never share the
            // window; `factory` holds its own reference and outlives it.
            _swapChain.Reset();
            if (FAILED(factory->CreateSwapChain(currentDevice(), &description, replacement.GetAddressOf())))
                return logRenderContext("Couldn't create Swap Chain, can't proceed for Render Context creation...");
            _swapChain = replacement;
        }

        Dx11RenderContext::~Dx11RenderContext()
        {
            if (_swapChain)
            {
                // DXGI requires a swap chain to be back in windowed mode before it is released.
                _swapChain->SetFullscreenState(FALSE, nullptr);
                _swapChain.Reset();
            }
        }

        void Dx11RenderContext::prepare(const RenderContextDescriptor& descriptor)
        {
            if (descriptor._offscreen)
                _prepareOffscreen(descriptor);
            else
                _prepareForWindow(descriptor);
            // Read at each present, as the sync interval.
            _vsync = descriptor._vsync;
        }

        void Dx11RenderContext::_prepareOffscreen(const RenderContextDescriptor& descriptor)
        {
            // A given target is used as the back buffer itself, and the descriptor's size is then
            // ignored. The cast is unchecked: for an offscreen context the target must be a
            // Texture.
            if (descriptor._target != nullptr)
                _backBuffer = static_cast<Texture*>(descriptor._target);
            else
            {
                Dx11Texture* texture = makeTarget("QUENVAR_OFFSCREEN_BACKBUFFER", R8G8B8A8_UNORM, RENDER_TARGET, descriptor._width,
                                                  descriptor._height);
                texture->setGenerateMips(false);
                texture->setMips(1);
                texture->load();
                _backBuffer = texture;
            }
            // Read back from the texture, so that the depth buffer made below matches the back
            // buffer whichever way it was obtained; Direct3D 11 needs both to have the same size
            // when bound together.
            _width = static_cast<int>(_backBuffer->getWidth());
            _height = static_cast<int>(_backBuffer->getHeight());
            // A given texture may have been loaded for another use. It is unloaded and loaded
            // again so that it is recreated with the render-target flag; the one made above
            // already has it.
            if (_backBuffer->getRenderFlag() != RENDER_TARGET)
            {
                _backBuffer->setRenderFlag(RENDER_TARGET);
                _backBuffer->unload();
                _backBuffer->load();
            }
            Dx11Texture* depth = makeTarget("QUENVAR_OFFSCREEN_DEPTH_BUFFER", D24_UNORM_S8_UINT, DEPTH_RENDER_TARGET,
                                            static_cast<unsigned int>(_width), static_cast<unsigned int>(_height));
            depth->load();
            _depthBuffer = depth;
            refreshViewportSize();
        }

        void Dx11RenderContext::_prepareForWindow(const RenderContextDescriptor& descriptor)
        {
            auto* window = static_cast<qvWinUi::Window*>(descriptor._target);
            HWND hwnd = window != nullptr ? static_cast<HWND>(window->getHwnd()) : nullptr;
            if (hwnd == nullptr)
            {
                logRenderContext(qvMemory::String("Specified window '") +
                                 (window != nullptr ? window->getComponentName() : qvMemory::StringView("")) +
                                 "' from qvWinUi is not initialized using the WinAPI windowing system. Cannot retrieve "
                                 "the HWND out of it, and "
                                 "cannot initialize the rendering context.");
                return;
            }
            // Decided before any lasting swap chain is created for the window, since the painting
            // path must do without one.
            _presentsThroughWindow = presentsThroughWindow(hwnd, "Direct3D 11", &presentColour);
            if (_presentsThroughWindow)
                return _prepareForWindowPainting(window);
            ComPtr<IDXGIFactory> factory;
            if (FAILED(createDxgiFactory(factory.GetAddressOf())))
                return logRenderContext("Couldn't create DXGI Factory, can't proceed for Render Context creation...");
            ComPtr<IDXGIAdapter> adapter;
            if (FAILED(factory->EnumAdapters(0, adapter.GetAddressOf())))
                return logRenderContext("Couldn't enumerate adapters, can't proceed for Render Context creation...");
            // The output serves only as a test: without an adapter or an output, preparation stops
            // before any swap chain or buffer exists.
            ComPtr<IDXGIOutput> output;
            if (FAILED(adapter->EnumOutputs(0, output.GetAddressOf())))
                return logRenderContext("Couldn't enumerate outputs, can't proceed for Render Context creation...");

            RECT client = {};
            // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
            GetClientRect(hwnd, &client);
            const unsigned int width = static_cast<unsigned int>(client.right);
            const unsigned int height = static_cast<unsigned int>(client.bottom);

            DXGI_SWAP_CHAIN_DESC description = windowSwapChain(hwnd, width, height, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
            description.BufferDesc.RefreshRate.Numerator = descriptor._vsync ? 1 : 0;
            description.BufferDesc.RefreshRate.Denominator = 1;
            if (FAILED(factory->CreateSwapChain(currentDevice(), &description, _swapChain.GetAddressOf())))
            {
                _swapChain.Reset();
                return logRenderContext("Couldn't create Swap Chain, can't proceed for Render Context creation...");
            }
            // Made with the swap chain's size and format but not loaded: wrapping gives it the
            // swap chain's buffer first.
            _backBuffer = makeTarget("QUENVAR_BACK_BUFFER", R8G8B8A8_UNORM_SRGB, RENDER_TARGET, width, height);
            if (!_wrapSwapChainBuffer("Couldn't get Swap Chain back buffer, can't proceed for Render Context creation..."))
            {
                // A context without buffers presents nothing.
                delete _backBuffer;
                // A null back buffer marks a context that was not prepared: resize and
                // setBackBufferGammaCorrected return at once on it, and present finds no swap
                // chain.
                _backBuffer = nullptr;
                _swapChain.Reset();
                return;
            }
            _attachWindowBuffers(window, width, height);
        }

        void Dx11RenderContext::_attachWindowBuffers(qvWinUi::Window* window, unsigned int width, unsigned int height)
        {
            // Shared by the swap chain and painting paths, which both have their back buffer by
            // now; the depth buffer gets the same size.
            Dx11Texture* depth = makeTarget("QUENVAR_DEPTH_BUFFER", D24_UNORM_S8_UINT, DEPTH_RENDER_TARGET, width, height);
            depth->load();
            _depthBuffer = depth;
            _width = static_cast<int>(width);
            _height = static_cast<int>(height);
            _attachedWin = window;
            // Comes last, once the size, the buffers and the window are all recorded.
            refreshViewportSize();
        }

        // Without a swap chain, the window never gets the pixel format of one: what GDI paints there still shows.
        void Dx11RenderContext::_prepareForWindowPainting(qvWinUi::Window* window)
        {
            RECT client = {};
            GetClientRect(static_cast<HWND>(window->getHwnd()), &client);
            // A minimised window has a client area of 0 by 0, and a texture needs at least one
            // texel each way.
            const unsigned int width = std::max(1u, static_cast<unsigned int>(client.right));
            const unsigned int height = std::max(1u, static_cast<unsigned int>(client.bottom));
            Dx11Texture* texture = makeTarget("QUENVAR_BACK_BUFFER", R8G8B8A8_UNORM, RENDER_TARGET, width, height);
            texture->setGenerateMips(false);
            texture->setMips(1);
            texture->load();
            _backBuffer = texture;
            _attachWindowBuffers(window, width, height);
        }

        bool Dx11RenderContext::_wrapSwapChainBuffer(const char* failureMessage)
        {
            ID3D11Texture2D* buffer = nullptr;
            // On failure the back buffer is left as it was, and the caller decides what to undo.
            if (FAILED(_swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&buffer))))
            {
                logRenderContext(failureMessage);
                return false;
            }
            auto* backBuffer = static_cast<Dx11Texture*>(_backBuffer);
            // The external texture must be set before load(), so that loading works on the swap
            // chain's buffer.
            backBuffer->setExternalTexture(buffer);
            backBuffer->setBackBufferTex(true);
            backBuffer->setRenderFlag(RENDER_TARGET);
            backBuffer->load();
            return true;
        }

        void Dx11RenderContext::present()
        {
            // An offscreen context has neither a painted window nor a swap chain and presents
            // nothing. For a swap chain, an interval of 1 waits for the vertical blank and 0 does
            // not wait.
            if (_presentsThroughWindow)
                _showBackBufferInWindow();
            else if (_swapChain)
                _swapChain->Present(_vsync ? 1 : 0, 0);
        }

        void Dx11RenderContext::resize(unsigned int width, unsigned int height)
        {
            if (_backBuffer == nullptr)
                return;
            if (_swapChain)
            {
                // Compared with the size the window object records. The rebuild is skipped only
                // when `_ownsSurface` is also set; otherwise the buffers are made again even at an
                // equal size.
                const bool sameSize = _attachedWin != nullptr && _attachedWin->getWidth() == static_cast<float>(width) &&
                                      _attachedWin->getHeight() == static_cast<float>(height);
                if (!(_ownsSurface && sameSize))
                {
                    // A view still bound keeps a reference to the buffer, and ResizeBuffers fails
                    // while one exists. Unbinding comes first, then the textures drop their own
                    // views. Passing one null view also clears the other colour slots.
                    ID3D11RenderTargetView* none = nullptr;
                    currentContext()->OMSetRenderTargets(1, &none, nullptr);
                    _backBuffer->unload();
                    _depthBuffer->unload();
                    // A zero size follows the window's client area, which the swap chain's buffers must match.
                    RECT client = {};
                    GetClientRect(static_cast<HWND>(_attachedWin->getHwnd()), &client);
                    // Each dimension is replaced on its own: for a client area of 800 by 600, a
                    // request of 0 by 300 becomes 800 by 300.
                    if (width == 0)
                        width = std::max(1u, static_cast<unsigned int>(client.right));
                    if (height == 0)
                        height = std::max(1u, static_cast<unsigned int>(client.bottom));
                    if (_ownsSurface)
                    {
                        // Keeps the window object's recorded size in step, which the `sameSize`
                        // test reads on the next call.
                        _attachedWin->setWidth(static_cast<float>(width));
                        _attachedWin->setHeight(static_cast<float>(height));
                    }
                    // The unknown format keeps the current one, so a gamma choice made earlier
                    // survives a resize.
                    _resizeSwapChain(width, height, DXGI_FORMAT_UNKNOWN);
                    // The old buffer is gone after the resize, so the back buffer must wrap the
                    // new one before its size is read below.
                    _wrapSwapChainBuffer("Back buffer resize error...");
                }
            }
            else if (_presentsThroughWindow && _attachedWin != nullptr)
            {
                RECT client = {};
                GetClientRect(static_cast<HWND>(_attachedWin->getHwnd()), &client);
                if (width == 0)
                    width = std::max(1u, static_cast<unsigned int>(client.right));
                if (height == 0)
                    height = std::max(1u, static_cast<unsigned int>(client.bottom));
                // Unlike the swap chain path, an equal size keeps the texture, as there is no
                // window buffer to match.
                if (width != _backBuffer->getWidth() || height != _backBuffer->getHeight())
                {
                    // Unbound so that the context does not hold on to the old texture once it is
                    // unloaded.
                    ID3D11RenderTargetView* none = nullptr;
                    currentContext()->OMSetRenderTargets(1, &none, nullptr);
                    _backBuffer->setWidth(width);
                    _backBuffer->setHeight(height);
                    // The new size is set first; unloading and loading then create the texture
                    // again with it.
                    _backBuffer->unload();
                    _backBuffer->load();
                    // Only unloaded here: the common end of the method sets its new size and loads
                    // it again.
                    _depthBuffer->unload();
                }
            }
            else if (_ownsSurface && width != 0 && height != 0 && (width != _backBuffer->getWidth() || height != _backBuffer->getHeight()))
            {
                // Without a window, zero has no client area to stand for, so a request with a zero
                // in either dimension leaves the back buffer as it is.
                _backBuffer->setWidth(width);
                _backBuffer->setHeight(height);
                _backBuffer->unload();
                _backBuffer->load();
            }
            // The branches meet here. The depth buffer and the context's size follow what the back
            // buffer now reports, not the requested arguments, which may have been zero or
            // ignored.
            _depthBuffer->setWidth(_backBuffer->getWidth());
            _depthBuffer->setHeight(_backBuffer->getHeight());
            _depthBuffer->load();
            _width = static_cast<int>(_backBuffer->getWidth());
            _height = static_cast<int>(_backBuffer->getHeight());
            // Called directly (not only from the window's resize), the next frame must still cover the new size.
            refreshViewportSize();
        }

        void Dx11RenderContext::setBackBufferGammaCorrected(bool gammaCorrected)
        {
            // Nothing to do without a back buffer, or when it already has the requested setting;
            // this avoids rebuilding the swap chain for no change.
            if (_backBuffer == nullptr || _backBuffer->isGammaCorrected() == gammaCorrected)
                return;
            if (_swapChain)
            {
                // The back buffer's views must go before the resize, which fails while they hold
                // the buffer.
                _backBuffer->unload();
                // Only the format is asked for here. The sRGB one makes the hardware encode linear
                // colours as they are written; the plain one stores them as given.
                _resizeSwapChain(0, 0, gammaCorrected ? DXGI_FORMAT_R8G8B8A8_UNORM_SRGB : DXGI_FORMAT_R8G8B8A8_UNORM);
                ID3D11Texture2D* buffer = nullptr;
                if (FAILED(_swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&buffer))))
                    return logRenderContext(
                        "Couldn't recreate the swap chain buffer with current gamma correction settings.");
                // The texture obtained before the format change is no longer the swap chain's, so
                // the new one takes its place before loading.
                static_cast<Dx11Texture*>(_backBuffer)->setExternalTexture(buffer);
            }
            else
                _backBuffer->unload();
            // Set between unload and load, so that loading already sees the new setting in both
            // branches.
            _backBuffer->setGammaCorrected(gammaCorrected);
            _backBuffer->load();
        }
    }
}
