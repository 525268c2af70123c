#pragma once

#include <thread>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#include <immintrin.h>
#define QV_TASKS_CPU_RELAX() _mm_pause()
#else
#define QV_TASKS_CPU_RELAX() std::this_thread::yield()
#endif

namespace qvTasks
{
    // Paced waiting for a state another thread is about to change: pauses that grow from one, so that a
    // short wait stays on the core without a system call, then yields, so that a thread the waiter depends
    // on gets the core back on a busy machine. pause() reports false once the budget is spent, where the
    // caller stops looking and blocks.
    class Backoff
    {
    public:
        bool pause()
        {
            if (m_spins <= kMaxSpins)
            {
                for (unsigned i = 0; i < m_spins; ++i)
                    QV_TASKS_CPU_RELAX();
                m_spins *= 2;
                return true;
            }
            if (m_yieldsLeft == 0)
                return false;
            --m_yieldsLeft;
            std::this_thread::yield();
            return true;
        }

    private:
        // A few microseconds of pauses and a few yields: longer looks cost the threads a busy machine runs
        // beside the pool more than the wake-ups they save.
        static constexpr unsigned kMaxSpins = 32;
        static constexpr unsigned kYields = 4;

        unsigned m_spins = 1;
        unsigned m_yieldsLeft = kYields;
    };
}
