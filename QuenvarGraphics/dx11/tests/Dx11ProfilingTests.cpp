/*
 * Checks how the Direct3D 11 profiling helper gathers GPU times, CPU times and pipeline statistics
 * from frames enclosed by beginMeasure and endMeasure. The fixture gives the helper a clock that
 * moves when a test writes to it, and a callback that copies each report into a shared vector, so
 * tests count reports and compare their values. Measured GPU frames end with a wait, so that
 * results are ready when a later beginMeasure collects them.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/dx11/Dx11ProfilingHelper.h>

#include <cstdio>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    // Both readings come from one public counter, so a measured duration is exactly what the test
    // added to it between two marks.
    class ManualTimeSource : public TimeSource
    {
    public:
        uint64_t getWallMilliseconds() const override { return now; }
        uint64_t getSteadyMilliseconds() const override { return now; }
        uint64_t now = 1000;
    };

    // Held at namespace scope because the callback is a free function without access to the
    // fixture. SetUp empties it, or one test's reports would count in the next.
    std::vector<ProfilingInfosHolder> reports;
    void keepReport(ProfilingInfosHolder* infos) { reports.push_back(*infos); }

    class Dx11ProfilingTest : public qvTestSupport::Dx11Test
    {
    protected:
        void SetUp() override
        {
            qvTestSupport::Dx11Test::SetUp();
            reports.clear();
            helper.setInfosCallback(keepReport);
        }

        void TearDown() override
        {
            // The queries go before the device does.
            helper.setGpuTimeProfilingActivated(false);
            helper.setStatisticsProfilingActivated(false);
            qvTestSupport::Dx11Test::TearDown();
        }

        // Some GPU work between two measurement marks.
        void work(qvTestSupport::OffscreenTarget& target) { target.bind(); }

        void waitForGpu() { qvTestSupport::waitForGpu(device, context); }

        // Whether this device's timestamp queries give a usable interval, asked here directly.
        bool deviceMeasuresTime()
        {
            D3D11_QUERY_DESC timestamp = {D3D11_QUERY_TIMESTAMP, 0};
            D3D11_QUERY_DESC interval = {D3D11_QUERY_TIMESTAMP_DISJOINT, 0};
            // Any query the device cannot create makes the answer false before anything is issued.
            ComPtr<ID3D11Query> begin, end, disjoint;
            if (device->CreateQuery(&timestamp, begin.GetAddressOf()) != S_OK || device->CreateQuery(&timestamp, end.GetAddressOf()) != S_OK ||
                device->CreateQuery(&interval, disjoint.GetAddressOf()) != S_OK)
                return false;
            qvTestSupport::OffscreenTarget target(device, context);
            // The disjoint query encloses both timestamps, because its frequency and its Disjoint
            // flag hold for the interval between its own Begin and End. Timestamp queries take an
            // End alone.
            context->Begin(disjoint.Get());
            context->End(begin.Get());
            work(target);
            context->End(end.Get());
            context->End(disjoint.Get());
            waitForGpu();
            D3D11_QUERY_DATA_TIMESTAMP_DISJOINT data = {};
            UINT64 first = 0, last = 0;
            // GetData gives S_OK once a result is available; a pending one gives S_FALSE, which
            // counts as not ready here.
            const bool ready = context->GetData(disjoint.Get(), &data, sizeof(data), 0) == S_OK &&
                               context->GetData(begin.Get(), &first, sizeof(first), 0) == S_OK &&
                               context->GetData(end.Get(), &last, sizeof(last), 0) == S_OK;
            std::printf("timestamps on this device: ready %d, disjoint %d, frequency %llu, begin %llu, end %llu\n", ready ? 1 : 0,
                        data.Disjoint ? 1 : 0, static_cast<unsigned long long>(data.Frequency), static_cast<unsigned long long>(first),
                        static_cast<unsigned long long>(last));
            // A disjoint interval makes the two tick counts incomparable, and a zero frequency
            // could not turn ticks into time.
            return ready && !data.Disjoint && data.Frequency != 0 && first != 0 && last >= first;
        }

        void measuredFrame(qvTestSupport::OffscreenTarget& target)
        {
            helper.beginMeasure();
            work(target);
            helper.endMeasure();
            waitForGpu();
        }

        ManualTimeSource clock;
        // Built from the clock, so it is declared after it: members are constructed in this order
        // and destroyed in reverse.
        Dx11ProfilingHelper helper{clock};
    };

    TEST_F(Dx11ProfilingTest, TheThirdMeasurementReportsTheFirstsGpuTimeOrSaysThereIsNone)
    {
        // Asked before the helper is switched on, so that these queries do not overlap the
        // helper's own.
        const bool deviceTimes = deviceMeasuresTime();
        helper.setGpuTimeProfilingActivated(true);
        helper.setGpuTimeProfilingActivated(true);
        ASSERT_TRUE(helper.hasTimeQueries());
        qvTestSupport::OffscreenTarget target(device, context);

        // The first begin collects nothing; the second collects the set never issued yet.
        measuredFrame(target);
        measuredFrame(target);
        EXPECT_TRUE(reports.empty());
        helper.beginMeasure();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].gpuTimeMeasured, deviceTimes);
        if (deviceTimes)
        {
            EXPECT_GE(reports[0].gpuTime, 0.0f);
            EXPECT_LT(reports[0].gpuTime, 10000.0f);
        }
        else
            EXPECT_EQ(reports[0].gpuTime, 0.0f);
        helper.endMeasure();
        waitForGpu();
        // From then on every measurement reports one.
        measuredFrame(target);
        // The begin of this one frame made the second report.
        EXPECT_EQ(reports.size(), 2u);

        // Switched off, nothing is issued nor reported any more.
        helper.setGpuTimeProfilingActivated(false);
        EXPECT_FALSE(helper.hasTimeQueries());
        // Three frames go past the two-frame delay seen above, so a query still in flight would
        // have shown up.
        for (int frame = 0; frame < 3; ++frame)
            measuredFrame(target);
        EXPECT_EQ(reports.size(), 2u);
    }

    TEST_F(Dx11ProfilingTest, CpuTimeAloneIsTheWholeMillisecondsOfTheMeasurementWithoutReport)
    {
        helper.setCpuTimeProfilingActivated(true);
        // The zero covers a measurement that begins and ends at the same instant.
        for (uint64_t elapsed : {17u, 0u, 250u})
        {
            helper.beginMeasure();
            clock.now += elapsed;
            helper.endMeasure();
            EXPECT_EQ(helper.getLastComputedInfos()->cpuTime, static_cast<float>(elapsed));
            // Time between measurements must not count. From 1000 the three run 1000 to 1017, 1022
            // to 1022 and 1027 to 1277.
            clock.now += 5;
        }
        EXPECT_FALSE(helper.hasTimeQueries());
        EXPECT_TRUE(reports.empty());
    }

    TEST_F(Dx11ProfilingTest, StatisticsQueriesAreMadeOnceAndLetGo)
    {
        helper.setStatisticsProfilingActivated(true);
        EXPECT_TRUE(helper.hasStatisticsQueries());
        helper.setStatisticsProfilingActivated(true);
        EXPECT_TRUE(helper.hasStatisticsQueries());
        qvTestSupport::OffscreenTarget target(device, context);
        for (int frame = 0; frame < 3; ++frame)
            measuredFrame(target);
        // Statistics are issued and read, but give no time of their own.
        EXPECT_TRUE(reports.empty());
        helper.setStatisticsProfilingActivated(false);
        EXPECT_FALSE(helper.hasStatisticsQueries());
    }
}
