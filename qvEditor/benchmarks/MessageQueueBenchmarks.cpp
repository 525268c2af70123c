// The orchestrator's two queues against a plain mutex-guarded vector swap, with the same allocations: one
// thread posts a million one-integer messages while the benchmark's thread drains them.

#include <qvEditor/core/MessageOrchestrator.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    constexpr int MESSAGES = 1000000;

    // Written by the draining thread only.
    int64_t g_sum = 0;
    int g_ran = 0;

    class IntMessage : public qvEditor::Message
    {
    public:
        explicit IntMessage(int value) : m_value(value) {}
        void executeForUi() override { run(); }
        void executeForEngine() override { run(); }

    private:
        void run()
        {
            g_sum += m_value;
            ++g_ran;
        }
        int m_value;
    };

    // The peer: what a queue between two threads is without the orchestrator.
    class PlainQueue
    {
    public:
        void post(qvEditor::Message* message)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pending.push_back(message);
        }

        void drain()
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_pending.swap(m_work);
            }
            for (qvEditor::Message* message : m_work)
            {
                message->executeForEngine();
                delete message;
            }
            m_work.clear();
        }

    private:
        std::mutex m_mutex;
        std::vector<qvEditor::Message*> m_pending;
        std::vector<qvEditor::Message*> m_work;
    };

    template <class Post, class Drain>
    void run(benchmark::State& state, Post post, Drain drain)
    {
        for (auto _ : state)
        {
            g_sum = 0;
            g_ran = 0;
            std::thread producer([&] {
                for (int i = 0; i < MESSAGES; ++i)
                    post(new IntMessage(i));
            });
            while (g_ran < MESSAGES)
                drain();
            producer.join();
            benchmark::DoNotOptimize(g_sum);
        }
        state.SetItemsProcessed(state.iterations() * MESSAGES);
    }

    void engineQueueQuenvar(benchmark::State& state)
    {
        qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        run(state, [orchestrator](qvEditor::Message* m) { orchestrator->postToEngine(m); },
            [orchestrator] { orchestrator->executeEngineMessages(); });
    }

    void uiQueueQuenvar(benchmark::State& state)
    {
        qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        std::atomic<int64_t> wakeUps{0};
        orchestrator->setUiWakeUp([&wakeUps] { wakeUps.fetch_add(1, std::memory_order_relaxed); });
        run(state, [orchestrator](qvEditor::Message* m) { orchestrator->postToUi(m); },
            [orchestrator] { orchestrator->executeUiMessages(); });
        orchestrator->setUiWakeUp({});
    }

    void queueStd(benchmark::State& state)
    {
        PlainQueue queue;
        run(state, [&queue](qvEditor::Message* m) { queue.post(m); }, [&queue] { queue.drain(); });
    }
}

BENCHMARK(engineQueueQuenvar)->Name("EngineQueue/Quenvar")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(queueStd)->Name("EngineQueue/Std")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(uiQueueQuenvar)->Name("UiQueue/Quenvar")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(queueStd)->Name("UiQueue/Std")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
