/*
 * Runs the editor from start to end. The start-up brings up the UI system, then the loggers, the
 * engine, the panel kinds, the main window and the editor's own engine objects, applies the saved
 * configuration and last starts the graphics thread. A given project is loaded next, and the UI
 * loop runs until it returns. During the loop, messages posted for the UI wake it up and are
 * executed in its turn callback. The shut-down takes things apart in an order that keeps the
 * engine and the loggers alive while panels are being deleted.
 */
#include <qvEditor/startup/EditorStartup.h>

#include <qvEditor/compositors/CompositorInterface.h>
#include <qvEditor/containers/InterfaceContainer.h>
#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/graphPanels/GraphInterface.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/log/LogInterface.h>
#include <qvEditor/picking/AxisControl.h>
#include <qvEditor/picking/PickingResources.h>
#include <qvEditor/project/UnsavedChanges.h>
#include <qvEditor/states/BlendStateInterface.h>
#include <qvEditor/shaderPrograms/ShaderProgramInterface.h>
#include <qvEditor/buffers/BufferInterface.h>
#include <qvEditor/cameras/CameraInterface.h>
#include <qvEditor/renderQueues/RenderQueueInterface.h>
#include <qvEditor/states/DepthStencilStateInterface.h>
#include <qvEditor/states/RasterStateInterface.h>
#include <qvEditor/states/SamplerInterface.h>
#include <qvEditor/shaders/ShaderInterface.h>
#include <qvEditor/shaders/ShaderScriptReporters.h>
#include <qvEditor/textures/TextureInterface.h>
#include <qvEditor/materials/MaterialInterface.h>
#include <qvEditor/meshes/MeshInterface.h>
#include <qvEditor/textures/TextureScriptReporters.h>
#include <qvEditor/scripts/EditorScriptFunctions.h>
#include <qvEditor/scripts/ScriptInterface.h>
#include <qvEditor/startup/EditorEngineObjects.h>
#include <qvEditor/startup/MainWindowBuild.h>
#include <qvEditor/startup/RenderingPropertyWindow.h>
#include <qvEditor/startup/StartupPopupLists.h>
#include <qvEditor/viewport/EngineWindowInterface.h>
#include <qvEditor/viewport/SwitchInputControllerMessage.h>
#include <qvEditor/window/ComponentClose.h>
#include <qvEditor/window/EditorConfig.h>
#include <qvEditor/window/EditorWindowNames.h>
#include <qvEditor/window/ProjectInterfaceCallbacks.h>

#include <QuenvarCalverin/Engine.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/InputSystem.h>
#include <QuenvarWinUi/MainSystem.h>

#include <cstdio>
#include <vector>

namespace qvEditor
{
    namespace
    {
        // Also on the error stream: the failure ends the editor, and its log view with it.
        void reportFailure(const char* text)
        {
            EditorLogger::getInstance()->log(text, "Editor");
            std::fprintf(stderr, "[Editor] %s\n", text);
            std::fflush(stderr);
        }

        // The containers of every tab with their panels, while the engine and the logger the panels talk to
        // still exist: the UI system would delete only their windows.
        void destroyContainers()
        {
            // The shut-down also follows a start that failed early, so the UI system, its
            // component manager and the tab window may each be missing. This asks for the system
            // without making one.
            qvWinUi::MainSystem* system = qvWinUi::MainSystem::getInstanceIfExisting();
            if (system == nullptr || system->getComponentManager() == nullptr)
                return;
            qvWinUi::Component* component = system->getComponentManager()->get(TAB_WINDOW_NAME);
            // The lookup goes by name and gives a plain component; the type check is what makes
            // the cast below valid.
            if (component == nullptr || component->getComponentType() != qvWinUi::TAB_WIN)
                return;
            auto* tabs = static_cast<qvWinUi::TabWindow*>(component);
            // Gathered first and deleted after the walk: the walk goes by child index, and
            // deleting a container in the middle of it could shift the children still to be
            // visited.
            std::vector<InterfaceContainerManipulator*> containers;
            // A tab without a window is passed over, a null child ends the inner loop, and
            // children that are not containers are skipped.
            for (uint32_t t = 0; t < tabs->getTabCount(); ++t)
                if (qvWinUi::Window* window = tabs->getTabByIndex(t)->getAssociatedWin())
                    for (unsigned int i = 0; qvWinUi::Component* child = window->getChild(i); ++i)
                        if (InterfaceContainerManipulator* container = InterfaceContainerManipulator::of(child))
                            containers.push_back(container);
            for (InterfaceContainerManipulator* container : containers)
                delete container;
        }
    }

    // The order of the steps matters, as later ones use what earlier ones made. A failure returns
    // at once and leaves the clean-up to shutdownEditor, which therefore has to cope with a
    // half-finished start.
    STARTUP_RESULT initEditor(const qvCalverin::Configuration& configuration)
    {
        qvWinUi::MainSystem* ui = qvWinUi::MainSystem::getInstance();
        if (!ui->initialize())
            return STARTUP_UI_FAILED;
        // Posts from the graphics thread wake the UI loop up.
        MessageOrchestrator::getInstance()->setUiWakeUp([ui] { ui->notifyEvent(); });

        // Attached before the engine starts, so that what is logged while the renderer comes up
        // can reach the editor's log.
        EditorLogger::getInstance()->attachLoggers();
        if (!qvCalverin::Engine::initialize(configuration))
        {
            reportFailure("The engine could not start its renderer. The editor ends.");
            return STARTUP_ENGINE_FAILED;
        }

        // The panel kinds the editor core has, before the configuration restores containers of them.
        ShaderProgramInterface::registerCreator();
        LogInterface::registerCreator();
        ScriptInterface::registerCreator();
        BlendStateInterface::registerCreator();
        BufferInterface::registerCreator();
        CameraInterface::registerCreator();
        RenderQueueInterface::registerCreator();
        DepthStencilStateInterface::registerCreator();
        RasterStateInterface::registerCreator();
        SamplerInterface::registerCreator();
        TextureInterface::registerCreator();
        MaterialInterface::registerCreator();
        MeshInterface::registerCreator();
        EngineWindowInterface::registerCreator();
        ShaderInterface::registerCreator();
        CompositorInterface::registerCreator();
        GraphInterface::registerCreator();

        // Needs the UI system but no tabs yet: the window comes up with an empty tab bar, which
        // the configuration or the default scene tab fills further down.
        qvWinUi::TabWindow* tabs = createMainWindow();
        // Called by the UI loop on its turns; this is where messages from the graphics thread get
        // executed.
        ui->setRunCallback(&onUiLoopTurn);
        ui->getInputSystem()->setCloseCallback(&onComponentClose);

        // Checked before the editor's engine objects are made, so a renderer without a camera ends
        // the start here.
        if (!placeEditorCamera())
        {
            reportFailure("The renderer has no active render camera. The editor ends.");
            return STARTUP_ENGINE_FAILED;
        }
        createEditorEngineObjects();
        // Before anything else is registered, so that the gizmo's handles get ids 1, 2 and 3.
        createPickingResources();
        createAxisControl();
        createResourcePopupLists();

        // What the installation logs is the engine's business, not the user's.
        EditorLogger* logger = EditorLogger::getInstance();
        // Off for just these three installations. It has to be on again before the configuration
        // is loaded, or messages from that step would be lost.
        logger->setEnabled(false);
        installEditorScriptFunctions();
        installTextureScriptReporters();
        installShaderScriptReporters();
        logger->setEnabled(true);

        // The panel kinds and the main window have to exist by now, since the file can bring back
        // tabs with containers in them. The default scene tab is added when it brought none.
        EditorConfig::load(CONFIG_FILE_NAME);
        if (tabs->getTabCount() == 0)
            createSceneTab(tabs);

        createRenderingPropertyWindow();
        fillTargetPopupLists();
        createSceneFileExplorer();
        // Added after the tab count was tested above: this label is a tab as well, so adding it
        // earlier would make the count 1 and the default scene tab would not be created.
        tabs->addTab(NEW_TAB_LABEL);

        // Its first request makes it on this thread, before the graphics thread exists.
        EngineHandler::getInstance()->startGraphicsThread();
        // What start-up made is the editor's own, not the user's work.
        UnsavedChanges::markSettled();
        // Posted instead of called, because the graphics thread has been started by now.
        MessageOrchestrator::getInstance()->postToEngine(new SettleChangesMessage());
        return STARTUP_DONE;
    }

    void shutdownEditor()
    {
        // After a failed start the handler may not have been requested yet; this makes sure there
        // is one for kill() to end.
        EngineHandler::getInstance();
        EngineHandler::kill();
        destroyDeviceHandlers();
        // Comes after the graphics thread has ended, so that it no longer runs while panels go
        // away, and before the engine shuts down, because the panels still talk to it.
        destroyContainers();
        qvCalverin::Engine::shutdown();
        EditorLogger::getInstance()->detachLoggers();
        // Last, since destroyContainers finds the tabs through the UI system.
        qvWinUi::MainSystem::kill();
    }

    qvMemory::String projectArgumentPath(const std::string& project)
    {
        qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
        const qvMemory::StringView given(project.data(), project.size());
        // A leading slash or backslash, or a colon as second character, counts as absolute:
        // "C:\scenes\a.qvs" and "/scenes/a.qvs" do, "scenes\a.qvs" does not. The length tests keep
        // the indexing in range for empty and one-character paths.
        const bool absolute = (!project.empty() && (project[0] == '/' || project[0] == '\\')) ||
                              (project.size() > 1 && project[1] == ':');
        return absolute ? resources->getFromWorkingDirFromAbsolute(given) : resources->getFromWorkingDirFromRelative(given);
    }

    // The project is loaded before run(), which holds this thread until the loop ends. With a
    // failed start both are skipped, but the shut-down still happens and the exit code becomes 1.
    int runEditor(const qvCalverin::Configuration& configuration, const std::string& project)
    {
        const STARTUP_RESULT started = initEditor(configuration);
        if (started == STARTUP_DONE && !project.empty())
            ProjectInterfaceCallbacks::loadProject(projectArgumentPath(project));
        if (started == STARTUP_DONE)
            qvWinUi::MainSystem::getInstance()->run();
        shutdownEditor();
        return started == STARTUP_DONE ? 0 : 1;
    }

    bool onUiLoopTurn()
    {
        MessageOrchestrator::getInstance()->executeUiMessages();
        return true;
    }
}
