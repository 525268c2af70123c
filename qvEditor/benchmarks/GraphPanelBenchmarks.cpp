// The scene-graph panel over a scene of 10,000 node elements (100 roots of 99 children each) on the
// recording UI back-end: a new panel replaying the scene, one element updated in an open panel, and a new
// project's clear of the tracker with a panel open.

#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graphPanels/GraphInterface.h>

#include <QuenvarWinUi/MainSystem.h>
#include <testSupport/RecordingUiBackEnd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
    constexpr int ROOTS = 100;
    constexpr int CHILDREN = 99;

    void startGraphBenchmarkUi()
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        qvWinUi::MainSystem::setBackEndFactory(&qvTestSupport::RecordingWindowingSystem::create);
        if (!qvWinUi::MainSystem::getInstance()->initialize())
            std::abort();
    }

    qvEditor::GraphElementUiData* addNodeElement(int32_t id, qvEditor::GraphElementUiData* parent)
    {
        auto element = std::make_unique<qvEditor::GraphElementUiData>();
        element->kind = qvEditor::GraphElementUiData::NODE;
        element->id = id;
        element->name = qvMemory::String(("Node" + std::to_string(id)).c_str());
        element->transform = std::make_unique<qvEditor::NodeTransformUiData>();
        element->parent = parent;
        qvEditor::GraphElementUiData* kept = element.get();
        if (parent != nullptr)
            parent->children.push_back(kept);
        qvEditor::GraphElementUiDataTracker::getInstance()->add(std::move(element));
        return kept;
    }

    void fillBenchmarkScene()
    {
        int32_t id = 1;
        for (int root = 0; root < ROOTS; ++root)
        {
            qvEditor::GraphElementUiData* parent = addNodeElement(id++, nullptr);
            for (int child = 0; child < CHILDREN; ++child)
                addNodeElement(id++, parent);
        }
    }

    void BM_GraphPanelReplaysTheScene(benchmark::State& state)
    {
        startGraphBenchmarkUi();
        fillBenchmarkScene();
        for (auto _ : state)
        {
            auto panel = std::make_unique<qvEditor::GraphInterface>();
            benchmark::DoNotOptimize(panel.get());
            state.PauseTiming();
            panel.reset();
            state.ResumeTiming();
        }
        qvEditor::GraphElementUiDataTracker::kill();
    }
    BENCHMARK(BM_GraphPanelReplaysTheScene)->Unit(benchmark::kMillisecond);

    void BM_GraphPanelUpdatesOneElement(benchmark::State& state)
    {
        startGraphBenchmarkUi();
        fillBenchmarkScene();
        qvEditor::GraphInterface panel;
        qvEditor::GraphElementUiData* element = qvEditor::GraphElementUiDataTracker::getInstance()->find(5050);
        for (auto _ : state)
            panel.onUpdated(element);
        qvEditor::GraphElementUiDataTracker::kill();
    }
    BENCHMARK(BM_GraphPanelUpdatesOneElement)->Unit(benchmark::kMicrosecond);

    void BM_GraphPanelClearsForANewProject(benchmark::State& state)
    {
        startGraphBenchmarkUi();
        qvEditor::GraphInterface panel;
        for (auto _ : state)
        {
            state.PauseTiming();
            fillBenchmarkScene();
            state.ResumeTiming();
            qvEditor::GraphElementUiDataTracker::getInstance()->clear();
        }
        qvEditor::GraphElementUiDataTracker::kill();
    }
    BENCHMARK(BM_GraphPanelClearsForANewProject)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
