#include <QuenvarTasks/TakerLimit.h>

#include <gtest/gtest.h>

#include <chrono>

using qvTasks::TakerLimit;

namespace
{
    using Clock = std::chrono::steady_clock;

    // Ends spans of takes at chosen rates, checking each at its last position as the pool's takers do.
    class Spans
    {
    public:
        // Takes as many as the current span holds, at that many millions a second; true while one thread takes.
        bool next(double millionsPerSecond)
        {
            const size_t takes = limit.spanEnd() - m_position;
            m_position += takes;
            m_now += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(double(takes) / millionsPerSecond));
            limit.check(m_position, m_now);
            return limit.oneTaker();
        }
        // A span that lasts that long, whatever its takes.
        bool nextAfter(std::chrono::microseconds span)
        {
            m_position = limit.spanEnd();
            m_now += span;
            limit.check(m_position, m_now);
            return limit.oneTaker();
        }

        TakerLimit limit;

    private:
        size_t m_position = 0;
        Clock::time_point m_now = Clock::now();
    };
}

TEST(TakerLimit, ATryThatTakesFasterIsKeptAndOneThatDoesNotIsUndone)
{
    Spans spans;
    EXPECT_FALSE(spans.limit.oneTaker());
    EXPECT_FALSE(spans.next(5.0)); // the first check starts the count
    EXPECT_FALSE(spans.next(5.0));
    EXPECT_TRUE(spans.next(5.0)); // two spans with every thread: one thread is tried
    EXPECT_TRUE(spans.next(5.0)); // the threads change over
    EXPECT_TRUE(spans.next(12.0)); // one thread takes faster: kept
    // With one thread taking, every thread is tried in turn, and undone when it takes no faster.
    EXPECT_TRUE(spans.next(12.0));
    EXPECT_FALSE(spans.next(12.0));
    EXPECT_FALSE(spans.next(20.0));
    EXPECT_TRUE(spans.next(5.0));
    EXPECT_TRUE(spans.next(12.0));
}

TEST(TakerLimit, EachTryThatFailsWaitsTwiceAsLongForTheNext)
{
    // Every thread takes 4 million tasks a second; the tries of one thread fail in each of the ways a try
    // fails, and each waits twice as many settled spans as the one before.
    enum Failure
    {
        slowerWhileChangingOver, // under half the settled rate: given up at once
        longWhileChangingOver,
        noFasterOnceChangedOver,
        longOnceChangedOver
    };
    struct Round
    {
        unsigned settled;
        Failure failure;
    };
    const Round rounds[] = {{2, slowerWhileChangingOver}, {4, longWhileChangingOver}, {8, noFasterOnceChangedOver},
                            {16, longOnceChangedOver}, {32, slowerWhileChangingOver}, {64, noFasterOnceChangedOver},
                            {64, longWhileChangingOver}};
    Spans spans;
    spans.next(4.0);
    for (const Round& round : rounds)
    {
        for (unsigned i = 1; i < round.settled; ++i)
            ASSERT_FALSE(spans.next(4.0)) << "span " << i << " of " << round.settled;
        ASSERT_TRUE(spans.next(4.0)) << "the try after " << round.settled << " spans";
        switch (round.failure)
        {
        case slowerWhileChangingOver:
            ASSERT_FALSE(spans.next(1.0)) << round.settled;
            break;
        case longWhileChangingOver:
            ASSERT_FALSE(spans.nextAfter(std::chrono::milliseconds(3))) << round.settled;
            break;
        case noFasterOnceChangedOver:
            ASSERT_TRUE(spans.next(3.0)) << round.settled;
            ASSERT_FALSE(spans.next(4.5)) << round.settled;
            break;
        case longOnceChangedOver:
            ASSERT_TRUE(spans.next(3.0)) << round.settled;
            ASSERT_FALSE(spans.nextAfter(std::chrono::milliseconds(3))) << round.settled;
            break;
        }
    }
}

TEST(TakerLimit, ALongSettledSpanStartsOverWithEveryThreadAndTriesSooner)
{
    Spans spans;
    spans.next(5.0);
    spans.next(5.0);
    ASSERT_TRUE(spans.next(5.0));
    ASSERT_TRUE(spans.next(5.0));
    ASSERT_TRUE(spans.next(12.0));
    // Long tasks, or the pool idle between two bursts: every thread takes again.
    EXPECT_FALSE(spans.nextAfter(std::chrono::milliseconds(3)));
    // Two failed tries: the next would wait eight spans. A long span halves that.
    for (unsigned settled : {2u, 4u})
    {
        for (unsigned i = 1; i < settled; ++i)
            ASSERT_FALSE(spans.next(5.0));
        ASSERT_TRUE(spans.next(5.0));
        ASSERT_FALSE(spans.next(1.0));
    }
    EXPECT_FALSE(spans.nextAfter(std::chrono::milliseconds(3)));
    for (unsigned i = 1; i < 4; ++i)
        EXPECT_FALSE(spans.next(5.0)) << "span " << i;
    EXPECT_TRUE(spans.next(5.0));
}
