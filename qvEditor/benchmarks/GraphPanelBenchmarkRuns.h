#pragma once

// The scene-graph panel's timed runs over a scene of 10,000 node elements (100 roots of 99 children each): a
// new panel replaying the scene, one element updated in an open panel, a new project's clear of the tracker
// with a panel open, one element inserted and erased in an open panel (below its view, and in it); and
// projects of 1,000 and 10,000 nodes loaded with the panel open. Written once over a UI policy, so that the recording back-end and the real
// windows time the same work: the policy starts the UI (once per program) and opens a new panel, which on a
// real back-end means placing and showing its window and letting it paint.

#include <qvEditor/graph/EntityMessages.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/NodeMessages.h>
#include <qvEditor/graphPanels/GraphInterface.h>
#include <qvEditor/panels/PanelParts.h>

#include <QuenvarWinUi/MainSystem.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qvEditorBenchmarks
{
    constexpr int GRAPH_BENCHMARK_ROOTS = 100;
    constexpr int GRAPH_BENCHMARK_CHILDREN = 99;
    // An element in the middle of the scene: a child of the 51st root.
    constexpr int32_t GRAPH_BENCHMARK_UPDATED_ID = 5050;

    // Once per program, on the back-end the policy names; a start that fails ends it, since no number would
    // mean anything. Says whether this call was the first.
    inline bool startGraphBenchmarkUi(qvWinUi::MainSystem::BackEndFactory backEnd)
    {
        static bool started = false;
        if (started)
            return false;
        started = true;
        qvWinUi::MainSystem::setBackEndFactory(backEnd);
        if (!qvWinUi::MainSystem::getInstance()->initialize())
            std::abort();
        return true;
    }

    inline qvEditor::GraphElementUiData* addGraphBenchmarkNode(int32_t id, qvEditor::GraphElementUiData* parent)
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

    // A loaded project's node and its entity as the load's replies bring them to the UI thread: each with its
    // parent element already set, which the reply checks the tracker still holds.
    inline qvEditor::GraphElementUiData* replyGraphBenchmarkNode(int32_t id, qvEditor::GraphElementUiData* parent)
    {
        auto node = std::make_unique<qvEditor::GraphElementUiData>();
        node->kind = qvEditor::GraphElementUiData::NODE;
        node->id = id;
        node->name = qvMemory::String(("Node" + std::to_string(id)).c_str());
        node->transform = std::make_unique<qvEditor::NodeTransformUiData>();
        node->parent = parent;
        qvEditor::GraphElementUiData* kept = node.get();
        qvEditor::CreateNodeMessage(0, std::move(node), qvMemory::StringView()).executeForUi();
        auto entity = std::make_unique<qvEditor::GraphElementUiData>();
        entity->kind = qvEditor::GraphElementUiData::ENTITY;
        entity->id = -id;
        entity->name = qvMemory::String(("Entity" + std::to_string(id)).c_str());
        entity->parent = kept;
        qvEditor::CreateEntityMessage(qvMemory::StringView(), id, std::move(entity)).executeForUi();
        return kept;
    }

    inline void fillGraphBenchmarkScene()
    {
        int32_t id = 1;
        for (int root = 0; root < GRAPH_BENCHMARK_ROOTS; ++root)
        {
            qvEditor::GraphElementUiData* parent = addGraphBenchmarkNode(id++, nullptr);
            for (int child = 0; child < GRAPH_BENCHMARK_CHILDREN; ++child)
                addGraphBenchmarkNode(id++, parent);
        }
    }

    template <class GraphUi>
    void BM_GraphPanelReplaysTheScene(benchmark::State& state)
    {
        GraphUi::start();
        fillGraphBenchmarkScene();
        for (auto _ : state)
        {
            auto panel = std::make_unique<qvEditor::GraphInterface>();
            GraphUi::open(*panel);
            benchmark::DoNotOptimize(panel.get());
            state.PauseTiming();
            panel.reset();
            GraphUi::settle();
            state.ResumeTiming();
        }
        qvEditor::GraphElementUiDataTracker::kill();
    }

    template <class GraphUi>
    void BM_GraphPanelUpdatesOneElement(benchmark::State& state)
    {
        GraphUi::start();
        fillGraphBenchmarkScene();
        {
            qvEditor::GraphInterface panel;
            GraphUi::open(panel);
            qvEditor::GraphElementUiData* element =
                qvEditor::GraphElementUiDataTracker::getInstance()->find(GRAPH_BENCHMARK_UPDATED_ID);
            for (auto _ : state)
                panel.onUpdated(element);
        }
        GraphUi::settle();
        qvEditor::GraphElementUiDataTracker::kill();
    }

    // Each round opens its panel over the filled scene rather than filling under an open panel: on a real tree
    // view each of the 10,000 inserts into a shown tree redoes its scroll range, which made the untimed fill
    // of every round cost far more than the timed clear.
    template <class GraphUi>
    void BM_GraphPanelClearsForANewProject(benchmark::State& state)
    {
        GraphUi::start();
        for (auto _ : state)
        {
            state.PauseTiming();
            fillGraphBenchmarkScene();
            auto panel = std::make_unique<qvEditor::GraphInterface>();
            GraphUi::open(*panel);
            state.ResumeTiming();
            qvEditor::GraphElementUiDataTracker::getInstance()->clear();
            state.PauseTiming();
            panel.reset();
            GraphUi::settle();
            state.ResumeTiming();
        }
        qvEditor::GraphElementUiDataTracker::kill();
    }
}

namespace qvEditorBenchmarks
{
    // A project of as many nodes as the argument, each with an entity, loaded while the panel is open: ten
    // roots and every node's children ten at a time, breadth first. The time per round should
    // grow with the nodes, not their square.
    template <class GraphUi>
    void BM_GraphPanelLoadsAProjectWithThePanelOpen(benchmark::State& state)
    {
        GraphUi::start();
        const int32_t nodes = int32_t(state.range(0));
        auto panel = std::make_unique<qvEditor::GraphInterface>();
        GraphUi::open(*panel);
        for (auto _ : state)
        {
            std::vector<qvEditor::GraphElementUiData*> placed;
            placed.reserve(size_t(nodes));
            for (int32_t id = 1; id <= nodes; ++id)
                placed.push_back(replyGraphBenchmarkNode(id, id <= 10 ? nullptr : placed[size_t((id - 1) / 10 - 1)]));
            GraphUi::settle();
            state.PauseTiming();
            qvEditor::GraphElementUiDataTracker::getInstance()->clear();
            GraphUi::settle();
            state.ResumeTiming();
        }
        state.counters["nodes"] = double(nodes);
        panel.reset();
        GraphUi::settle();
        qvEditor::GraphElementUiDataTracker::kill();
    }

    // One element added to, or erased from, an open panel over the 10,000 elements: the call alone, or with
    // what the window does in reply (its paint of the rows in view included), as the second argument says.
    // The element of the open panel's second row: the first child of the root its tree lists first.
    inline int32_t secondRowGraphBenchmarkId(qvEditor::GraphInterface& panel)
    {
        auto* tree = qvEditor::findPanelPart<qvWinUi::TreeView>(panel.getRoot()->getComponentName(), "_TREE_TREE");
        qvWinUi::TreeView::Item* root = tree != nullptr ? tree->getItem(0) : nullptr;
        if (root == nullptr || root->getChildCount() == 0)
            std::abort();
        return static_cast<const qvEditor::GraphElementUiData*>(root->getChild(0)->getAttachedData())->id;
    }

    // Under the element that `parentOf` names in the open panel.
    template <class GraphUi, class ParentOf>
    void insertAndEraseOneElementUnder(benchmark::State& state, ParentOf parentOf)
    {
        GraphUi::start();
        fillGraphBenchmarkScene();
        {
            qvEditor::GraphInterface panel;
            GraphUi::open(panel);
            qvEditor::GraphElementUiDataTracker* tracker = qvEditor::GraphElementUiDataTracker::getInstance();
            qvEditor::GraphElementUiData* parent = tracker->find(parentOf(panel));
            const int32_t id = GRAPH_BENCHMARK_ROOTS * (GRAPH_BENCHMARK_CHILDREN + 1) + 1;
            const bool insert = state.range(0) != 0;
            const bool withReply = state.range(1) != 0;
            auto add = [&] { addGraphBenchmarkNode(id, parent); };
            auto erase = [&] {
                parent->children.pop_back();
                tracker->erase(id);
            };
            for (auto _ : state)
            {
                state.PauseTiming();
                if (!insert)
                {
                    add();
                    GraphUi::settle();
                }
                state.ResumeTiming();
                insert ? add() : erase();
                if (withReply)
                    GraphUi::settle();
                state.PauseTiming();
                if (!withReply)
                    GraphUi::settle();
                if (insert)
                {
                    erase();
                    GraphUi::settle();
                }
                state.ResumeTiming();
            }
        }
        GraphUi::settle();
        qvEditor::GraphElementUiDataTracker::kill();
    }

    // Under an element in the middle of the scene, whose rows lie below the view of the open panel.
    template <class GraphUi>
    void BM_GraphPanelInsertsAndErasesOneElement(benchmark::State& state)
    {
        insertAndEraseOneElementUnder<GraphUi>(state,
                                               [](qvEditor::GraphInterface&) { return GRAPH_BENCHMARK_UPDATED_ID; });
    }

    // Under the element of the second row: the rows in view from it down change.
    template <class GraphUi>
    void BM_GraphPanelInsertsAndErasesOneElementInView(benchmark::State& state)
    {
        insertAndEraseOneElementUnder<GraphUi>(state, &secondRowGraphBenchmarkId);
    }
}

// Registers the runs for one UI policy, under the same names on every back-end. The clear runs a fixed
// number of rounds, each round's untimed fill and replay being much longer than the clear it times.
#define QV_GRAPH_PANEL_BENCHMARKS(GraphUi)                                                                             \
  BENCHMARK(qvEditorBenchmarks::BM_GraphPanelReplaysTheScene<GraphUi>)                                                 \
      ->Name("BM_GraphPanelReplaysTheScene")                                                                           \
      ->Unit(benchmark::kMillisecond);                                                                                 \
  BENCHMARK(qvEditorBenchmarks::BM_GraphPanelUpdatesOneElement<GraphUi>)                                               \
      ->Name("BM_GraphPanelUpdatesOneElement")                                                                         \
      ->Unit(benchmark::kMicrosecond);                                                                                 \
  BENCHMARK(qvEditorBenchmarks::BM_GraphPanelClearsForANewProject<GraphUi>)                                            \
      ->Name("BM_GraphPanelClearsForANewProject")                                                                      \
      ->Unit(benchmark::kMillisecond)                                                                                  \
      ->Iterations(20);                                                                                                \
  BENCHMARK(qvEditorBenchmarks::BM_GraphPanelLoadsAProjectWithThePanelOpen<GraphUi>)                                   \
      ->Name("BM_GraphPanelLoadsAProjectWithThePanelOpen")                                                             \
      ->Unit(benchmark::kMillisecond)                                                                                  \
      ->Arg(1000)                                                                                                      \
      ->Arg(10000);                                                                                                    \
  BENCHMARK(qvEditorBenchmarks::BM_GraphPanelInsertsAndErasesOneElement<GraphUi>)                                      \
      ->Name("BM_GraphPanelInsertsAndErasesOneElement")                                                                \
      ->Unit(benchmark::kMicrosecond)                                                                                  \
      ->ArgNames({"insert", "withReply"})                                                                              \
      ->ArgsProduct({{1, 0}, {0, 1}});                                                                                 \
  BENCHMARK(qvEditorBenchmarks::BM_GraphPanelInsertsAndErasesOneElementInView<GraphUi>)                                \
      ->Name("BM_GraphPanelInsertsAndErasesOneElementInView")                                                          \
      ->Unit(benchmark::kMicrosecond)                                                                                  \
      ->ArgNames({"insert", "withReply"})                                                                              \
      ->ArgsProduct({{1, 0}, {0, 1}})
