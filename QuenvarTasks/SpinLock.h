#pragma once

#include <QuenvarTasks/Backoff.h>

#include <atomic>

namespace qvTasks
{
    // A lock for sections of a few instructions taken by many threads at a high rate: unlike a system
    // mutex, a contended lock() neither sleeps nor makes unlock() wake anyone. The holder never blocks
    // inside, so a waiter that has spun its budget only yields until the holder has run again.
    // Taking it by lock() and looking at it by isHeld() are sequentially consistent: a thread can count a
    // section under way as done work, without a further fence in the holder (see TaskQueue::empty).
    class SpinLock
    {
    public:
        void lock()
        {
            for (;;)
            {
                if (!m_locked.exchange(true))
                    return;
                Backoff backoff;
                while (m_locked.load(std::memory_order_relaxed))
                    if (!backoff.pause())
                        std::this_thread::yield();
            }
        }

        bool try_lock()
        {
            return !m_locked.load(std::memory_order_relaxed) && !m_locked.exchange(true, std::memory_order_acquire);
        }

        void unlock() { m_locked.store(false, std::memory_order_release); }

        bool isHeld() const { return m_locked.load(); }

    private:
        std::atomic<bool> m_locked{false};
    };
}
