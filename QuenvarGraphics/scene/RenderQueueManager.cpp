/*
 * Erases queues by name and passes the news of a destroyed shader on to the queues the manager
 * holds.
 */
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <QuenvarGraphics/composition/CompositorManager.h>

QV_DEFINE_SINGLETON(qvGraphics::RenderQueueManager);

namespace qvGraphics
{
    const qvMemory::StringView RenderQueueManager::DEFAULT_RENDER_QUEUE = "QUENVAR_DEFAULT_RENDER_QUEUE";

    void RenderQueueManager::erase(const qvMemory::StringView& name)
    {
        RenderQueue* queue = get(name);
        if (queue == nullptr)
            return;
        // The compositors need the queue's pointer to find their references, so this comes before
        // the base class erases the object.
        forgetInCompositors(queue);
        FactoryManager::erase(name);
    }

    void RenderQueueManager::shaderErased(Shader* shader)
    {
        _forEachObject([shader](RenderQueue* queue) { queue->shaderErased(shader); });
    }
}
