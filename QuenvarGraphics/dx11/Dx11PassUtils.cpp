/*
 * Binds blend, depth-stencil and raster states, program stages and viewports on the current
 * context, and remembers what it bound last. A state or viewport requested twice in a row is not
 * bound again, unless the viewport is dirty; a program is bound each time it is set. The context
 * itself is not asked what it holds, so after these bindings change by another route,
 * forgetBindings has to be called before the memory can be relied on. Counters keep the number of
 * binds made.
 */
#include <QuenvarGraphics/dx11/Dx11PassUtils.h>

#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/scene/ViewportManager.h>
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
            void bindState(Dx11PassUtils::LastBound<State>& last, State* requested, unsigned long long& count, Bind bind)
            {
                // The request is compared, not the object it resolves to: null followed by the
                // default state passed explicitly binds the same object twice and adds 2 to the
                // count.
                if (last.holds(requested))
                    return;
                last.set(requested);
                ++count;
                State* bound = requested != nullptr ? requested : Manager::getInstanceRef().getDefaultState();
                // When the manager has no default state either, null is bound, which Direct3D 11
                // takes as its own built-in default.
                bind(currentContext(), bound != nullptr ? static_cast<Dx11State*>(bound)->getStateObject() : nullptr);
            }

            // Binds each stage the program has, vertex to compute, and tells which ones (a bit per SHADER_TYPE).
            unsigned int bindStages(ID3D11DeviceContext* context, const Dx11Program& program)
            {
                unsigned int bound = 0;
                // Generic because each stage has its own interface and setter type. An absent
                // stage returns before its bit is set, so the mask names just the stages this
                // program put on the context, and setProgram can clear the others.
                const auto bind = [context, &bound](SHADER_TYPE type, auto* stage, auto setter) {
                    if (stage == nullptr)
                        return;
                    (context->*setter)(stage, nullptr, 0);
                    bound |= 1u << type;
                };
                bind(VERTEX_SHADER, program.getVertexShader(), &ID3D11DeviceContext::VSSetShader);
                bind(HULL_SHADER, program.getHullShader(), &ID3D11DeviceContext::HSSetShader);
                bind(DOMAIN_SHADER, program.getDomainShader(), &ID3D11DeviceContext::DSSetShader);
                bind(GEOMETRY_SHADER, program.getGeometryShader(), &ID3D11DeviceContext::GSSetShader);
                bind(PIXEL_SHADER, program.getPixelShader(), &ID3D11DeviceContext::PSSetShader);
                bind(COMPUTE_SHADER, program.getComputeShader(), &ID3D11DeviceContext::CSSetShader);
                return bound;
            }

            void unbindStages(ID3D11DeviceContext* context, unsigned int bound)
            {
                // Works from the mask alone, without a program, and leaves stages whose bit is
                // clear untouched.
                const auto unbind = [context, bound](SHADER_TYPE type, auto setter) {
                    if ((bound & (1u << type)) != 0)
                        (context->*setter)(nullptr, nullptr, 0);
                };
                unbind(VERTEX_SHADER, &ID3D11DeviceContext::VSSetShader);
                unbind(HULL_SHADER, &ID3D11DeviceContext::HSSetShader);
                unbind(DOMAIN_SHADER, &ID3D11DeviceContext::DSSetShader);
                unbind(GEOMETRY_SHADER, &ID3D11DeviceContext::GSSetShader);
                unbind(PIXEL_SHADER, &ID3D11DeviceContext::PSSetShader);
                unbind(COMPUTE_SHADER, &ID3D11DeviceContext::CSSetShader);
            }
        }

        Dx11PassUtils::~Dx11PassUtils() = default;

        void Dx11PassUtils::bindBlendState(BlendState* state)
        {
            bindState<Dx11BlendState, BlendStateManager>(_lastBlendState, state, _bindCounts.blendStates, [](ID3D11DeviceContext* context, ID3D11BlendState* object) {
                // With a null blend factor, Direct3D 11 uses 1 for all four components.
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
            // The stages bound last are remembered, not read from the program: it may be gone by now.
            // Stages the new program binds are replaced, not unbound first.
            ID3D11DeviceContext* context = currentContext();
            // Saved before the member is overwritten, since the stages to clear are worked out
            // from both the old mask and the new one.
            const unsigned int previous = _boundStages;
            _lastProgram = program;
            _boundStages = program != nullptr ? bindStages(context, *static_cast<Dx11Program*>(program)) : 0;
            // Clears what the old program had and the new one lacks. Going from vertex, geometry
            // and pixel stages to vertex and pixel leaves just the geometry bit, so one setter is
            // called with null. With a null program the new mask is 0 and each remembered stage is
            // cleared.
            unbindStages(context, previous & ~_boundStages);
            // Clearing the program is not counted; setting the same program twice counts 2, as
            // there is no check for a repeat.
            if (program != nullptr)
                ++_bindCounts.programs;
        }

        void Dx11PassUtils::setTargetViewport(unsigned int width, unsigned int height, const Viewport* depthFrom)
        {
            // Covers the target from its top left corner. A width of 1920 and a height of 1080
            // without depthFrom give 0, 0, 1920, 1080 and depths 0 to 1; with depthFrom, only the
            // depth range is taken from it.
            const D3D11_VIEWPORT whole = {0.0f, 0.0f, float(width), float(height), depthFrom != nullptr ? depthFrom->getMinDepth() : 0.0f,
                                          depthFrom != nullptr ? depthFrom->getMaxDepth() : 1.0f};
            currentContext()->RSSetViewports(1, &whole);
            ++_bindCounts.viewports;
            // The rectangle now bound belongs to no Viewport object. Forgetting the last one makes
            // the next setViewport bind again, even for the viewport used before this call. The
            // manager's active viewport is left as it was.
            _lastViewport = {nullptr, false};
        }

        void Dx11PassUtils::forgetBindings()
        {
            // The false flag tells "nothing known" from "null was requested last". Without it, a
            // first request for null would pass for a repeat and the default state would not be
            // bound.
            _lastBlendState = {nullptr, false};
            _lastDepthStencilState = {nullptr, false};
            _lastRasterState = {nullptr, false};
            _lastProgram = nullptr;
            // Nothing is unbound on the context here. With the mask at 0 the next setProgram
            // clears no leftover stage, so this suits a context whose stages were already reset.
            _boundStages = 0;
            _lastViewport = {nullptr, false};
        }

        void Dx11PassUtils::setViewport(Viewport* viewport)
        {
            if (_lastViewport.holds(viewport))
            {
                // A dirty viewport requested three times in a row is bound by the first request,
                // bound again by the second, which clears the flag, and ignored by the third.
                if (viewport == nullptr || !viewport->getDirtyViewport())
                    return;
                viewport->setDirtyViewport(false);
            }
            else
            {
                _lastViewport.set(viewport);
                // The manager follows each change, null included. For null the context keeps the
                // rectangle it has, since the method returns before binding.
                ViewportManager::getInstanceRef().setActiveViewport(viewport);
                // The dirty flag stays: the next request for this viewport applies it once more.
                if (viewport == nullptr)
                    return;
            }
            // Reached by a newly requested viewport or by a repeated one that was dirty, so the
            // count matches the calls that set a rectangle.
            ++_bindCounts.viewports;
            currentContext()->RSSetViewports(1, &static_cast<Dx11Viewport*>(viewport)->getDescription());
        }
    }
}
