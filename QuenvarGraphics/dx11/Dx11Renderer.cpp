/*
 * Owns the Direct3D 11 device and its immediate context: creates them, binds the default pipeline
 * states, dispatches compute shaders and releases everything again. initialize has to succeed
 * before any method that uses the context unchecked, and postGraphicSystemInit reads its defaults
 * from the state managers. On the way out, prepareForRelease empties the context while it still
 * exists, and shutdown then drops it. The renderer constructed last is the one getCurrent hands
 * out.
 */
#include <QuenvarGraphics/dx11/Dx11Renderer.h>

#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/dx11/Dx11BuiltInShaders.h>
#include <QuenvarGraphics/dx11/Dx11DataAllocator.h>
#include <QuenvarGraphics/dx11/Dx11LayoutManager.h>
#include <QuenvarGraphics/dx11/Dx11PassUtils.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>
#include <QuenvarGraphics/dx11/Dx11States.h>

#include <algorithm>
#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            Dx11Renderer* s_current = nullptr;

            void logRenderer(const char* message) { LogManager::getInstanceRef().log(message, "Dx11Renderer"); }

            // The caller names the Dx11 class behind the state; the cast is unchecked, so the two
            // must match. A null state yields a null object, which Direct3D 11 takes as its own
            // default state.
            template <class Dx11State, class State>
            auto stateObjectOf(State* state) -> decltype(static_cast<Dx11State*>(state)->getStateObject())
            {
                return state != nullptr ? static_cast<Dx11State*>(state)->getStateObject() : nullptr;
            }
        }

        Dx11Renderer::Dx11Renderer()
        {
            _renderApi = D3D11;
            _dataAllocator = new Dx11DataAllocator();
            s_current = this;
        }

        Dx11Renderer::~Dx11Renderer()
        {
            Dx11PassUtils::kill();
            delete _dataAllocator;
            _dataAllocator = nullptr;
            // A renderer constructed later has already taken this place and keeps it when an older
            // one goes.
            if (s_current == this)
                s_current = nullptr;
        }

        Dx11Renderer* Dx11Renderer::getCurrent() { return s_current; }

        bool Dx11Renderer::initialize(const Configuration&)
        {
            // The first adapter must exist and describe itself, although the device takes the default one.
            ComPtr<IDXGIFactory> factory;
            if (FAILED(createDxgiFactory(factory.GetAddressOf())))
                return false;
            ComPtr<IDXGIAdapter> adapter;
            if (FAILED(factory->EnumAdapters(0, adapter.GetAddressOf())))
                return false;
            DXGI_ADAPTER_DESC description;
            if (FAILED(adapter->GetDesc(&description)))
                return false;
            adapter.Reset();
            factory.Reset();

            if (SUCCEEDED(createDevice(D3D_FEATURE_LEVEL_11_0, _device.GetAddressOf(), _context.GetAddressOf())))
                return true;
            // Callers find both pointers set or both empty, not a half-made pair.
            _device.Reset();
            _context.Reset();
            return false;
        }

        bool Dx11Renderer::initiateBuiltInShaders()
        {
            initBuiltInEmptyShader();
            initBuiltInPositionShader();
            initBuiltInNormalShader();
            initBuiltInUvShader();
            initBuiltInUvNormalShader();
            return true;
        }

        bool Dx11Renderer::postGraphicSystemInit()
        {
            _bindDefaultStates();
            return true;
        }

        void Dx11Renderer::_bindDefaultStates()
        {
            ID3D11BlendState* blend = stateObjectOf<Dx11BlendState>(BlendStateManager::getInstanceRef().getDefaultState());
            ID3D11DepthStencilState* depth =
                stateObjectOf<Dx11DepthStencilState>(DepthStencilStateManager::getInstanceRef().getDefaultState());
            ID3D11RasterizerState* raster = stateObjectOf<Dx11RasterState>(RasterStateManager::getInstanceRef().getDefaultState());
            // A null blend factor stands for 1, 1, 1, 1 in Direct3D 11.
            _context->OMSetBlendState(blend, nullptr, DEFAULT_SAMPLE_MASK);
            _context->OMSetDepthStencilState(depth, DEFAULT_STENCIL_REFERENCE);
            _context->RSSetState(raster);
        }

        // ClearState unbinds everything behind the back of the objects that remember what they
        // bound last. Their records are reset with it, or a later bind of the same layout could be
        // taken for redundant and skipped. The default states are gone too and are not bound again
        // here.
        void Dx11Renderer::clearDeviceState()
        {
            _context->ClearState();
            if (Dx11LayoutManager* layouts = Dx11LayoutManager::getInstanceIfExisting())
                layouts->setLastBoundLayout(nullptr);
            if (Dx11PassUtils* passes = Dx11PassUtils::getInstanceIfExisting())
                passes->forgetBindings();
        }

        // The first flush submits the pending work. Clearing then drops the references the context
        // holds on bound objects, and the second flush lets Direct3D carry out the destructions it
        // had deferred.
        void Dx11Renderer::prepareForRelease()
        {
            logRenderer("Resetting actual render state...");
            _context->Flush();
            clearDeviceState();
            _context->Flush();
        }

        // Input layouts are children of the device, so their manager goes before it. Afterwards
        // the context is empty and flushRendering does nothing.
        bool Dx11Renderer::shutdown()
        {
            logRenderer("Destroying Shader - Mesh Layout Manager...");
            Dx11LayoutManager::kill();
            _context.Reset();
            _device.Reset();
            return true;
        }

        void Dx11Renderer::flushRendering()
        {
            if (_context)
                _context->Flush();
        }

        void Dx11Renderer::postRenderRoutine()
        {
            RenderContextManager* contexts = RenderContextManager::getInstanceIfExisting();
            RenderContext* active = contexts != nullptr ? contexts->getActiveRenderContext() : nullptr;
            // Off-screen contexts present nothing.
            if (active != nullptr)
                active->present();
        }

        // Runs x * y * z thread groups. Returns false, with nothing bound or dispatched, unless
        // the shader has a ready compute program.
        bool Dx11Renderer::launchComputeShader(Shader* shader, unsigned int x, unsigned int y, unsigned int z)
        {
            Program* program = shader != nullptr ? shader->getProgram() : nullptr;
            if (program == nullptr || !program->isReadyForRendering() || program->getType() != PROGRAM_COMPUTE)
                return false;
            Dx11PassUtils::getInstanceRef().setProgram(program);
            static_cast<Dx11Shader*>(shader)->bindForCompute();
            _context->Dispatch(x, y, z);
            // A buffer left bound for writes could not be read by the next stage that binds it: every written
            // register is cleared, up to the highest one.
            const std::vector<ShaderBoundResourceDesc<Buffer>>& writes = shader->getUavBufferBindings();
            // Slots may have gaps: two bindings in slots 0 and 5 start at 2 and end at 6, so
            // registers 0 to 5 are cleared.
            UINT written = static_cast<UINT>(writes.size());
            for (const ShaderBoundResourceDesc<Buffer>& binding : writes)
                written = std::max<UINT>(written, binding._slot + 1);
            if (written != 0)
            {
                // Capped because Direct3D 11 rejects a range beyond its compute registers.
                const std::vector<ID3D11UnorderedAccessView*> none(std::min<UINT>(written, D3D11_PS_CS_UAV_REGISTER_COUNT), nullptr);
                _context->CSSetUnorderedAccessViews(0, static_cast<UINT>(none.size()), none.data(), nullptr);
            }
            return true;
        }

        // Setting one null target also unbinds the other target slots, and the null view unbinds
        // the depth buffer.
        void Dx11Renderer::resetRenderTargets()
        {
            ID3D11RenderTargetView* none = nullptr;
            _context->OMSetRenderTargets(1, &none, nullptr);
        }
    }
}
