// libFuzzer entry of the editor-specs reader: the input is written as the editor-specs file of a project and
// applied with two engine views registered, both queues drained; a file that does not parse must change
// nothing. Each run puts the views back on the basic compositor first.
#include "EditorFuzzSupport.h"

#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/project/LoadProjectMessage.h>
#include <qvEditor/startup/EditorEngineObjects.h>
#include <qvEditor/viewport/EngineWindowChangeCompositorMessage.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
    // Builds one view by hand: a window, a render context on it and a compositor, tied together in
    // a tracker record. For "ENGINE_WINDOW_0" the window component is "ENGINE_WINDOW_0_ENGINE" and
    // the compositor "ENGINE_WINDOW_0_COMPOSITOR", while the record keeps the bare name.
    void addFuzzedView(const std::string& name)
    {
        qvWinUi::ComponentManager* components = qvGraphics::MainSystem::getInstanceRef().getUiSystem()->getComponentManager();
        auto* window = static_cast<qvWinUi::Window*>(components->createOrRetrieve((name + "_ENGINE").c_str(), qvWinUi::WINDOW));
        window->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, 32.f, 32.f));
        qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstanceRef().createRenderContext(
            qvGraphics::RenderContextDescriptor(window));
        // The context is the record's key below, so a view without one ends the process at set-up.
        if (context == nullptr)
            std::abort();
        auto record = std::make_unique<qvEditor::EngineWindowEngineData>();
        record->windowName = name.c_str();
        record->renderWindow = window;
        record->renderContext = context;
        record->viewCompositor = qvGraphics::CompositorManager::getInstance()->createOrRetrieve((name + "_COMPOSITOR").c_str());
        record->viewCompositor->setHidden(true);
        // The tracker takes the record over, so every field has to be filled before this move.
        qvEditor::EngineWindowEngineDataTracker::getInstance()->insert(context, std::move(record));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qvTestSupport::FuzzScratchFolder folder("qv-editor-specs-fuzz");
    qvEditorFuzz::startEditorOnce([] {
        qvEditor::createEditorEngineObjects();
        qvWinUi::MainSystem::getInstance()->getComponentManager()->createOrRetrieve("RENDERING_SCRIPT_LABEL",
                                                                                   qvWinUi::STATIC);
        // A name the seeds use.
        qvGraphics::CompositorManager::getInstance()->createOrRetrieve("fixtureCompositor");
        addFuzzedView("ENGINE_WINDOW_0");
        addFuzzedView("ENGINE_WINDOW_1");
    });
    qvEditorFuzz::freshWorkingFolder(folder);
    // The views outlive an input, so a compositor chosen by the previous one would still be set.
    // These messages are only queued here; the turns below carry them out.
    for (const auto& entry : qvEditor::EngineWindowEngineDataTracker::getInstance()->getRecords())
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::EngineWindowChangeCompositorMessage(
            entry.second->renderWindow, qvEditor::BASIC_COMPOSITOR_NAME, entry.second->windowName));
    // Each turn runs the engine queue before the UI queue, so a reply is handled in its own turn
    // and what the UI side posts back waits for the next. This comes before the load, so that the
    // reset cannot undo what the input sets.
    qvEditorFuzz::runBothSides(3);

    folder.write("p_editorSpecs.qved", reinterpret_cast<const char*>(data), size);
    // Takes the project's file name, although only "p_editorSpecs.qved" is in the folder. The call
    // is direct, and the turns after it run whatever it queues.
    qvEditor::ProjectLoadInternals::loadEditorSpecs("p.qvs");
    qvEditorFuzz::runBothSides(3);
    qvEditor::EditorLogger::kill();
    return 0;
}
