/*
 * Copies an engine render queue and its strategy's settings into the panel's description, and
 * gives the kind's messages the manager they look queues up in.
 */
#include <qvEditor/renderQueues/RenderQueueKind.h>

namespace qvEditor
{
    void RenderQueueUiData::fillFromEngine(qvGraphics::RenderQueue* queue)
    {
        name = queue->getName();
        raytraced = queue->getRaytraced();
        auto* strategy = static_cast<qvGraphics::DefaultRenderStrategy*>(queue->getRenderStrategy());
        // Name and raytraced flag are already copied; the strategy settings keep their prior
        // values, false and 0 in a new description.
        if (strategy == nullptr)
            return;
        useLodSystem = strategy->getUseLodSystem();
        orderQueue = strategy->getOrderQueue();
        frustumCull = strategy->getFrustumCull();
        lodQualityFactor = strategy->getLodQualityFactor();
    }

    qvGraphics::RenderQueueManager* RenderQueueKind::manager() { return qvGraphics::RenderQueueManager::getInstance(); }
}
