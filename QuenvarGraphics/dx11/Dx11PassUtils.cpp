#include <QuenvarGraphics/dx11/Dx11PassUtils.h>

#include <QuenvarGraphics/BlendStateManager.h>
#include <QuenvarGraphics/DepthStencilStateManager.h>
#include <QuenvarGraphics/RasterStateManager.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11States.h>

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
            void bindState(State*& last, State* requested, Bind bind)
            {
                if (requested == last)
                    return;
                last = requested;
                State* bound = requested != nullptr ? requested : Manager::getInstanceRef().getDefaultState();
                bind(currentContext(), bound != nullptr ? static_cast<Dx11State*>(bound)->getStateObject() : nullptr);
            }
        }

        Dx11PassUtils::~Dx11PassUtils() = default;

        void Dx11PassUtils::bindBlendState(BlendState* state)
        {
            bindState<Dx11BlendState, BlendStateManager>(_lastBlendState, state, [](ID3D11DeviceContext* context, ID3D11BlendState* object) {
                context->OMSetBlendState(object, nullptr, DEFAULT_SAMPLE_MASK);
            });
        }

        void Dx11PassUtils::bindDepthStencilState(DepthStencilState* state)
        {
            bindState<Dx11DepthStencilState, DepthStencilStateManager>(
                _lastDepthStencilState, state, [](ID3D11DeviceContext* context, ID3D11DepthStencilState* object) {
                    context->OMSetDepthStencilState(object, DEFAULT_STENCIL_REFERENCE);
                });
        }

        void Dx11PassUtils::bindRasterState(RasterState* state)
        {
            bindState<Dx11RasterState, RasterStateManager>(_lastRasterState, state, [](ID3D11DeviceContext* context, ID3D11RasterizerState* object) {
                context->RSSetState(object);
            });
        }
    }
}
