/*
 * Checks that ProfilableClass passes profiling calls on only after setHasToProfile has switched it
 * on, and that it stays inert without a helper. The first test compares the journal's whole call
 * list, so both order and absence count.
 */
#include <QuenvarGraphics/core/Profilable.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

using namespace qvGraphics;
using qvTestSupport::NullGraphicsJournal;

namespace
{
    // Only an address to hand over: no test checks that it gets called.
    void onInfos(ProfilingInfosHolder*) {}

    using Profiling = qvTestSupport::NullGraphicsTest;

    TEST_F(Profiling, MeasuresOnlyWhileAskedAndRoutesDataKindsToTheHelper)
    {
        ProfilableClass profiled;
        // Drops whatever set-up recorded, so the list starts empty.
        NullGraphicsJournal::instance().reset();
        profiled.prepareProfiling();
        profiled.endProfiling();
        EXPECT_TRUE(NullGraphicsJournal::instance().calls.empty());

        profiled.setHasToProfile(true, onInfos);
        profiled.prepareProfiling();
        profiled.endProfiling();
        profiled.setDataToProfile(true, GPU_TIME);
        profiled.setDataToProfile(true, STATISTICS);
        // A kind without a matching helper call must be ignored: the expected list ends at
        // statistics.
        profiled.setDataToProfile(true, static_cast<ProfilableData>(7));
        const std::vector<std::string> expected = {"profiling begin", "profiling end", "profiling gpu on", "profiling statistics on"};
        EXPECT_EQ(NullGraphicsJournal::instance().calls, expected);
        ASSERT_NE(profiled.getLastProfiledData(), nullptr);
        EXPECT_EQ(profiled.getLastProfiledData()->gpuTime, 0.f);

        // The callback is handed over even when profiling is switched off.
        profiled.setHasToProfile(false, onInfos);
        ProfilableClass copy(profiled);
        // A copy must not share the original's data.
        EXPECT_NE(copy.getLastProfiledData(), profiled.getLastProfiledData());
    }

    TEST(ProfilingWithoutHelper, DoesNothingAndReportsNoData)
    {
        ProfilableClass profiled;
        profiled.setHasToProfile(true, onInfos);
        profiled.prepareProfiling();
        profiled.endProfiling();
        profiled.setDataToProfile(true, GPU_TIME);
        EXPECT_EQ(profiled.getLastProfiledData(), nullptr);
    }
}
