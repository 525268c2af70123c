#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    // The last complete measurement of a profiled object, in milliseconds.
    struct ProfilingInfosHolder
    {
        float gpuTime = 0.f;
        float cpuTime = 0.f;
        // False when the graphics driver gave no usable time (no timestamps, or a disjoint interval): the
        // GPU time is then 0, not a measurement.
        bool gpuTimeMeasured = false;
    };

    enum ProfilableData : unsigned int
    {
        GPU_TIME = 0,
        STATISTICS = 1
    };

    // Back-end measurer around one object's work. The base setters store the flags; a back-end overrides them
    // to create or release its measurement objects.
    class QV_GRAPHICS_API ProfilingHelper
    {
    public:
        using InfosCallback = void (*)(ProfilingInfosHolder*);

        ProfilingHelper() = default;
        // Each helper owns back-end measurement objects: never shared by copying.
        ProfilingHelper(const ProfilingHelper&) = delete;
        ProfilingHelper& operator=(const ProfilingHelper&) = delete;
        virtual ~ProfilingHelper() = default;

        virtual void beginMeasure() = 0;
        virtual void endMeasure() = 0;
        virtual void setGpuTimeProfilingActivated(bool value) { _gpuTimeProfilingActivated = value; }
        virtual void setCpuTimeProfilingActivated(bool value) { _cpuTimeProfilingActivated = value; }
        virtual void setStatisticsProfilingActivated(bool value) { _statisticsProfilingActivated = value; }

        void setInfosCallback(InfosCallback callback) { _infosCallback = callback; }
        ProfilingInfosHolder* getLastComputedInfos() { return &_lastComputedInfos; }

    protected:
        bool _gpuTimeProfilingActivated = false;
        bool _cpuTimeProfilingActivated = false;
        bool _statisticsProfilingActivated = false;
        ProfilingInfosHolder _lastComputedInfos;
        InfosCallback _infosCallback = nullptr;
    };
}
