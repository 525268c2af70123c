#include <QuenvarGraphics/dx11/Dx11PassUtils.h>

#include <QuenvarGraphics/BlendStateManager.h>
#include <QuenvarGraphics/DepthStencilStateManager.h>
#include <QuenvarGraphics/RasterStateManager.h>
#include <QuenvarGraphics/ViewportManager.h>
#include <QuenvarGraphics/dx11/Dx11Program.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11States.h>
#include <QuenvarGraphics/dx11/Dx11Viewport.h>

QV_DEFINE_SINGLETON(qvGraphics::dx11::Dx11PassUtils);

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // The one rule of every state kind: nothing when the requested state is the one bound last;
            // otherwise it is recorded, and its object (or the default state's, for null) bound.
            template <class Dx11State, class Manager, class State, class Bind>
            void bindState(State*& last, State* requested, unsigned long long& count, Bind bind)
            {
                if (requested == last)
                    return;
                last = requested;
                ++count;
                State* bound = requested != nullptr ? requested : Manager::getInstanceRef().getDefaultState();
                bind(currentContext(), bound != nullptr ? static_cast<Dx11State*>(bound)->getStateObject() : nullptr);
            }
        }

        Dx11PassUtils::~Dx11PassUtils() = default;

        void Dx11PassUtils::bindBlendState(BlendState* state)
        {
            bindState<Dx11BlendState, BlendStateManager>(_lastBlendState, state, _bindCounts.blendStates, [](ID3D11DeviceContext* context, ID3D11BlendState* object) {
                context->OMSetBlendState(object, nullptr, DEFAULT_SAMPLE_MASK);
            });
        }

        void Dx11PassUtils::bindDepthStencilState(DepthStencilState* state)
        {
            bindState<Dx11DepthStencilState, DepthStencilStateManager>(
                _lastDepthStencilState, state, _bindCounts.depthStencilStates, [](ID3D11DeviceContext* context, ID3D11DepthStencilState* object) {
                    context->OMSetDepthStencilState(object, DEFAULT_STENCIL_REFERENCE);
                });
        }

        void Dx11PassUtils::bindRasterState(RasterState* state)
        {
            bindState<Dx11RasterState, RasterStateManager>(_lastRasterState, state, _bindCounts.rasterStates, [](ID3D11DeviceContext* context, ID3D11RasterizerState* object) {
                context->RSSetState(object);
            });
        }

        void Dx11PassUtils::bindStates(BlendState* blend, RasterState* raster, DepthStencilState* depthStencil)
        {
            bindBlendState(blend);
            bindRasterState(raster);
            bindDepthStencilState(depthStencil);
        }

        void Dx11PassUtils::setProgram(Program* program)
        {
            ID3D11DeviceContext* context = currentContext();
            // Vertex, hull, domain, geometry, pixel, compute: unbinding the old stages first leaves no stage of
            // it behind where the new program has none.
            if (auto* previous = static_cast<Dx11Program*>(_lastProgram))
            {
                if (previous->getVertexShader() != nullptr)
                    context->VSSetShader(nullptr, nullptr, 0);
                if (previous->getHullShader() != nullptr)
                    context->HSSetShader(nullptr, nullptr, 0);
                if (previous->getDomainShader() != nullptr)
                    context->DSSetShader(nullptr, nullptr, 0);
                if (previous->getGeometryShader() != nullptr)
                    context->GSSetShader(nullptr, nullptr, 0);
                if (previous->getPixelShader() != nullptr)
                    context->PSSetShader(nullptr, nullptr, 0);
                if (previous->getComputeShader() != nullptr)
                    context->CSSetShader(nullptr, nullptr, 0);
            }
            _lastProgram = program;
            auto* next = static_cast<Dx11Program*>(program);
            if (next == nullptr)
                return;
            ++_bindCounts.programs;
            if (ID3D11VertexShader* stage = next->getVertexShader())
                context->VSSetShader(stage, nullptr, 0);
            if (ID3D11HullShader* stage = next->getHullShader())
                context->HSSetShader(stage, nullptr, 0);
            if (ID3D11DomainShader* stage = next->getDomainShader())
                context->DSSetShader(stage, nullptr, 0);
            if (ID3D11GeometryShader* stage = next->getGeometryShader())
                context->GSSetShader(stage, nullptr, 0);
            if (ID3D11PixelShader* stage = next->getPixelShader())
                context->PSSetShader(stage, nullptr, 0);
            if (ID3D11ComputeShader* stage = next->getComputeShader())
                context->CSSetShader(stage, nullptr, 0);
        }

        void Dx11PassUtils::setViewport(Viewport* viewport)
        {
            if (viewport == _lastViewport)
            {
                if (viewport == nullptr || !viewport->getDirtyViewport())
                    return;
                viewport->setDirtyViewport(false);
            }
            else
            {
                _lastViewport = viewport;
                ViewportManager::getInstanceRef().setActiveViewport(viewport);
                // The dirty flag stays: the next request for this viewport applies it once more.
                if (viewport == nullptr)
                    return;
            }
            ++_bindCounts.viewports;
            currentContext()->RSSetViewports(1, &static_cast<Dx11Viewport*>(viewport)->getDescription());
        }
    }
}
