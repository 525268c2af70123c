#pragma once

#include <QuenvarTasks/SpinLock.h>
#include <QuenvarTasks/TasksApi.h>

#include <atomic>
#include <chrono>
#include <cstddef>

namespace qvTasks
{
    // Whether a pool's busy threads all take from its queue, or one of them alone. Every take moves the
    // queue's head line to the taking core, and a task's own shared writes move their lines too: tasks
    // shorter than a few such moves run faster on one thread than on many, longer ones need the threads.
    // Which holds depends on the tasks, so the pool measures, over spans counted in takes. It runs at one
    // level and now and then tries the other, which it keeps when it took at least a quarter more tasks a
    // second. The threads change over in the first span of a try, which already ends it when it runs under
    // half as fast; the second span is measured. A try that fails waits twice as many spans for the next. A
    // settled span that lasts long (tasks too long to gain, or the pool idle between bursts) starts over with
    // every thread taking, and halves the wait for the next try. The threads beyond the level stand back
    // while the queue moves without them (see the pool's wrapper).
    class QV_TASKS_API TakerLimit
    {
    public:
        // After a take at that position, by whichever thread made it: one of them now and then checks the
        // span that has just ended.
        void onTake(size_t position)
        {
            if (position >= m_nextCheck.load(std::memory_order_relaxed))
                check(position, std::chrono::steady_clock::now());
        }
        // The check onTake makes, at the given time.
        void check(size_t position, std::chrono::steady_clock::time_point now);

        // Read by every busy thread after each task: written once per span, the line stays in their caches.
        bool oneTaker() const { return m_oneTaker.load(std::memory_order_relaxed); }
        // Where the current span ends: it names the span, for threads that remember one.
        size_t spanEnd() const { return m_nextCheck.load(std::memory_order_relaxed); }
        // Keeps the level at that from now on, whatever the spans measure: for tests of the threads that take
        // or stand back at a known level.
        void hold(bool oneTaker);

    private:
        static constexpr size_t kSpan = 4096;
        static constexpr size_t kSwitchSpan = 256;
        static constexpr size_t kTrySpan = 1024;
        static constexpr unsigned kFirstSpansBeforeTry = 2;
        static constexpr unsigned kMostSpansBeforeTry = 64;

        void setLevel(bool oneTaker);
        // Counts settled spans anew, up to that many before the next try.
        void settle(unsigned spansBeforeTry);
        // Back to the level before the try, which waits twice as long for the next one.
        void undoTry();

        alignas(64) std::atomic<size_t> m_nextCheck{kSpan};
        std::atomic<bool> m_oneTaker{false};
        std::atomic<bool> m_held{false};

        // The checker's own state, under the lock; a check meeting another one under way is skipped.
        alignas(64) SpinLock m_lock;
        std::chrono::steady_clock::time_point m_spanStart{};
        size_t m_spanPosition = 0;
        // A level is tried over two spans: the threads change over in the first, the second is measured.
        enum class Phase
        {
            settled,
            switching,
            trying
        };
        Phase m_phase = Phase::settled;
        double m_settledRate = 0.0;
        unsigned m_settledSpans = 0;
        unsigned m_spansBeforeTry = kFirstSpansBeforeTry;
    };
}
