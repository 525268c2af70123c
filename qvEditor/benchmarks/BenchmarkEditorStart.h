#pragma once

// The editor's panels as the benchmarks run them: the renderer on the null back-end, the UI on the
// recording back-end with the start-up's pop-up choosers, and a UI wake-up that does nothing, since the
// benchmark's own thread drains the queues.

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/startup/StartupPopupLists.h>

#include <QuenvarWinUi/MainSystem.h>

#include <testSupport/nullGraphics/NullLibraryProbe.h>
#include <testSupport/nullGraphics/NullRendererStart.h>

#include <cstdlib>

namespace qvEditorBenchmarks
{
    // Once per program; a start that fails ends it, since no number would mean anything.
    inline void startBenchmarkEditor()
    {
        static qvTestSupport::NullLibraryProbe probe;
        if (!qvTestSupport::startNullRenderer(probe) || !qvWinUi::MainSystem::getInstance()->initialize())
            std::abort();
        qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
        qvEditor::createResourcePopupLists();
    }
}
