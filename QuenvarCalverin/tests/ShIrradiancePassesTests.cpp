#include <QuenvarCalverin/ShIrradiancePasses.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace qvCalverinTests
{
    namespace
    {
        // What the passes did to each block, counted from every thread, and whether an order was broken: a
        // projection after the irradiance, an evaluation before it.
        struct PassLog
        {
            explicit PassLog(uint32_t blocks) : projected(blocks), evaluated(blocks) {}

            std::vector<std::atomic<int>> projected;
            std::vector<std::atomic<int>> evaluated;
            std::atomic<int> projections{0};
            std::atomic<int> betweens{0};
            std::atomic<bool> outOfOrder{false};

            qvCalverin::ShIrradiancePassWork work()
            {
                return {[this](uint32_t block) {
                            if (betweens.load() != 0)
                                outOfOrder = true;
                            ++projected[block];
                            ++projections;
                        },
                        [this] {
                            if (projections.load() != int(projected.size()))
                                outOfOrder = true;
                            ++betweens;
                        },
                        [this](uint32_t block) {
                            if (betweens.load() != 1)
                                outOfOrder = true;
                            ++evaluated[block];
                        }};
            }
        };

        // Every helper on a thread of its own, joined when the starter goes. A helper may still start
        // another just as the run ends, so the threads are joined one at a time outside the lock.
        class ThreadStarter
        {
        public:
            ~ThreadStarter()
            {
                for (;;)
                {
                    std::thread thread;
                    {
                        std::lock_guard<std::mutex> lock(_mutex);
                        if (_threads.empty())
                            return;
                        thread = std::move(_threads.back());
                        _threads.pop_back();
                    }
                    thread.join();
                }
            }

            qvCalverin::ShIrradianceStartHelper start()
            {
                return [this](std::function<void()> share) {
                    std::lock_guard<std::mutex> lock(_mutex);
                    _threads.emplace_back(std::move(share));
                };
            }

        private:
            std::mutex _mutex;
            std::vector<std::thread> _threads;
        };
    }

    // Named for the ThreadSanitizer run of scripts/test.sh, which takes the ShIrradianceThreads tests.
    TEST(ShIrradianceThreadsPasses, EveryBlockIsProjectedThenEvaluatedOnceWithTheIrradianceBetweenForAnyHelperCount)
    {
        struct Case
        {
            uint32_t blocks;
            uint32_t helpers;
        };
        for (const Case& c : {Case{1, 0}, Case{1, 3}, Case{2, 1}, Case{5, 7}, Case{33, 0}, Case{33, 2}, Case{33, 7},
                              Case{65, 7}})
            for (int round = 0; round < 3; ++round)
            {
                PassLog log(c.blocks);
                const qvCalverin::ShIrradiancePassWork work = log.work();
                {
                    ThreadStarter starter;
                    qvCalverin::runShIrradiancePasses(c.blocks, c.helpers, starter.start(), work);
                    // Everything is done at the return, before any helper is joined.
                    for (uint32_t block = 0; block < c.blocks; ++block)
                    {
                        ASSERT_EQ(log.projected[block].load(), 1) << c.blocks << " " << c.helpers << ": " << block;
                        ASSERT_EQ(log.evaluated[block].load(), 1) << c.blocks << " " << c.helpers << ": " << block;
                    }
                    EXPECT_EQ(log.betweens.load(), 1);
                }
                EXPECT_FALSE(log.outOfOrder.load()) << c.blocks << " " << c.helpers;
            }
    }

    // A start that throws (no memory for the helper's task) ends the starts: the threads already running,
    // the caller at least, do everything, and the run neither throws nor waits for the missing helpers.
    TEST(ShIrradianceThreadsPasses, HelpersThatCannotBeStartedLeaveTheirShareToTheOthers)
    {
        for (int allowed : {0, 1, 3})
        {
            PassLog log(17);
            const qvCalverin::ShIrradiancePassWork work = log.work();
            ThreadStarter starter;
            std::atomic<int> starts{0};
            const qvCalverin::ShIrradianceStartHelper start = starter.start();
            qvCalverin::runShIrradiancePasses(17, 7, [&](std::function<void()> share) {
                if (starts.fetch_add(1) >= allowed)
                    throw std::bad_alloc();
                start(std::move(share));
            }, work);
            for (uint32_t block = 0; block < 17; ++block)
            {
                EXPECT_EQ(log.projected[block].load(), 1) << allowed << ": " << block;
                EXPECT_EQ(log.evaluated[block].load(), 1) << allowed << ": " << block;
            }
            EXPECT_FALSE(log.outOfOrder.load());
        }
    }

    // Helpers the pool starts only after the caller has done everything alone find nothing to do, start
    // no more helpers, and never call the work, which is gone by then (AddressSanitizer would tell).
    TEST(ShIrradianceThreadsPasses, HelpersStartedAfterTheRunTouchNothing)
    {
        std::vector<std::function<void()>> held;
        const auto hold = [&held](std::function<void()> share) { held.push_back(std::move(share)); };
        PassLog log(9);
        {
            const qvCalverin::ShIrradiancePassWork work = log.work();
            qvCalverin::runShIrradiancePasses(9, 4, hold, work);
        }
        ASSERT_FALSE(held.empty());
        const size_t started = held.size();
        for (size_t i = 0; i < started; ++i)
            held[i]();
        EXPECT_EQ(held.size(), started);
        for (uint32_t block = 0; block < 9; ++block)
        {
            EXPECT_EQ(log.projected[block].load(), 1) << block;
            EXPECT_EQ(log.evaluated[block].load(), 1) << block;
        }
        EXPECT_EQ(log.betweens.load(), 1);
        EXPECT_FALSE(log.outOfOrder.load());
    }
}
