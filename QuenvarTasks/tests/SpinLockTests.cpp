/*
 * Has several threads contend for one lock to check that it admits one at a time, and that a try
 * fails while another thread holds it and succeeds once it is free.
 */
#include <QuenvarTasks/SpinLock.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using qvTasks::SpinLock;

TEST(SpinLock, KeepsOutEveryOtherThreadWhileHeld)
{
    // A plain counter that only mutual exclusion keeps exact; half the threads take the lock by try_lock.
    constexpr unsigned kThreads = 6;
    constexpr unsigned kRounds = 20000;
    SpinLock lock;
    unsigned counter = 0;
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (unsigned round = 0; round < kRounds; ++round)
            {
                if (t % 2 == 0)
                    lock.lock();
                else
                    while (!lock.try_lock())
                        std::this_thread::yield();
                // Read and written back in two steps, so that two threads inside at once lose a
                // round: both read 7, both write 8, and the total falls short of 120000.
                const unsigned seen = counter;
                counter = seen + 1;
                lock.unlock();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, kThreads * kRounds);
}

TEST(SpinLock, TryLockFailsWhileAnotherThreadHoldsIt)
{
    SpinLock lock;
    lock.lock();
    bool taken = true;
    // Starts as true, so the false must come from the try; the join makes it readable here.
    std::thread([&] { taken = lock.try_lock(); }).join();
    EXPECT_FALSE(taken);
    lock.unlock();
    std::thread([&] {
        taken = lock.try_lock();
        if (taken)
            lock.unlock();
    }).join();
    EXPECT_TRUE(taken);
}
