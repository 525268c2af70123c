// The scene-graph panel over a scene of 10,000 node elements (100 roots of 99 children each) on the
// recording UI back-end: a new panel replaying the scene, one element updated in an open panel, and a new
// project's clear of the tracker with a panel open.

#include "GraphPanelBenchmarkRuns.h"

#include <testSupport/RecordingUiBackEnd.h>

namespace
{
    // The recording back-end has no window to show nor messages to wait for.
    struct RecordingGraphUi
    {
        static void start()
        {
            qvEditorBenchmarks::startGraphBenchmarkUi(&qvTestSupport::RecordingWindowingSystem::create);
        }
        static void open(qvEditor::GraphInterface&) {}
        static void settle() {}
    };
}

QV_GRAPH_PANEL_BENCHMARKS(RecordingGraphUi);

BENCHMARK_MAIN();
