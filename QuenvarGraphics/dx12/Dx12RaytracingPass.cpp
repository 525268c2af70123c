/*
 * Gives the queue, the raygen and miss shader and the recursion depth first to the base pass and
 * then to the raytracing bindings, so that both work from the same settings; leaving out either
 * call would let them drift apart.
 */
#include <QuenvarGraphics/dx12/Dx12RaytracingPass.h>

#include <QuenvarGraphics/dx12/Dx12RenderQueue.h>

namespace qvGraphics
{
    namespace dx12
    {
        Dx12RaytracingPass::~Dx12RaytracingPass() = default;

        void Dx12RaytracingPass::setRq(RenderQueue* queue)
        {
            RaytracingPass::setRq(queue);
            _bindings.setRenderQueue(dynamic_cast<Dx12RenderQueue*>(queue));
        }

        void Dx12RaytracingPass::setRaygenMissShader(Shader* shader)
        {
            RaytracingPass::setRaygenMissShader(shader);
            _bindings.setRaygenMissShader(shader);
        }

        void Dx12RaytracingPass::setMaxTraceRecursionDepth(unsigned int depth)
        {
            RaytracingPass::setMaxTraceRecursionDepth(depth);
            _bindings.setMaxTraceRecursionDepth(depth);
        }
    }
}
