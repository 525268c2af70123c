/*
 * Keeps a timer for each render context, creating it on first request and refreshing it when its
 * context is prepared.
 */
#include <QuenvarGraphics/core/GlobalTimerManager.h>

QV_DEFINE_SINGLETON(qvGraphics::GlobalTimerManager);

namespace qvGraphics
{
    GlobalTimerManager::~GlobalTimerManager()
    {
        for (auto& entry : _timers)
            delete entry.second;
    }

    GlobalTimer* GlobalTimerManager::createOrRetrieve(RenderContext* context)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A reference into the map: an unknown context gets a null entry, which the assignment
        // below fills.
        GlobalTimer*& timer = _timers[context];
        if (timer == nullptr)
            timer = new GlobalTimer(*_source);
        return timer;
    }

    void GlobalTimerManager::prepareForContext(RenderContext* context)
    {
        _activeTimer = createOrRetrieve(context);
        _activeTimer->updateFrameTime();
    }
}
