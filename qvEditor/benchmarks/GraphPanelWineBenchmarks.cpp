// The scene-graph panel over a scene of 10,000 node elements (100 roots of 99 children each) on the real
// Win32 back-end under Wine (scripts/bench.sh --wine): the panel's tree is the real tree-view control and the
// panel sits in a real window, placed, shown and painted. A new panel replaying the scene (until its window
// has painted), one element updated in an open panel, and a new project's clear of the tracker with a panel
// open.

#include "GraphPanelBenchmarkRuns.h"

#include <qvEditor/core/MessageOrchestrator.h>

#include <QuenvarMaths/Rectangle.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

// Last: it brings in windows.h, whose macros would clash with the engine's own names.
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace
{
    struct WinApiGraphUi
    {
        static void start()
        {
            if (qvEditorBenchmarks::startGraphBenchmarkUi(&qvWinUi::winApi::createWinApiWindowingSystem))
                qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
        }

        // Where the editor puts a new panel, shown and painted as the user first sees it.
        static void open(qvEditor::GraphInterface& panel)
        {
            qvWinUi::Component* root = panel.getRoot();
            root->setAreaInScreen(qvMaths::Rectangle(80.f, 80.f, 300.f, 560.f));
            root->setVisibility(true);
            settle();
        }

        // Dispatches what the windows have queued (painting, a closed window's destruction).
        static void settle()
        {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
    };
}

QV_GRAPH_PANEL_BENCHMARKS(WinApiGraphUi);

BENCHMARK_MAIN();
