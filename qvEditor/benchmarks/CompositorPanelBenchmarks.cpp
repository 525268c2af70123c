// The compositor panel's refresh cascade against a plain refill of the same list boxes and pass-window
// components from prepared strings, and one pass-parameter message round trip against applying the same
// change directly, over a compositor of 50 nodes, each with one target operations of 10 clear passes, with
// node 25, its operations and pass 5 selected.

#include <qvEditor/compositors/CompositorInterface.h>
#include <qvEditor/compositors/passes/PassParameterMessages.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/panels/Interface.h>
#include <qvEditor/panels/InterfaceCreators.h>

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>


#include "BenchmarkEditorStart.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace
{
    constexpr const char* BENCH_COMPOSITOR = "bench";
    constexpr uint32_t NODES = 50;
    constexpr uint32_t PASSES = 10;
    // Both selections are counted from 0 and have to stay below the counts above.
    constexpr uint32_t SELECTED_NODE = 25;
    constexpr uint32_t SELECTED_PASS = 5;

    qvWinUi::Component* benchPart(const std::string& base, const char* suffix)
    {
        // The panel's components are found by the root's name followed by a fixed suffix, so base
        // has to be the name of the panel's root.
        const std::string name = base + suffix;
        return qvWinUi::MainSystem::getInstance()->getComponentManager()->get(qvMemory::StringView(name.data(), name.size()));
    }

    qvWinUi::ListBox* benchList(const std::string& base, const char* suffix)
    {
        // The cast is not checked at run time: the suffix has to name a list box.
        return static_cast<qvWinUi::ListBox*>(benchPart(base, suffix));
    }

    void selectAndNotify(qvWinUi::ListBox* list, uint32_t index)
    {
        list->setSelectedIndex(index);
        // The callback is called by hand with the new index already set, so the panel's handler
        // reads the selection it is meant to react to.
        list->getSelectionCallback()(list);
    }

    // One panel over the benchmark's compositor, its node, operations and pass selected; made once.
    struct BenchPanel
    {
        std::unique_ptr<qvEditor::Interface> panel;
        std::string base;
        // Not owned here: the tracker holds the description, and this pointer is for the
        // benchmarks to read and change it.
        qvEditor::CompositorUiData* description = nullptr;
        qvGraphics::Compositor* compositor = nullptr;

        static BenchPanel& get()
        {
            // Built at the first call, whichever benchmark makes it. The benchmarks call get()
            // ahead of their timed loops, so the set-up is not measured.
            static BenchPanel made = make();
            return made;
        }

    private:
        static BenchPanel make()
        {
            // The order matters: the editor runs before anything is made in it, and the creator is
            // registered before the panel is requested by type further down.
            qvEditorBenchmarks::startBenchmarkEditor();
            qvEditor::CompositorInterface::registerCreator();

            BenchPanel bench;
            bench.compositor = qvGraphics::CompositorManager::getInstance()->createOrRetrieve(BENCH_COMPOSITOR);
            for (uint32_t node = 0; node < NODES; ++node)
            {
                // 50 nodes with one operations each and 10 passes in it make 500 clear passes.
                qvGraphics::TargetOperations* operations = bench.compositor->addNode()->addOperations();
                for (uint32_t pass = 0; pass < PASSES; ++pass)
                    operations->addClearTargetsPass(qvGraphics::TargetOperations::APPEND);
            }
            auto description = std::make_unique<qvEditor::CompositorUiData>();
            // Reads the finished compositor, so nodes and passes have to be added before this.
            description->fillFromEngine(*bench.compositor);
            // Taken before the move below, which leaves the local pointer empty.
            bench.description = description.get();
            qvEditor::CompositorUiDataTracker::getInstance()->add(std::move(description));

            bench.panel.reset(qvEditor::InterfaceCreators::create(qvEditor::INTERFACE_CONTAINER_TYPE_COMPOSITOR));
            if (bench.panel == nullptr)
                std::abort();
            const qvMemory::StringView root = bench.panel->getRoot()->getComponentName();
            // Copied with its size, so the name need not end in a zero and does not depend on the
            // view afterwards.
            bench.base.assign(root.getData(), root.getSize());
            // Selected from the outside in: the compositor, node 25, its only operations, pass 5.
            // Each list shows the content of what is selected in the one before, so another order
            // would select in lists that do not yet hold these entries.
            selectAndNotify(benchList(bench.base, "_LIST"), 0);
            selectAndNotify(benchList(bench.base, "_NODE_LIST"), SELECTED_NODE);
            selectAndNotify(benchList(bench.base, "_NODE_OP_LIST"), 0);
            selectAndNotify(benchList(bench.base, "_OP_PASS_LIST"), SELECTED_PASS);
            return bench;
        }
    };

    void BM_RefreshCompositorCascade(benchmark::State& state)
    {
        BenchPanel& bench = BenchPanel::get();
        // Made outside the loop, so that building the string is not timed.
        const qvMemory::String base(bench.base.c_str());
        for (auto _ : state)
            qvEditor::CompositorInterfaceCallbacks::refreshCompositor(bench.description, base);
        // A cascade that dropped the selection would have less to refresh and give a time that
        // compares with nothing; the run is then marked as failed.
        if (benchList(bench.base, "_OP_PASS_LIST")->getCurrentSelectionIndex() != int32_t(SELECTED_PASS))
            state.SkipWithError("the cascade lost the pass selection");
    }
    BENCHMARK(BM_RefreshCompositorCascade)->Unit(benchmark::kMicrosecond);

    // The same lists refilled from labels made beforehand, the same selections set, and the clear window's
    // components given the same texts.
    void BM_PlainRefillFromPreparedStrings(benchmark::State& state)
    {
        BenchPanel& bench = BenchPanel::get();
        qvEditor::CompositorUiData& description = *bench.description;
        // Labels, records and components are all fetched before the loop, which leaves only the
        // calls on the components to be timed.
        std::vector<qvMemory::String> nodeLabels, passLabels;
        for (uint32_t at = 0; at < NODES; ++at)
            nodeLabels.push_back(qvEditor::CompositorInterfaceCallbacks::listLabel(at, NODES, description.nodes[at]->name));
        for (uint32_t at = 0; at < PASSES; ++at)
            passLabels.push_back(qvEditor::CompositorInterfaceCallbacks::listLabel(at, PASSES, ""));
        const qvMemory::String operationsLabel = qvEditor::CompositorInterfaceCallbacks::listLabel(0, 1, "");
        // The same addresses are given to the lists as item data below, and that is how
        // setSelectedData finds the entry to select.
        qvEditor::CompositorNodeUiData* node = description.nodes[SELECTED_NODE].get();
        qvEditor::TargetOperationsUiData* operations = node->operations[0].get();
        qvWinUi::ListBox* nodes = benchList(bench.base, "_NODE_LIST");
        qvWinUi::ListBox* operationsList = benchList(bench.base, "_NODE_OP_LIST");
        qvWinUi::ListBox* targets = benchList(bench.base, "_OP_TARGET_LIST");
        qvWinUi::ListBox* passes = benchList(bench.base, "_OP_PASS_LIST");
        std::vector<qvWinUi::Component*> texts;
        for (const char* suffix : {"_NAME_EDIT", "_NODE_NAME", "_OP_NAME_EDIT", "_OP_DEPTH_NAME_LABEL",
                                   "_OP_VIEWPORT_NAME_LABEL", "_PASS_NAME_EDIT", "_CLEAR_R_EDIT",
                                   "_CLEAR_G_EDIT", "_CLEAR_B_EDIT", "_CLEAR_A_EDIT",
                                   "_CLEAR_INDEX_EDIT"})
            if (qvWinUi::Component* part = benchPart(bench.base, suffix))
                texts.push_back(part);
        // The form std::to_string gives a zero, so the texts are as long as those of a colour
        // field.
        const qvMemory::String shownText("0.000000");
        auto* active = static_cast<qvWinUi::CheckBox*>(benchPart(bench.base, "_NODE_ACTIVE_CHECK"));
        auto* kind = static_cast<qvWinUi::CheckBox*>(benchPart(bench.base, "_PASS_CLEAR_CHECK"));
        qvWinUi::Component* window = benchPart(bench.base, "_CLEAR_WIN");
        for (auto _ : state)
        {
            // Without clearing first, the list would grow by 50 entries in each iteration.
            nodes->clearItems();
            for (uint32_t at = 0; at < NODES; ++at)
                nodes->insertItem(nodeLabels[at], description.nodes[at].get());
            // Comes after the inserts, since the entry holding this node has to be in the list to
            // be selected.
            nodes->setSelectedData(node);
            operationsList->clearItems();
            operationsList->insertItem(operationsLabel, operations);
            operationsList->setSelectedData(operations);
            // Cleared but not refilled: the benchmark's operations have no target entries
            // prepared.
            targets->clearItems();
            passes->clearItems();
            for (uint32_t at = 0; at < PASSES; ++at)
                passes->insertItem(passLabels[at], operations->passes[at].get());
            passes->setSelectedData(operations->passes[SELECTED_PASS].get());
            for (qvWinUi::Component* part : texts)
                part->setLabel(shownText);
            active->setChecked(true);
            kind->setChecked(true);
            window->setVisibility(true);
        }
    }
    BENCHMARK(BM_PlainRefillFromPreparedStrings)->Unit(benchmark::kMicrosecond);

    // A clear colour posted, both queues drained: the reply sets the description, the tracker notifies the
    // panel and the panel runs its cascade.
    void BM_ClearColorMessageRoundTrip(benchmark::State& state)
    {
        // Called for its effect: the compositor and panel have to exist before the first message
        // names them.
        BenchPanel::get();
        qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        float red = 0.f;
        for (auto _ : state)
        {
            // Rises in steps of 0.01 and falls back to 0 once it is above 0.5, so each colour
            // differs from the one before and no step can skip it as unchanged.
            red = red > 0.5f ? 0.f : red + 0.01f;
            orchestrator->postToEngine(new qvEditor::PassClearColorMessage(
                BENCH_COMPOSITOR, SELECTED_NODE, 0u, SELECTED_PASS, std::array<float, 4>{red, 0.f, 0.f, 1.f}));
            // The engine's queue goes first, because running it produces the reply that the UI's
            // queue then delivers. The other way round, each reply would wait for the next
            // iteration.
            orchestrator->executeEngineMessages();
            orchestrator->executeUiMessages();
        }
        // The reply reached the description and the panel's pass window.
        BenchPanel& bench = BenchPanel::get();
        // std::get throws if the pass's settings are not those of a clear pass.
        const auto& settings = std::get<qvEditor::ClearTargetsSettings>(
            bench.description->nodes[SELECTED_NODE]->operations[0]->passes[SELECTED_PASS]->settings);
        qvWinUi::Component* shownRed = benchPart(bench.base, "_CLEAR_R_EDIT");
        // The float is compared exactly, because it is passed along and not recalculated. The text
        // has six decimals, so 0.01 has to show as "0.010000". The null test stands before the
        // label is read.
        if (settings.clearColor.x != red || shownRed == nullptr ||
            std::string(shownRed->getLabel().getData(), shownRed->getLabel().getSize()) != std::to_string(double(red)))
            state.SkipWithError("the reply did not reach the panel");
    }
    BENCHMARK(BM_ClearColorMessageRoundTrip)->Unit(benchmark::kMicrosecond);

    // The same change without messages: the pass's setter, the description's field, the same refresh.
    void BM_ClearColorDirectChange(benchmark::State& state)
    {
        BenchPanel& bench = BenchPanel::get();
        const qvMemory::String base(bench.base.c_str());
        // The unchecked cast holds because make() adds nothing but clear passes.
        auto* pass = static_cast<qvGraphics::ClearTargetsPass*>(
            bench.compositor->getNode(SELECTED_NODE)->getOperations(0)->getPass(SELECTED_PASS));
        qvEditor::PassUiData& record = *bench.description->nodes[SELECTED_NODE]->operations[0]->passes[SELECTED_PASS];
        float red = 0.f;
        for (auto _ : state)
        {
            // The same sequence of colours as in the message round trip, so the two times differ
            // by the cost of the messages and not by the values.
            red = red > 0.5f ? 0.f : red + 0.01f;
            const qvMaths::Vector color(red, 0.f, 0.f, 1.f);
            pass->setClearColor(color);
            // Written before the refresh, which is given the description and would otherwise show
            // the previous colour.
            std::get<qvEditor::ClearTargetsSettings>(record.settings).clearColor = color;
            qvEditor::CompositorInterfaceCallbacks::refreshCompositor(bench.description, base);
        }
    }
    BENCHMARK(BM_ClearColorDirectChange)->Unit(benchmark::kMicrosecond);
}

// Supplies main and runs the registered benchmarks. A filter may pick just one of them, as each
// gets the panel for itself.
BENCHMARK_MAIN();
