/*
 * Times a pass with two alternating sets of queries. Beginning a measurement first polls the set
 * about to be reused and reports its result through the callback, then opens the queries; ending
 * it closes them and moves to the other set. Calls must therefore come in pairs, begin before end.
 * Nothing waits for the GPU: a result that is not ready when its set is reused is dropped, and the
 * infos keep their earlier GPU values.
 */
#include <QuenvarGraphics/dx11/Dx11ProfilingHelper.h>

#include <QuenvarGraphics/dx11/Dx11Log.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            bool createQuery(D3D11_QUERY kind, ComPtr<ID3D11Query>& query)
            {
                D3D11_QUERY_DESC description = {};
                description.Query = kind;
                if (SUCCEEDED(currentDevice()->CreateQuery(&description, query.GetAddressOf())))
                    return true;
                logDx11("Query creation failure: the pass is measured without it.", "Dx11ProfilingHelper");
                query.Reset();
                return false;
            }

            // S_OK only once the GPU went past the query; never waits.
            template <class Data>
            bool readQuery(ID3D11Query* query, Data& data)
            {
                return currentContext()->GetData(query, &data, sizeof(Data), 0) == S_OK;
            }
        }

        Dx11ProfilingHelper::Dx11ProfilingHelper(const TimeSource& timeSource) : _frameTimer(timeSource) {}

        Dx11ProfilingHelper::~Dx11ProfilingHelper() = default;

        void Dx11ProfilingHelper::setGpuTimeProfilingActivated(bool value)
        {
            if (!value)
            {
                for (QuerySet& set : _sets)
                {
                    set.begin.Reset();
                    set.end.Reset();
                    set.disjoint.Reset();
                    // Cleared with the queries, so that queries created later are not read before
                    // they were issued.
                    set.issued = false;
                }
                return;
            }
            if (hasTimeQueries())
                return;
            // Creation stops at the first failure, and a failure releases both sets. `begin` of
            // either set thus stands for all its time queries, which is why the other methods test
            // it alone.
            const bool created = createQuery(D3D11_QUERY_TIMESTAMP, _sets[0].begin) && createQuery(D3D11_QUERY_TIMESTAMP, _sets[1].begin) &&
                                 createQuery(D3D11_QUERY_TIMESTAMP, _sets[0].end) && createQuery(D3D11_QUERY_TIMESTAMP, _sets[1].end) &&
                                 createQuery(D3D11_QUERY_TIMESTAMP_DISJOINT, _sets[0].disjoint) &&
                                 createQuery(D3D11_QUERY_TIMESTAMP_DISJOINT, _sets[1].disjoint);
            // Half a set would measure nothing sound.
            if (!created)
                setGpuTimeProfilingActivated(false);
        }

        void Dx11ProfilingHelper::setStatisticsProfilingActivated(bool value)
        {
            if (!value)
            {
                _sets[0].statistics.Reset();
                _sets[1].statistics.Reset();
                return;
            }
            if (hasStatisticsQueries())
                return;
            if (!createQuery(D3D11_QUERY_PIPELINE_STATISTICS, _sets[0].statistics) || !createQuery(D3D11_QUERY_PIPELINE_STATISTICS, _sets[1].statistics))
                setStatisticsProfilingActivated(false);
        }

        void Dx11ProfilingHelper::beginMeasure()
        {
            if (_cpuTimeProfilingActivated)
                _frameTimer.updateFrameTime();
            // The first measurement takes set 0 and collects nothing. With measurements 1, 2, 3
            // using sets 0, 1, 0, the second finds set 1 never issued, and the third is the first
            // that can report, giving the GPU time of measurement 1. The CPU time in the same
            // infos is that of measurement 2, stored by its end.
            if (_setIndex != 0 && _setIndex != 1)
                _setIndex = 0;
            else if (_collect(_sets[_setIndex]) && _infosCallback != nullptr)
                _infosCallback(&_lastComputedInfos);

            QuerySet& set = _sets[_setIndex];
            ID3D11DeviceContext* context = currentContext();
            if (set.begin)
            {
                // A timestamp query has no Begin: End asks for the time. The disjoint interval
                // opens before the first timestamp and closes after the last, since its frequency
                // and validity apply only to timestamps taken inside it.
                context->Begin(set.disjoint.Get());
                context->End(set.begin.Get());
            }
            if (set.statistics)
                context->Begin(set.statistics.Get());
        }

        void Dx11ProfilingHelper::endMeasure()
        {
            if (_cpuTimeProfilingActivated)
            {
                // The timer was updated at the beginning too, so the delta read here spans the
                // measurement.
                _frameTimer.updateFrameTime();
                _lastComputedInfos.cpuTime = static_cast<float>(_frameTimer.getDeltaTime());
            }
            QuerySet& set = _sets[_setIndex == 1 ? 1 : 0];
            // The local reference above still designates the set being closed; only the next
            // measurement sees the new index.
            _setIndex = _setIndex == 1 ? 0 : 1;
            ID3D11DeviceContext* context = currentContext();
            if (set.begin)
            {
                context->End(set.end.Get());
                context->End(set.disjoint.Get());
                set.issued = true;
            }
            if (set.statistics)
                context->End(set.statistics.Get());
        }

        bool Dx11ProfilingHelper::_collect(QuerySet& set)
        {
            ID3D11DeviceContext* context = currentContext();
            bool collected = false;
            // A set never issued has nothing to read, whatever the driver answers for it.
            if (set.disjoint && set.issued && context->GetData(set.disjoint.Get(), nullptr, 0, 0) == S_OK)
            {
                // A finished interval counts as collected even when its timestamps turn out
                // unusable: the callback still runs, with `gpuTimeMeasured` false and a time of 0.
                collected = true;
                // An interval is reported once; only another endMeasure makes the set readable
                // again.
                set.issued = false;
                D3D11_QUERY_DATA_TIMESTAMP_DISJOINT interval = {};
                UINT64 begin = 0;
                UINT64 end = 0;
                // A driver may finish the interval without giving usable timestamps: the report then says it
                // measured nothing rather than making a time up.
                const bool measured = readQuery(set.disjoint.Get(), interval) && !interval.Disjoint && interval.Frequency != 0 &&
                                      readQuery(set.begin.Get(), begin) && readQuery(set.end.Get(), end) && begin != 0 && end >= begin;
                _lastComputedInfos.gpuTimeMeasured = measured;
                // Ticks over ticks per second, in milliseconds: 25000 ticks at 10000000 per second
                // give 0.0025 s, so 2.5. The subtraction is done on integers, before the
                // conversion to float can round the large timestamps.
                _lastComputedInfos.gpuTime =
                    measured ? static_cast<float>(end - begin) / static_cast<float>(interval.Frequency) * 1000.0f : 0.0f;
            }
            if (set.statistics)
                context->GetData(set.statistics.Get(), nullptr, 0, 0);
            return collected;
        }
    }
}
