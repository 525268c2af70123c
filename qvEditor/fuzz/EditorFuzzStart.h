#pragma once

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/startup/StartupPopupLists.h>

#include <QuenvarWinUi/MainSystem.h>

#include <testSupport/nullGraphics/NullLibraryProbe.h>
#include <testSupport/nullGraphics/NullRendererStart.h>

#include <cstdlib>

namespace qvEditorFuzz
{
    // The editor's side of every fuzz input, made on the first input and kept to the process's end: the
    // renderer on the null back-end, the UI system, the orchestrator with no thread to wake and the start-up's
    // resource choosers. True only on the call that made it, so a target can add what it opens once.
    inline bool startEditorOnce()
    {
        static qvTestSupport::NullLibraryProbe probe;
        static bool started = false;
        if (started)
            return false;
        started = true;
        if (!qvTestSupport::startNullRenderer(probe) || !qvWinUi::MainSystem::getInstance()->initialize())
            std::abort();
        qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
        qvEditor::createResourcePopupLists();
        return true;
    }
}
