/*
 * Draws one shader over a whole texture outside the normal frame. The first function finds or
 * builds a compositor by name and aims its pass at a target and a shader; the second runs one
 * frame of a compositor on a context that lives for that call.
 */
#include <QuenvarCalverin/OffscreenFrame.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetDescriptor.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>

namespace qvCalverin
{
    qvGraphics::Compositor* prepareFullScreenCompositor(const char* name, qvGraphics::Texture* target,
                                                        qvGraphics::Shader* shader)
    {
        qvGraphics::Compositor* compositor = qvGraphics::CompositorManager::getInstanceRef().createOrRetrieve(name);
        compositor->setHidden(true);
        // Built on the first use of the name only. Later calls skip this and re-aim the same pass
        // below, so the chain does not grow from call to call.
        if (compositor->getNode(0) == nullptr)
            compositor->addNode()->addOperations()->addPostProcessPass(0xFFFFFFFF)->setBackProcess(false);
        qvGraphics::TargetOperations* operations = compositor->getNode(0)->getOperations(0);
        operations->setColorTarget(qvGraphics::TargetDescriptor(target, 0, 0), 0);
        static_cast<qvGraphics::PostProcessPass*>(operations->getPass(0))->setShader(shader);
        return compositor;
    }

    void renderFrameInto(qvGraphics::Texture& texture, qvGraphics::Compositor* compositor)
    {
        qvGraphics::RenderContextManager& contexts = qvGraphics::RenderContextManager::getInstanceRef();
        qvGraphics::RenderContext* context =
            contexts.createRenderContext(qvGraphics::RenderContextDescriptor(&texture));
        if (context == nullptr)
            return;
        context->setCompositor(compositor);
        qvGraphics::MainSystem::getInstanceRef().frame(context);
        // The context refers to the caller's texture, so it is erased before returning and does
        // not outlive the call.
        contexts.erase(context);
    }
}
