// libFuzzer entry of the editor-specs reader: the input is written as the editor-specs file of a project and
// applied with two engine views registered, both queues drained; a file that does not parse must change
// nothing. Each run puts the views back on the basic compositor first.
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/project/LoadProjectMessage.h>
#include <qvEditor/startup/EditorEngineObjects.h>
#include <qvEditor/viewport/EngineWindowChangeCompositorMessage.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <testSupport/FuzzScratchFolder.h>
#include <testSupport/nullGraphics/NullLibraryProbe.h>
#include <testSupport/nullGraphics/NullRendererStart.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
    void addFuzzedView(const std::string& name)
    {
        qvWinUi::ComponentManager* components = qvGraphics::MainSystem::getInstanceRef().getUiSystem()->getComponentManager();
        auto* window = static_cast<qvWinUi::Window*>(components->createOrRetrieve((name + "_ENGINE").c_str(), qvWinUi::WINDOW));
        window->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, 32.f, 32.f));
        qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstanceRef().createRenderContext(
            qvGraphics::RenderContextDescriptor(window));
        if (context == nullptr)
            std::abort();
        auto record = std::make_unique<qvEditor::EngineWindowEngineData>();
        record->windowName = name.c_str();
        record->renderWindow = window;
        record->renderContext = context;
        record->viewCompositor = qvGraphics::CompositorManager::getInstance()->createOrRetrieve((name + "_COMPOSITOR").c_str());
        record->viewCompositor->setHidden(true);
        qvEditor::EngineWindowEngineDataTracker::getInstance()->insert(context, std::move(record));
    }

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
        qvWinUi::MainSystem::getInstance()->getComponentManager()->createOrRetrieve("RENDERING_SCRIPT_LABEL", qvWinUi::STATIC);
        qvEditor::createEditorEngineObjects();
        // Names the seeds use.
        qvGraphics::CompositorManager::getInstance()->createOrRetrieve("fixtureCompositor");
        addFuzzedView("ENGINE_WINDOW_0");
        addFuzzedView("ENGINE_WINDOW_1");
    }

    void drainBoth()
    {
        qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        for (int turn = 0; turn < 3; ++turn)
        {
            orchestrator->executeEngineMessages();
            orchestrator->executeUiMessages();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qvTestSupport::FuzzScratchFolder folder("qv-editor-specs-fuzz");
    startOnce();
    folder.clear();
    const std::string working = folder.path();
    qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(
        qvMemory::StringView(working.data(), working.size()));
    for (const auto& entry : qvEditor::EngineWindowEngineDataTracker::getInstance()->getRecords())
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::EngineWindowChangeCompositorMessage(
            entry.second->renderWindow, qvEditor::BASIC_COMPOSITOR_NAME, entry.second->windowName));
    drainBoth();

    folder.write("p_editorSpecs.qved", reinterpret_cast<const char*>(data), size);
    qvEditor::ProjectLoadInternals::loadEditorSpecs("p.qvs");
    drainBoth();
    // The editor log keeps its last lines only, but drop it now and then all the same.
    qvEditor::EditorLogger::kill();
    return 0;
}
