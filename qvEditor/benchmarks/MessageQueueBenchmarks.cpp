// The orchestrator's two queues against a plain mutex-guarded vector swap, with the same allocations: one
// thread posts a million one-integer messages while the benchmark's thread drains them.
// Both sides start each repetition from the same state: one untimed round first (the heap has given back and
// taken the million messages, the queues' storage has grown), and the repetitions of the cases interleaved at
// random by default, so a slow or fast spell of the machine or of the heap falls on every side alike. The
// comparison is of the repetitions' medians. Each round's time still moves by a third with how often the two
// threads meet at the lock, so the RatioToStd rows time both sides back to back in every iteration, in
// alternating order, and report the median of the iterations' ratios (xStd: ours over the plain queue's).

#include <qvEditor/core/MessageOrchestrator.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
    void roundTrip(Post& post, Drain& drain)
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

    template <class Post, class Drain>
    double secondsOfRoundTrip(Post& post, Drain& drain)
    {
        const auto start = std::chrono::steady_clock::now();
        roundTrip(post, drain);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    template <class Post, class Drain>
    void run(benchmark::State& state, Post post, Drain drain)
    {
        roundTrip(post, drain);
        for (auto _ : state)
            roundTrip(post, drain);
        if (g_ran != MESSAGES || g_sum != int64_t(MESSAGES) * (MESSAGES - 1) / 2)
            state.SkipWithError("messages lost");
        state.SetItemsProcessed(state.iterations() * MESSAGES);
    }

    // The orchestrator's engine queue as a post and a drain call, handed to `measure`.
    template <class Measure>
    void withEngineQueue(Measure measure)
    {
        qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        measure([orchestrator](qvEditor::Message* m) { orchestrator->postToEngine(m); },
                [orchestrator] { orchestrator->executeEngineMessages(); });
    }

    // Its UI queue, with a wake-up that counts as the editor's would post one.
    template <class Measure>
    void withUiQueue(Measure measure)
    {
        qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        std::atomic<int64_t> wakeUps{0};
        orchestrator->setUiWakeUp([&wakeUps] { wakeUps.fetch_add(1, std::memory_order_relaxed); });
        measure([orchestrator](qvEditor::Message* m) { orchestrator->postToUi(m); },
                [orchestrator] { orchestrator->executeUiMessages(); });
        orchestrator->setUiWakeUp({});
    }

    void engineQueueQuenvar(benchmark::State& state)
    {
        withEngineQueue([&state](auto post, auto drain) { run(state, post, drain); });
    }

    void uiQueueQuenvar(benchmark::State& state)
    {
        withUiQueue([&state](auto post, auto drain) { run(state, post, drain); });
    }

    void queueStd(benchmark::State& state)
    {
        PlainQueue queue;
        run(state, [&queue](qvEditor::Message* m) { queue.post(m); }, [&queue] { queue.drain(); });
    }

    // Ours and the plain queue in every iteration, the first of them alternating.
    template <class Post, class Drain>
    void ratioToStd(benchmark::State& state, Post post, Drain drain)
    {
        PlainQueue queue;
        auto plainPost = [&queue](qvEditor::Message* m) { queue.post(m); };
        auto plainDrain = [&queue] { queue.drain(); };
        roundTrip(post, drain);
        roundTrip(plainPost, plainDrain);
        std::vector<double> ratios;
        bool oursFirst = true;
        for (auto _ : state)
        {
            const double first = oursFirst ? secondsOfRoundTrip(post, drain) : secondsOfRoundTrip(plainPost, plainDrain);
            const double second = oursFirst ? secondsOfRoundTrip(plainPost, plainDrain) : secondsOfRoundTrip(post, drain);
            ratios.push_back(oursFirst ? first / second : second / first);
            oursFirst = !oursFirst;
        }
        if (g_ran != MESSAGES || g_sum != int64_t(MESSAGES) * (MESSAGES - 1) / 2)
            state.SkipWithError("messages lost");
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        state.counters["xStd"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    }

    void engineQueueRatioToStd(benchmark::State& state)
    {
        withEngineQueue([&state](auto post, auto drain) { ratioToStd(state, post, drain); });
    }

    void uiQueueRatioToStd(benchmark::State& state)
    {
        withUiQueue([&state](auto post, auto drain) { ratioToStd(state, post, drain); });
    }
}

static void repeated(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
}

BENCHMARK(engineQueueQuenvar)->Name("EngineQueue/Quenvar")->Apply(repeated);
BENCHMARK(queueStd)->Name("EngineQueue/Std")->Apply(repeated);
BENCHMARK(uiQueueQuenvar)->Name("UiQueue/Quenvar")->Apply(repeated);
BENCHMARK(queueStd)->Name("UiQueue/Std")->Apply(repeated);
// After the pairs, so that the comparison of names leaves them alone.
BENCHMARK(engineQueueRatioToStd)->Name("EngineQueue/RatioToStd")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
BENCHMARK(uiQueueRatioToStd)->Name("UiQueue/RatioToStd")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

// Random interleaving on unless the command line says otherwise (a later flag wins).
int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    char interleaved[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), interleaved);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
