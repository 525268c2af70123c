/*
 * Checks the frame timer, and the manager that keeps one timer per render context, against a clock
 * moved by hand. Frame time comes from the wall clock and the delta from the steady one; the delta
 * added to the modulo time decides whether the period has looped. The tests move the clock, update
 * the timer and then compare its readings.
 */
#include <QuenvarGraphics/core/GlobalTimerManager.h>

#include <gtest/gtest.h>

#include <ctime>

using namespace qvGraphics;

namespace
{
    // A clock the test moves by hand: the wall clock may jump, the steady one only goes on.
    class ManualTimeSource : public TimeSource
    {
    public:
        uint64_t getWallMilliseconds() const override { return wall; }
        uint64_t getSteadyMilliseconds() const override { return steady; }

        void advance(uint64_t milliseconds)
        {
            wall += milliseconds;
            steady += milliseconds;
        }

        // Leaves 90 when divided by the default period of 100, so a new timer starts 10 ms short
        // of the period.
        uint64_t wall = 1700000000090ull;
        uint64_t steady = 5000;
    };

    TEST(GlobalTimer, ANewTimerHasNoDeltaAndAPeriodOfAHundred)
    {
        ManualTimeSource clock;
        const GlobalTimer timer(clock);
        EXPECT_EQ(timer.getFrameTime(), clock.wall);
        EXPECT_EQ(timer.getDeltaTime(), 0u);
        EXPECT_EQ(timer.getCurrentModulo(), 100u);
        EXPECT_EQ(timer.getCurrentModuloTime(), 90u);
        EXPECT_FALSE(timer.getLoopedSinceLastTime());
    }

    TEST(GlobalTimer, TheModuloTimeLoopsOnlyWhenTheDeltaCarriesItPastThePeriod)
    {
        struct Case
        {
            uint64_t delta;
            bool looped;
            uint64_t modulo;
        };
        // From the starting 90: 90 + 15 = 105 passes 100, loops and leaves 5; 90 + 10 = 100 only
        // reaches the period, so the modulo time is 0 without a loop being reported; 90 + 110 =
        // 200 loops and leaves 0.
        const Case cases[] = {{15, true, 5}, {10, false, 0}, {9, false, 99}, {110, true, 0}};
        for (const Case& c : cases)
        {
            ManualTimeSource clock;
            GlobalTimer timer(clock);
            clock.advance(c.delta);
            timer.updateFrameTime();
            EXPECT_EQ(timer.getDeltaTime(), c.delta);
            EXPECT_EQ(timer.getLoopedSinceLastTime(), c.looped) << c.delta;
            EXPECT_EQ(timer.getCurrentModuloTime(), c.modulo) << c.delta;
            EXPECT_EQ(timer.getFrameTime(), clock.wall);
        }
    }

    TEST(GlobalTimer, AZeroPeriodBecomesOneAndTheModuloFollowsAtTheNextUpdate)
    {
        ManualTimeSource clock;
        GlobalTimer timer(clock);
        timer.setModuloTime(0);
        EXPECT_EQ(timer.getCurrentModulo(), 1u);
        // The modulo time stays at 90, above the new period of 1, until the next update. Then 90 +
        // 2 is past 1, which counts as a loop, and a whole number modulo 1 leaves 0.
        EXPECT_EQ(timer.getCurrentModuloTime(), 90u);
        clock.advance(2);
        timer.updateFrameTime();
        EXPECT_EQ(timer.getCurrentModuloTime(), 0u);
        EXPECT_TRUE(timer.getLoopedSinceLastTime());
        timer.setModuloTime(250);
        EXPECT_EQ(timer.getCurrentModulo(), 250u);
    }

    TEST(GlobalTimer, SettingTheWallClockBackNeverWrapsTheDelta)
    {
        ManualTimeSource clock;
        GlobalTimer timer(clock);
        // The wall clock goes back an hour while the steady one gains 5 ms. An unsigned difference
        // of wall times would wrap to a huge value here; the steady delta gives 90 + 5 = 95, short
        // of a loop.
        clock.wall -= 3600 * 1000;
        clock.steady += 5;
        timer.updateFrameTime();
        EXPECT_EQ(timer.getDeltaTime(), 5u);
        EXPECT_EQ(timer.getFrameTime(), clock.wall);
        EXPECT_FALSE(timer.getLoopedSinceLastTime());
    }

    TEST(GlobalTimer, CalendarGettersReadTheLocalDate)
    {
        const GlobalTimer timer;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
#if defined(_WIN32)
        localtime_s(&local, &now);
#else
        localtime_r(&now, &local);
#endif
        EXPECT_EQ(timer.getCurrentYear(), local.tm_year + 1900);
        EXPECT_GE(timer.getCurrentMonth(), 1);
        EXPECT_LE(timer.getCurrentMonth(), 12);
        EXPECT_GE(timer.getCurrentDay(), 1);
        EXPECT_LE(timer.getCurrentHour(), 23);
        EXPECT_LE(timer.getCurrentMin(), 59);
        EXPECT_LE(timer.getCurrentSec(), 60);
    }

    TEST(GlobalTimerManager, EachContextKeepsItsTimerAndActivationUpdatesIt)
    {
        ManualTimeSource clock;
        GlobalTimerManager& manager = GlobalTimerManager::getInstanceRef();
        manager.setTimeSource(clock);
        // These addresses are only distinct keys with no object behind them, so the timer manager
        // must not dereference them.
        RenderContext* first = reinterpret_cast<RenderContext*>(0x10);
        RenderContext* second = reinterpret_cast<RenderContext*>(0x20);
        EXPECT_EQ(manager.getActiveTimer(), nullptr);

        manager.prepareForContext(first);
        GlobalTimer* firstTimer = manager.getActiveTimer();
        ASSERT_NE(firstTimer, nullptr);
        clock.advance(7);
        manager.prepareForContext(first);
        EXPECT_EQ(manager.getActiveTimer(), firstTimer);
        EXPECT_EQ(firstTimer->getDeltaTime(), 7u);

        manager.prepareForContext(second);
        EXPECT_NE(manager.getActiveTimer(), firstTimer);
        EXPECT_EQ(manager.createOrRetrieve(second), manager.getActiveTimer());
        EXPECT_EQ(manager.createOrRetrieve(first), firstTimer);
        // The manager works from a clock on this test's stack, so it has to go before the test
        // returns.
        GlobalTimerManager::kill();
        EXPECT_EQ(GlobalTimerManager::getInstanceIfExisting(), nullptr);
    }
}
