#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/core/FactoryManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    class RenderQueueManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::RenderQueueManager);

namespace qvGraphics
{
    inline void setNameOf(RenderQueue* queue, const qvMemory::StringView& name)
    {
        queue->setName(name);
    }

    inline bool isHiddenObject(const RenderQueue* queue)
    {
        return queue->getHidden();
    }

    // Names and owns every render queue; each is made by the running back-end.
    class QV_GRAPHICS_API RenderQueueManager
    : public FactoryManager<RenderQueueManager, RenderQueue, &DataAllocator::createRenderQueue>
    {
    public:
        // The queue the renderer makes at start-up, hidden, and that new render-scene passes draw.
        static const qvMemory::StringView DEFAULT_RENDER_QUEUE;

        RenderQueueManager() : FactoryManager("RenderQueueManager") {}

        // Passes drawing the queue let go of it first.
        void erase(const qvMemory::StringView& name);

        // A shader being destroyed: no level of any queue keeps it.
        void shaderErased(Shader* shader);
    };
}
