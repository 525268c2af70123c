#pragma once

// What the editor's fuzz targets share: the renderer on the null back-end with the editor's UI system,
// started once per process, a scratch working folder per input, and the turns of
// both threads run on the fuzzer's own.

#include <qvEditor/core/MessageOrchestrator.h>

#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/MainSystem.h>

#include <testSupport/FuzzScratchFolder.h>
#include <testSupport/nullGraphics/NullLibraryProbe.h>
#include <testSupport/nullGraphics/NullRendererStart.h>

#include <cstdlib>
#include <string>

namespace qvEditorFuzz
{
    // The first call starts the renderer, the UI system and the orchestrator (with no thread to wake) and
    // then runs the target's own set-up, which adds what it opens once; later calls do nothing.
    template <class SetUp>
    void startEditorOnce(SetUp setUp)
    {
        static qvTestSupport::NullLibraryProbe probe;
        static bool started = false;
        if (started)
            return;
        started = true;
        if (!qvTestSupport::startNullRenderer(probe) || !qvWinUi::MainSystem::getInstance()->initialize())
            std::abort();
        qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
        setUp();
    }

    // Emptied of the earlier input's files and made the working folder; its path.
    inline std::string freshWorkingFolder(const qvTestSupport::FuzzScratchFolder& folder)
    {
        folder.clear();
        const std::string working = folder.path();
        qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(
            qvMemory::StringView(working.data(), working.size()));
        return working;
    }

    inline void runBothSides(int turns)
    {
        qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        for (int turn = 0; turn < turns; ++turn)
        {
            orchestrator->executeEngineMessages();
            orchestrator->executeUiMessages();
        }
    }
}
