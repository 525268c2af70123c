// libFuzzer entry of project loading: the input is written as a project's resource-set file and loaded
// through the engine side of the load message with the editor's hooks, the replies run on the UI side;
// then the new-project message empties everything again, so that each run starts from an empty editor.
#include "EditorFuzzSupport.h"

#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/picking/AxisControl.h>
#include <qvEditor/picking/PickingResources.h>
#include <qvEditor/project/LoadProjectMessage.h>
#include <qvEditor/project/NewProjectMessage.h>
#include <qvEditor/startup/EditorEngineObjects.h>
#include <qvEditor/startup/EditorStartup.h>
#include <qvEditor/startup/StartupPopupLists.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qvTestSupport::FuzzScratchFolder folder("qv-editor-project-fuzz");
    qvEditorFuzz::startEditorOnce([] {
        qvEditor::createEditorEngineObjects();
        qvEditor::createResourcePopupLists();
        qvEditor::fillTargetPopupLists();
        qvEditor::createPickingResources();
        qvEditor::createAxisControl();
    });
    qvEditorFuzz::freshWorkingFolder(folder);

    folder.write("p.qvs", reinterpret_cast<const char*>(data), size);
    qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::LoadProjectMessage("p.qvs"));
    qvEditorFuzz::runBothSides(4);
    qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::NewProjectMessage());
    qvEditorFuzz::runBothSides(4);
    qvEditor::EditorLogger::kill();
    return 0;
}
