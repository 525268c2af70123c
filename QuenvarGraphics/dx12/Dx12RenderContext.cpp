/*
 * Owns the surface a view is drawn to: either a window's swap chain with its buffers and render
 * target views, or a single offscreen texture, each paired with a depth texture. prepare() picks
 * the path and must run first, since present() and resize() return early without what it makes. On
 * the window path one back buffer texture stands for whichever swap chain buffer is current:
 * present() advances _currentBuffer, waits on the fence until that buffer is free and points the
 * texture at it. Resizing flushes the renderer, gives up every buffer reference, then takes the
 * buffers and writes their views again.
 */
#include <QuenvarGraphics/dx12/Dx12RenderContext.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12CpuDescriptorHeaps.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>
#include <QuenvarGraphics/dx12/Dx12Renderer.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarWinUi/Controls.h>

#include <algorithm>
#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Sizes the swap chain, the RTV heap and the fence values alike, and wraps the current
            // index, so an index valid for one is valid for the others.
            constexpr UINT BUFFER_COUNT = 3;

            void logDx12RenderContext(const std::string& message)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12RenderContext");
            }

            // The size is passed explicitly, so the view does not need a terminating zero.
            std::string contextText(const qvMemory::StringView& view)
            {
                return std::string(view.getData(), view.getSize());
            }

            // Only describes the texture; nothing is loaded here. The caller either calls load()
            // or attaches a swap chain buffer, and can still change mips or bind flags before
            // that.
            Dx12Texture* makeTarget(const std::string& name, FORMAT format, TEX_RENDER_FLAG flag, unsigned int width, unsigned int height)
            {
                auto* texture = new Dx12Texture();
                texture->setResourceName(qvMemory::StringView(name.data(), name.size()));
                texture->setTextureFormat(format);
                texture->setRenderFlag(flag);
                texture->setWidth(width);
                texture->setHeight(height);
                texture->setBackBufferTex(true);
                return texture;
            }

            // Returns the depth texture already loaded, so the bind flags and the mip count have
            // to be set before load(). The offscreen path asks for a single mip; the window path
            // leaves the texture's own default.
            Dx12Texture* depthTarget(const std::string& name, unsigned int width, unsigned int height, bool oneMip)
            {
                Dx12Texture* depth = makeTarget(name, D24_UNORM_S8_UINT, DEPTH_RENDER_TARGET, width, height);
                depth->setBindFlags(BIND_DEPTH_STENCIL);
                if (oneMip)
                    depth->setMips(1);
                depth->load();
                return depth;
            }

            // Blocks the calling thread until the GPU has reached a signal added now, and with it
            // the work queued ahead of that signal. Without a current renderer it returns at once,
            // without waiting.
            void signalAndWait(ID3D12Fence* fence, HANDLE event)
            {
                Dx12Renderer* renderer = Dx12Renderer::getCurrent();
                if (renderer == nullptr)
                    return;
                const uint64_t value = renderer->addGpuSignal(fence);
                renderer->cpuWaitFor(fence, event, value, INFINITE);
            }
        }

        // Uses the resource engine only if one already exists, so that teardown does not create
        // one. The buffer references are dropped before the swap chain they came from.
        Dx12RenderContext::~Dx12RenderContext()
        {
            Dx12ResourceEngine* engine = Dx12ResourceEngine::getInstanceIfExisting();
            if (_rtvHeap != nullptr)
            {
                // With an engine, the heap goes to a request on its copy queue instead of being
                // released here; without one, this is the last chance to release it.
                if (engine != nullptr)
                    engine->queueOnCopy(new Dx12FreeDxResourceRequest(_rtvHeap));
                else
                    _rtvHeap->Release();
                _rtvHeap = nullptr;
            }
            _releaseBuffers();
            if (_swapChain != nullptr)
            {
                // DXGI does not allow a swap chain to be released while it is fullscreen, so it is
                // switched to windowed first.
                _swapChain->SetFullscreenState(FALSE, nullptr);
                if (engine != nullptr)
                    engine->queueOnCopy(new Dx12FreeDxResourceRequest(_swapChain));
                else
                    _swapChain->Release();
                _swapChain = nullptr;
            }
            _fenceValues.clear();
        }

        // Drops the one reference that GetBuffer() added for each buffer. The emptied vector also
        // acts as a state: present() does nothing while it is empty.
        void Dx12RenderContext::_releaseBuffers()
        {
            for (ID3D12Resource* buffer : _backBuffers)
                if (buffer != nullptr)
                    buffer->Release();
            _backBuffers.clear();
        }

        // Views lie in the heap in buffer order, one increment apart: with an increment of 32 and
        // current buffer 2, the handle is the heap start plus 64.
        D3D12_CPU_DESCRIPTOR_HANDLE Dx12RenderContext::getCurrentRenderTargetView() const
        {
            D3D12_CPU_DESCRIPTOR_HANDLE handle = cpuHeapStart(_rtvHeap);
            handle.ptr += static_cast<SIZE_T>(_currentBuffer) * _rtvIncrement;
            return handle;
        }

        void Dx12RenderContext::prepare(const RenderContextDescriptor& descriptor)
        {
            if (descriptor._offscreen)
                _prepareOffscreen(descriptor);
            else
                _prepareForWindow(descriptor);
            _vsync = descriptor._vsync;
        }

        // Draws into the caller's texture when the descriptor has one, otherwise into a new
        // texture of the descriptor's size with a single mip.
        void Dx12RenderContext::_prepareOffscreen(const RenderContextDescriptor& descriptor)
        {
            if (descriptor._target != nullptr)
                _backBuffer = static_cast<Texture*>(descriptor._target);
            else
            {
                Dx12Texture* texture =
                    makeTarget("QUENVAR_OFFSCREEN_BACKBUFFER", R8G8B8A8_UNORM, RENDER_TARGET, descriptor._width, descriptor._height);
                texture->setGenerateMips(false);
                texture->setMips(1);
                texture->load();
                _backBuffer = texture;
            }
            // Read from the texture rather than the descriptor, because a texture supplied by the
            // caller has its own size.
            _width = static_cast<int>(_backBuffer->getWidth());
            _height = static_cast<int>(_backBuffer->getHeight());
            // A supplied texture may have been loaded for another use; it is reloaded so that its
            // resource is made with the render target flag.
            if (_backBuffer->getRenderFlag() != RENDER_TARGET)
            {
                _backBuffer->setRenderFlag(RENDER_TARGET);
                _backBuffer->unload();
                _backBuffer->load();
            }
            _depthBuffer = depthTarget("QUENVAR_OFFSCREEN_DEPTH_BUFFER", _backBuffer->getWidth(), _backBuffer->getHeight(), true);
            refreshViewportSize();
        }

        // Builds in dependency order: swap chain, RTV heap, buffers with their views, back buffer
        // texture, fence, depth. A failure returns at that point, and the later members keep the
        // values they had.
        void Dx12RenderContext::_prepareForWindow(const RenderContextDescriptor& descriptor)
        {
            auto* window = static_cast<qvWinUi::Window*>(descriptor._target);
            const std::string name = window != nullptr ? contextText(window->getComponentName()) : std::string();
            HWND hwnd = window != nullptr ? static_cast<HWND>(window->getHwnd()) : nullptr;
            if (hwnd == nullptr)
            {
                logDx12RenderContext("Specified window '" + name +
                                     "' from qvWinUi is not initialized using the WinAPI windowing system. Cannot "
                                     "retrieve the HWND out of it, and "
                                     "cannot initialize the rendering context.");
                return;
            }
            ID3D12Device* device = currentDx12Device();
            Dx12Renderer* renderer = Dx12Renderer::getCurrent();
            if (device == nullptr || renderer == nullptr)
                return;
            RECT client = {};
            // A client rectangle starts at 0,0, so right and bottom are the width and height.
            GetClientRect(hwnd, &client);
            DXGI_SWAP_CHAIN_DESC1 description = {};
            description.Width = static_cast<UINT>(client.right);
            description.Height = static_cast<UINT>(client.bottom);
            // Flip-model swap chains do not accept sRGB formats. Gamma correction is therefore
            // done by the format of the views, in _writeViews().
            description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
            description.Stereo = FALSE;
            description.SampleDesc.Count = 1;
            description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
            description.BufferCount = BUFFER_COUNT;
            description.Scaling = DXGI_SCALING_STRETCH;
            description.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
            description.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
            // Needed for SetMaximumFrameLatency() and GetFrameLatencyWaitableObject() below, which
            // fail on a swap chain created without it.
            description.Flags = DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT;
            if (renderer->getTearingSupport())
                description.Flags |= DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING;

            ComPtr<IDXGIFactory4> factory;
            if (FAILED(createDxgiFactory(0, __uuidof(IDXGIFactory4), reinterpret_cast<void**>(factory.GetAddressOf()))))
                return logDx12RenderContext("Error when creating DXGI factory. Aborting.");
            ComPtr<IDXGISwapChain1> first;
            HRESULT created = factory->CreateSwapChainForHwnd(currentDirectQueue(), hwnd, &description, nullptr, nullptr, first.GetAddressOf());
            if (FAILED(created) && (description.Flags & DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING) != 0)
            {
                // A platform that reports tearing but refuses the flag still gets a swap chain.
                logDx12RenderContext("Swap chain creation with tearing allowed failed. Creating it without.");
                description.Flags &= ~DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING;
                created = factory->CreateSwapChainForHwnd(currentDirectQueue(), hwnd, &description, nullptr, nullptr, first.GetAddressOf());
            }
            // _swapChain is reset on failure because its null value tells present(), resize() and
            // the destructor that there is no swap chain.
            if (FAILED(created) || FAILED(first->QueryInterface(__uuidof(IDXGISwapChain4), reinterpret_cast<void**>(&_swapChain))))
            {
                _swapChain = nullptr;
                return logDx12RenderContext("Couldn't create Swap Chain, can't proceed for Render Context creation...");
            }
            // Stored after the possible retry, so these are the flags the swap chain was really
            // created with.
            _swapChainFlags = description.Flags;
            // A failure here is only logged; the context stays usable.
            if (FAILED(factory->MakeWindowAssociation(hwnd, DXGI_MWA_NO_ALT_ENTER)))
                logDx12RenderContext(
                    "Couldn't cut Alt + enter shortcut. Beware and do not use it as it is not supported.");
            // At most one frame may be queued for display; present() waits on the handle taken
            // here to hold to that.
            _swapChain->SetMaximumFrameLatency(1);
            _frameLatency = _swapChain->GetFrameLatencyWaitableObject();
            _currentBuffer = _swapChain->GetCurrentBackBufferIndex();

            _rtvHeap = createCpuDescriptorHeap(D3D12_DESCRIPTOR_HEAP_TYPE_RTV, BUFFER_COUNT);
            if (_rtvHeap == nullptr)
                return logDx12RenderContext("RTV descriptor heap creation failure.");
            _rtvIncrement = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
            if (!_takeBuffers())
                return;

            Dx12Texture* backBuffer = makeTarget("QUENVAR_BACK_BUFFER_" + name, R8G8B8A8_UNORM, RENDER_TARGET, description.Width,
                                                 description.Height);
            backBuffer->_setFromSwapChainBuffer(_backBuffers[_currentBuffer], _rtvHeap);
            _backBuffer = backBuffer;
            _width = static_cast<int>(description.Width);
            _height = static_cast<int>(description.Height);
            refreshViewportSize();
            // The swap chain was created on the direct queue, so its buffers are paced by that
            // queue's fence and event.
            Dx12FenceManager& fences = Dx12FenceManager::getInstanceRef();
            _fence = fences.getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT);
            _event = fences.getEvent(Dx12FenceManager::DIRECT_QUEUE_SLOT);
            // Zero means not yet presented: a fence's completed value is not below 0, so the first
            // use of each buffer does not wait.
            _fenceValues.assign(BUFFER_COUNT, 0);
            _attachedWin = window;
            _depthBuffer = depthTarget("QUENVAR_DEPTH_BUFFER_" + name, description.Width, description.Height, false);
        }

        // All or nothing: if one buffer cannot be had, those already taken are released and the
        // vector is left empty. The RTV heap must exist before the call, because the views are
        // written into it.
        bool Dx12RenderContext::_takeBuffers()
        {
            _releaseBuffers();
            for (UINT index = 0; index < BUFFER_COUNT; ++index)
            {
                ID3D12Resource* buffer = nullptr;
                if (FAILED(_swapChain->GetBuffer(index, IID_PPV_ARGS(&buffer))))
                {
                    logDx12RenderContext("Could not isolate one of the buffer to create RTV view. Aborting.");
                    _releaseBuffers();
                    return false;
                }
                _backBuffers.push_back(buffer);
            }
            _writeViews();
            return true;
        }

        // Overwrites the descriptors in place, so it serves both for new buffers and for a change
        // of gamma correction on the same ones. The sRGB view makes the GPU encode on write, while
        // the buffers themselves stay UNORM.
        void Dx12RenderContext::_writeViews()
        {
            D3D12_RENDER_TARGET_VIEW_DESC view = {};
            view.Format = _gammaCorrected ? DXGI_FORMAT_R8G8B8A8_UNORM_SRGB : DXGI_FORMAT_R8G8B8A8_UNORM;
            view.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
            for (size_t index = 0; index < _backBuffers.size(); ++index)
            {
                D3D12_CPU_DESCRIPTOR_HANDLE handle = cpuHeapStart(_rtvHeap);
                handle.ptr += index * _rtvIncrement;
                currentDx12Device()->CreateRenderTargetView(_backBuffers[index], &view, handle);
            }
        }

        // Shows the current buffer, then returns only when the next one can be drawn to. Two waits
        // are involved: the latency handle paces frames to the display, and the fence protects a
        // buffer the GPU may still be using.
        void Dx12RenderContext::present()
        {
            if (_swapChain == nullptr || _backBuffers.empty())
                return;
            Dx12Renderer* renderer = Dx12Renderer::getCurrent();
            // Kept because _currentBuffer changes below, while the fence value belongs to the
            // buffer just shown.
            const uint32_t presented = _currentBuffer;
            _swapChain->Present(_vsync ? 1 : 0, 0);
            // Gives up after a second and carries on, so a display that stops signalling slows the
            // loop but does not hang it.
            if (_frameLatency != nullptr)
                WaitForSingleObjectEx(_frameLatency, 1000, TRUE);
            if (renderer != nullptr)
                _fenceValues[presented] = renderer->getCurrentFenceValue();
            _currentBuffer = _swapChain->GetCurrentBackBufferIndex() % BUFFER_COUNT;
            // Waits only if the GPU is behind. If buffer 1 was presented at value 12 and the fence
            // stands at 11, the thread sleeps until 12; at 12 or more it goes straight on.
            if (_fence != nullptr && _fence->GetCompletedValue() < _fenceValues[_currentBuffer])
            {
                ++_fenceWaits;
                _fence->SetEventOnCompletion(_fenceValues[_currentBuffer], _event);
                WaitForSingleObject(_event, INFINITE);
            }
            if (auto* backBuffer = static_cast<Dx12Texture*>(_backBuffer))
                backBuffer->_repointSwapChainBuffer(_backBuffers[_currentBuffer]);
        }

        // A zero width or height means the window's own size with a swap chain, and no change of
        // the back buffer without one.
        void Dx12RenderContext::resize(unsigned int width, unsigned int height)
        {
            if (_backBuffer == nullptr)
                return;
            if (_swapChain != nullptr)
                _resizeSwapChain(width, height);
            else if (_ownsSurface && width != 0 && height != 0 &&
                     (width != _backBuffer->getWidth() || height != _backBuffer->getHeight()))
            {
                _backBuffer->setWidth(width);
                _backBuffer->setHeight(height);
                _backBuffer->unload();
                _backBuffer->load();
            }
            // Follows the back buffer's size, not the arguments, which may be zero or may not have
            // been applied. Both textures must match in size to be bound together.
            if (_depthBuffer != nullptr)
            {
                _depthBuffer->setWidth(_backBuffer->getWidth());
                _depthBuffer->setHeight(_backBuffer->getHeight());
                _depthBuffer->load();
            }
            _width = static_cast<int>(_backBuffer->getWidth());
            _height = static_cast<int>(_backBuffer->getHeight());
            refreshViewportSize();
        }

        // ResizeBuffers() fails while any reference to a buffer is left, which dictates the order:
        // flush the GPU work, unload the texture, release the buffers, and only then resize.
        void Dx12RenderContext::_resizeSwapChain(unsigned int width, unsigned int height)
        {
            if (Dx12Renderer* renderer = Dx12Renderer::getCurrent())
                renderer->flushSystem();
            // A window reporting a width of 0 gives 1, so the textures do not get an empty size.
            if (width == 0)
                width = static_cast<unsigned int>(std::max(1, static_cast<int>(_attachedWin->getWidth())));
            if (height == 0)
                height = static_cast<unsigned int>(std::max(1, static_cast<int>(_attachedWin->getHeight())));
            if (_ownsSurface)
            {
                _attachedWin->setWidth(static_cast<float>(width));
                _attachedWin->setHeight(static_cast<float>(height));
            }
            _backBuffer->unload();
            if (_depthBuffer != nullptr)
                _depthBuffer->unload();
            DXGI_SWAP_CHAIN_DESC1 description = {};
            // The flags are read back from the swap chain because ResizeBuffers() cannot add or
            // remove the waitable or tearing flag; passing the same ones keeps the call valid.
            _swapChain->GetDesc1(&description);
            _releaseBuffers();
            // A count of 0 and an unknown format keep the existing buffer count and format.
            if (FAILED(_swapChain->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, description.Flags)))
            {
                // The buffers released above are forgotten: no present until a later resize succeeds.
                logDx12RenderContext("Back buffer resize error...");
                return;
            }
            if (!_takeBuffers())
                return;
            // Resizing can change which buffer is current, so the index is read again before the
            // texture is attached to it.
            _currentBuffer = _swapChain->GetCurrentBackBufferIndex() % BUFFER_COUNT;
            auto* backBuffer = static_cast<Dx12Texture*>(_backBuffer);
            backBuffer->setWidth(width);
            backBuffer->setHeight(height);
            backBuffer->_setFromSwapChainBuffer(_backBuffers[_currentBuffer], _rtvHeap);
            signalAndWait(_fence, _event);
        }

        // With a swap chain, only the views and the texture's setting change and the buffers stay.
        // Offscreen, the texture is unloaded and loaded again with the new setting. An unchanged
        // value costs nothing.
        void Dx12RenderContext::setBackBufferGammaCorrected(bool gammaCorrected)
        {
            if (gammaCorrected == _gammaCorrected)
                return;
            _gammaCorrected = gammaCorrected;
            if (_swapChain != nullptr)
            {
                if (Dx12Renderer* renderer = Dx12Renderer::getCurrent())
                    renderer->flushSystem();
                // The buffers are empty after a failed resize; the views then get the new format
                // when _takeBuffers() next succeeds, since _gammaCorrected is already set.
                if (!_backBuffers.empty())
                    _writeViews();
                if (_backBuffer != nullptr)
                    _backBuffer->setGammaCorrected(gammaCorrected);
                return;
            }
            if (_backBuffer == nullptr)
                return;
            _backBuffer->unload();
            _backBuffer->setGammaCorrected(gammaCorrected);
            _backBuffer->load();
        }
    }
}
