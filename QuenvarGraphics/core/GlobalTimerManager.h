#pragma once

#include <QuenvarGraphics/core/GlobalTimer.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/SingletonClass.h>

#include <map>
#include <mutex>

namespace qvGraphics
{
    class GlobalTimerManager;
    class RenderContext;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::GlobalTimerManager);

namespace qvGraphics
{
    // One timer per render context, and the one of the last activated context. Timers live until the
    // manager dies: a context created later at an erased one's address finds the old timer.
    class QV_GRAPHICS_API GlobalTimerManager : public qvCommon::SingletonClass<GlobalTimerManager>
    {
        friend class qvCommon::SingletonClass<GlobalTimerManager>;

    public:
        ~GlobalTimerManager() override;

        GlobalTimer* createOrRetrieve(RenderContext* context);
        // The context's timer becomes the active one and is updated.
        void prepareForContext(RenderContext* context);
        GlobalTimer* getActiveTimer() const { return _activeTimer; }

        // Timers created from now on read this source (tests drive time through it); it must outlive them.
        void setTimeSource(const TimeSource& source) { _source = &source; }

    private:
        GlobalTimerManager() = default;

        std::map<RenderContext*, GlobalTimer*> _timers;
        GlobalTimer* _activeTimer = nullptr;
        std::mutex _mutex;
        const TimeSource* _source = &TimeSource::getSystemSource();
    };
}
