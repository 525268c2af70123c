/*
 * Checks the viewport record with its dirty flag, and a profiling helper whose calls have no
 * visible effect. The viewport part drives setters and getters through the Viewport base and
 * compares the D3D12_VIEWPORT that getDescription exposes. The profiling part switches everything
 * on, measures several times and then expects flags, callback and results to be untouched.
 */
#include <QuenvarGraphics/dx12/portable/Dx12ProfilingHelper.h>
#include <QuenvarGraphics/dx12/portable/Dx12Viewport.h>

#include <gtest/gtest.h>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    TEST(Dx12ViewportTest, NewViewportCoversA1024SquareOverTheFullDepthRangeAndIsClean)
    {
        Dx12Viewport viewport;
        const D3D12_VIEWPORT& record = viewport.getDescription();
        EXPECT_EQ(record.TopLeftX, 0.f);
        EXPECT_EQ(record.TopLeftY, 0.f);
        EXPECT_EQ(record.Width, 1024.f);
        EXPECT_EQ(record.Height, 1024.f);
        EXPECT_EQ(record.MinDepth, 0.f);
        EXPECT_EQ(record.MaxDepth, 1.f);
        EXPECT_FALSE(viewport.getDirtyViewport());
        EXPECT_TRUE(viewport.getName().empty());
    }

    // The dirty flag follows the call and not a change of value, so a setter must not return early
    // when the value is equal.
    TEST(Dx12ViewportTest, EverySetterWritesItsRecordFieldAndMarksDirtyEvenWithTheSameValue)
    {
        struct Case
        {
            const char* what;
            void (Viewport::*set)(float);
            float (Viewport::*get)() const;
            // Names the record field the setter must write, so one loop can serve all six.
            FLOAT D3D12_VIEWPORT::*member;
        };
        const Case cases[] = {
            {"width", &Viewport::setWidth, &Viewport::getWidth, &D3D12_VIEWPORT::Width},
            {"height", &Viewport::setHeight, &Viewport::getHeight, &D3D12_VIEWPORT::Height},
            {"min depth", &Viewport::setMinDepth, &Viewport::getMinDepth, &D3D12_VIEWPORT::MinDepth},
            {"max depth", &Viewport::setMaxDepth, &Viewport::getMaxDepth, &D3D12_VIEWPORT::MaxDepth},
            {"x", &Viewport::setX, &Viewport::getX, &D3D12_VIEWPORT::TopLeftX},
            {"y", &Viewport::setY, &Viewport::getY, &D3D12_VIEWPORT::TopLeftY},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            Dx12Viewport viewport;
            // A copy is needed: getDescription returns a reference, which would show the new value
            // after the setter has run.
            const D3D12_VIEWPORT before = viewport.getDescription();
            (viewport.*c.set)((viewport.*c.get)());
            EXPECT_TRUE(viewport.getDirtyViewport());
            // Lowered by hand, so that the next check proves the second call raised it again.
            viewport.setDirtyViewport(false);
            (viewport.*c.set)(0.25f);
            EXPECT_TRUE(viewport.getDirtyViewport());
            EXPECT_EQ((viewport.*c.get)(), 0.25f);
            // Only that field moved.
            D3D12_VIEWPORT expected = before;
            // The expected record is the old one with this single field replaced; comparing all
            // six fields then catches a setter that writes to a neighbour.
            expected.*c.member = 0.25f;
            const D3D12_VIEWPORT& after = viewport.getDescription();
            EXPECT_EQ(after.TopLeftX, expected.TopLeftX);
            EXPECT_EQ(after.TopLeftY, expected.TopLeftY);
            EXPECT_EQ(after.Width, expected.Width);
            EXPECT_EQ(after.Height, expected.Height);
            EXPECT_EQ(after.MinDepth, expected.MinDepth);
            EXPECT_EQ(after.MaxDepth, expected.MaxDepth);
        }
    }

    // Exposes what the base setters would have stored.
    class ObservedProfilingHelper : public Dx12ProfilingHelper
    {
    public:
        bool anyFlag() const { return _gpuTimeProfilingActivated || _cpuTimeProfilingActivated || _statisticsProfilingActivated; }
    };

    // Kept at namespace scope because the callback below captures nothing. The test sets it to 0
    // before use.
    int s_infosCalls = 0;

    TEST(Dx12ProfilingHelperTest, ActivationAndMeasurementsLeaveNoTrace)
    {
        ObservedProfilingHelper helper;
        s_infosCalls = 0;
        helper.setInfosCallback([](ProfilingInfosHolder*) { ++s_infosCalls; });
        helper.setGpuTimeProfilingActivated(true);
        helper.setCpuTimeProfilingActivated(true);
        helper.setStatisticsProfilingActivated(true);
        for (int measure = 0; measure < 3; ++measure)
        {
            helper.beginMeasure();
            helper.endMeasure();
        }
        // All three setters were called with true, so a flag that is up here would mean that a
        // base setter had stored it.
        EXPECT_FALSE(helper.anyFlag());
        EXPECT_EQ(s_infosCalls, 0);
        const ProfilingInfosHolder* infos = helper.getLastComputedInfos();
        EXPECT_EQ(infos->gpuTime, 0.f);
        EXPECT_EQ(infos->cpuTime, 0.f);
        EXPECT_FALSE(infos->gpuTimeMeasured);
    }
}
