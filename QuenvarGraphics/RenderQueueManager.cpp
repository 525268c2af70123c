/*
 * Holds the default queue's name and passes the erasure of a shader on to the manager's queues.
 */
#include <QuenvarGraphics/RenderQueueManager.h>


QV_DEFINE_SINGLETON(qvGraphics::RenderQueueManager);

namespace qvGraphics
{
    const qvMemory::StringView RenderQueueManager::DEFAULT_RENDER_QUEUE = "QUENVAR_DEFAULT_RENDER_QUEUE";

    void RenderQueueManager::shaderErased(Shader* shader)
    {
        _forEachObject([shader](RenderQueue* queue) { queue->shaderErased(shader); });
    }
}
