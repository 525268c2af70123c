// The scene-graph panel over a scene of 10,000 node elements (100 roots of 99 children each) on the
// recording UI back-end: a new panel replaying the scene, one element updated in an open panel, and a new
// project's clear of the tracker with a panel open.

#include "GraphPanelBenchmarkRuns.h"

#include <QuenvarWinUi/MainSystem.h>
#include <testSupport/RecordingUiBackEnd.h>

#include <cstdlib>

namespace
{
    // The recording back-end has no window to show nor messages to wait for.
    struct RecordingGraphUi
    {
        static void start()
        {
            static bool started = false;
            if (started)
                return;
            started = true;
            qvWinUi::MainSystem::setBackEndFactory(&qvTestSupport::RecordingWindowingSystem::create);
            if (!qvWinUi::MainSystem::getInstance()->initialize())
                std::abort();
        }
        static void open(qvEditor::GraphInterface&) {}
        static void settle() {}
    };
}

QV_GRAPH_PANEL_BENCHMARKS(RecordingGraphUi);

BENCHMARK_MAIN();
