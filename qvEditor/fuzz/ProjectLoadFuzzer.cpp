// libFuzzer entry of project loading: the input is written as a project's resource-set file and loaded
// through the engine side of the load message with the editor's hooks, the replies run on the UI side;
// then the new-project message empties everything again, so that each run starts from an empty editor.
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/picking/AxisControl.h>
#include <qvEditor/picking/PickingResources.h>
#include <qvEditor/project/LoadProjectMessage.h>
#include <qvEditor/project/NewProjectMessage.h>
#include <qvEditor/startup/EditorEngineObjects.h>
#include <qvEditor/startup/EditorStartup.h>
#include <qvEditor/startup/StartupPopupLists.h>

#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/MainSystem.h>

#include <testSupport/FuzzScratchFolder.h>
#include <testSupport/nullGraphics/NullLibraryProbe.h>
#include <testSupport/nullGraphics/NullRendererStart.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
    void startOnce()
    {
        static qvTestSupport::NullLibraryProbe probe;
        static bool started = false;
        if (started)
            return;
        started = true;
        if (!qvTestSupport::startNullRenderer(probe) || !qvWinUi::MainSystem::getInstance()->initialize())
            std::abort();
        qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
        qvEditor::createResourcePopupLists();
        qvEditor::fillTargetPopupLists();
        qvEditor::createEditorEngineObjects();
        qvEditor::createPickingResources();
        qvEditor::createAxisControl();
    }

    void runToQuiet()
    {
        qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        for (int turn = 0; turn < 4; ++turn)
        {
            orchestrator->executeEngineMessages();
            orchestrator->executeUiMessages();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qvTestSupport::FuzzScratchFolder folder("qv-editor-project-fuzz");
    startOnce();
    folder.clear();
    const std::string working = folder.path();
    qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(
        qvMemory::StringView(working.data(), working.size()));

    folder.write("p.qvs", reinterpret_cast<const char*>(data), size);
    qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::LoadProjectMessage("p.qvs"));
    runToQuiet();
    qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::NewProjectMessage());
    runToQuiet();
    qvEditor::EditorLogger::kill();
    return 0;
}
