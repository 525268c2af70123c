/*
 * Runs the passes on the immediate context. Scene and mono-material passes share one path: the
 * profiling and camera scopes open, the three states go through the binding cache, then the pass's
 * queue draws, with an override shader for the mono-material kind. The clear pass works on the
 * views its parent target operations bound, so it has nothing to clear without a parent. The
 * compute pass hands its shader and three counts to the renderer.
 */
#include <QuenvarGraphics/dx11/Dx11Passes.h>

#include <QuenvarGraphics/composition/PassCameraScope.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/dx11/Dx11PassUtils.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11TargetOperations.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // Render-scene and mono-material passes: their cameras and states, then their queue.
            void renderQueueOf(RenderScenePass& pass, Shader* overrideShader)
            {
                // Declared before the camera scope and so destroyed after it: the profiling scope
                // spans the camera changes as well as the draw.
                ProfilingScope profiling(pass);
                PassCameraScope cameras(pass.getRenderCam(), pass.getCullingCam(), pass.getLodCam());
                // The states are bound even when the pass has no queue.
                Dx11PassUtils::getInstanceRef().bindStates(pass.getBlendState(), pass.getRasterState(), pass.getDepthStencilState());
                if (RenderQueue* queue = pass.getRenderQueue())
                    queue->render(overrideShader);
            }
        }

        Dx11ClearTargetsPass::~Dx11ClearTargetsPass() = default;
        Dx11ComputePass::~Dx11ComputePass() = default;
        Dx11RaytracingPass::~Dx11RaytracingPass() = default;
        Dx11RenderScenePass::~Dx11RenderScenePass() = default;
        Dx11MonoMaterialPass::~Dx11MonoMaterialPass() = default;

        void Dx11ClearTargetsPass::render()
        {
            // Only target operations of this back-end hold its passes.
            auto* operations = static_cast<Dx11TargetOperations*>(getParent());
            if (operations == nullptr)
                return;
            ProfilingScope profiling(*this);
            ID3D11DeviceContext* context = currentContext();
            if (getShouldClearColor())
            {
                // A missing view at this index skips only the colour clear; depth and stencil are
                // still handled below.
                if (ID3D11RenderTargetView* view = operations->getBoundRenderTargetView(getColorTargetIndex()))
                {
                    const qvMaths::Vector& colour = getClearColor();
                    const FLOAT values[4] = {colour.x, colour.y, colour.z, colour.w};
                    context->ClearRenderTargetView(view, values);
                }
            }
            if (!getShouldClearDepth() && !getShouldClearStencil())
                return;
            auto* depth = static_cast<Dx11Texture*>(operations->getDepthTarget());
            ID3D11DepthStencilView* view = depth != nullptr ? depth->getViews().getDepthStencilView() : nullptr;
            if (view == nullptr)
                return;
            // One call clears both parts, and Direct3D ignores the value of a part whose flag is
            // absent: with depth alone, the stencil contents stay.
            UINT flags = 0;
            if (getShouldClearDepth())
                flags |= D3D11_CLEAR_DEPTH;
            if (getShouldClearStencil())
                flags |= D3D11_CLEAR_STENCIL;
            context->ClearDepthStencilView(view, flags, getClearDepthValue(), getClearStencilValue());
        }

        void Dx11ComputePass::render()
        {
            Dx11Renderer::getCurrent()->launchComputeShader(getShader(), getX(), getY(), getZ());
        }

        void Dx11RenderScenePass::render() { renderQueueOf(*this, nullptr); }

        void Dx11MonoMaterialPass::render() { renderQueueOf(*this, getShader()); }
    }
}
