#pragma once

#include <QuenvarGraphics/core/Profiling.h>

namespace qvGraphics
{
    namespace dx12
    {
        // This back-end measures nothing: a profiling request under it changes nothing, and no infos are ever
        // produced, so that a caller never reads a time that was not measured.
        class QV_GRAPHICS_API Dx12ProfilingHelper : public ProfilingHelper
        {
        public:
            ~Dx12ProfilingHelper() override;

            void beginMeasure() override {}
            void endMeasure() override {}
            void setGpuTimeProfilingActivated(bool) override {}
            void setCpuTimeProfilingActivated(bool) override {}
            void setStatisticsProfilingActivated(bool) override {}
        };
    }
}
