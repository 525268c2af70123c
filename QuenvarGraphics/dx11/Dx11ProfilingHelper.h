#pragma once

#include <QuenvarGraphics/core/GlobalTimer.h>
#include <QuenvarGraphics/core/Profiling.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>

namespace qvGraphics
{
    namespace dx11
    {
        // Measures a pass's GPU time with timestamp queries and its CPU time with a frame timer. The GPU
        // measurements alternate between two query sets, each read without waiting just before it is reused,
        // so the time reported at a measurement is that of the measurement two before it.
        class QV_GRAPHICS_API Dx11ProfilingHelper : public ProfilingHelper
        {
        public:
            // The source must outlive the helper.
            explicit Dx11ProfilingHelper(const TimeSource& timeSource = TimeSource::getSystemSource());
            ~Dx11ProfilingHelper() override;

            void beginMeasure() override;
            void endMeasure() override;
            // Each creates its queries once when switched on and releases them when switched off.
            void setGpuTimeProfilingActivated(bool value) override;
            void setStatisticsProfilingActivated(bool value) override;

            bool hasTimeQueries() const { return _sets[0].begin != nullptr; }
            bool hasStatisticsQueries() const { return _sets[0].statistics != nullptr; }

        private:
            struct QuerySet
            {
                ComPtr<ID3D11Query> begin;
                ComPtr<ID3D11Query> end;
                ComPtr<ID3D11Query> disjoint;
                ComPtr<ID3D11Query> statistics;
                // Issued since its last collection.
                bool issued = false;
            };

            // True when the set's interval was ready and its result stored in the infos.
            bool _collect(QuerySet& set);

            QuerySet _sets[2];
            // The set the next measurement uses; -1 before the first.
            int _setIndex = -1;
            GlobalTimer _frameTimer;
        };
    }
}
