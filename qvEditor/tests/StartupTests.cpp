/*
 * Starts the editor on a recording UI back-end and a null renderer, then checks what the start
 * builds, what the close writes and what the shut-down leaves behind. The fixture swaps
 * process-wide factories, moves into an emptied working folder, and afterwards restores both and
 * kills the singletons, so that one test does not see the state of another. Components are found
 * by name; the UI journal, the engine's managers and the configuration file supply the evidence.
 * The close comes before shutdownEditor, because it saves the layout while the tabs still exist. A
 * test that brings the editor down itself sets shutDown, which keeps TearDown from doing it again.
 */
#include "EditorRecordingBackEnd.h"
#include "EditorTestSupport.h"

#include <qvEditor/containers/InterfaceContainer.h>
#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/InputTracker.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/panels/Interface.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/panels/PopupList.h>
#include <qvEditor/picking/InteractionManager.h>
#include <qvEditor/startup/EditorStartup.h>
#include <qvEditor/window/ComponentClose.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/InputSystem.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <testSupport/nullGraphics/NullLibraryProbe.h>
#include <testSupport/nullGraphics/NullRenderer.h>

#include <testSupport/ProcessTemporaryFolder.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using qvEditorTests::EntryContextMenu;
using qvEditorTests::ItemToolBar;
using qvEditorTests::ModeWindow;
using qvEditorTests::text;
using qvTestSupport::UiJournal;

namespace
{
    // The start-up as the program runs it, on the editor's recording back-end and a renderer on the null
    // back-end, in a working folder of its own. The shut-down is part of every test.
    class EditorStartup : public ::testing::Test, protected qvEditorTests::EditorSides
    {
    protected:
        void SetUp() override
        {
            // The journal is one object for the whole process. Entries of an earlier test would be
            // counted too, and the main window test expects exactly one setIcon entry.
            UiJournal::instance().reset();
            // Read before the next line replaces it, because TearDown has to hand this same
            // factory back to whatever runs next in the process.
            previousFactory = qvWinUi::MainSystem::getBackEndFactory();
            qvWinUi::MainSystem::setBackEndFactory(&qvEditorTests::EditorBackEnd::create);
            qvGraphics::MainSystem& graphics = qvGraphics::MainSystem::getInstanceRef();
            // The graphics system gets the address of a fixture member. TearDown kills that system
            // while the fixture, and so the probe, still exists.
            graphics.setLibraryProbe(&probe);
            // The lambda reads rendererStarts when the engine asks for its renderer and not here,
            // which is why a test can still set it to false after SetUp and before the start.
            graphics.setRendererFactory([this](qvGraphics::RENDERING_API api) -> qvGraphics::Renderer* {
                return new qvTestSupport::NullRenderer(api, rendererStarts, nullptr);
            });
            // Saved before the working folder changes; read any later, it would be the temporary
            // folder that TearDown deletes.
            previousFolder = std::filesystem::current_path();
            folder = qvTestSupport::processTemporaryFolder("qvEditorStartup");
            // A qvEditor_cfg.json left by a run that was cut short would turn a first start into a
            // restored one, so the folder is emptied before it is made again. remove_all accepts a
            // folder that does not exist.
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            std::filesystem::current_path(folder);
            // No thread sleeps in a test: an idle turn only yields.
            qvEditor::EngineHandler::getInstance()->setIdleWait([](std::chrono::milliseconds) { std::this_thread::yield(); });
        }

        void TearDown() override
        {
            // Covers a test that stopped at a failed ASSERT before its own closeAndShutDown: the
            // editor has to be down before the singletons below are killed.
            if (!shutDown)
                qvEditor::shutdownEditor();
            // The folder is left before it is removed, because Windows does not delete the working
            // folder of a running process.
            std::filesystem::current_path(previousFolder);
            std::error_code ignored;
            // The overload with an error code does not throw on a file it cannot delete, so the
            // clean-up below still runs.
            std::filesystem::remove_all(folder, ignored);
            // The creators are kept for the whole process, so the kinds from 1 up to the count
            // each get an empty one; kind 0 is left out. Otherwise a later test could find a panel
            // kind that it never registered.
            for (int kind = 1; kind < qvEditor::INTERFACE_CONTAINER_TYPE_COUNT; ++kind)
                qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE(kind), {});
            qvEditor::EditorPopups::setHandlers({}, {});
            qvEditor::InputTracker::kill();
            // The editor's graph keeps the entities of the scene the shut-down destroyed: a later test that
            // builds a graph must not find them.
            qvEditor::GraphElementUiDataTracker::kill();
            qvEditor::GraphManager::kill();
            qvEditor::InteractionManager::kill();
            qvEditor::EditorLogger::kill();
            qvEditor::MessageOrchestrator::kill();
            qvGraphics::RenderContextManager::kill();
            qvGraphics::CompositorManager::kill();
            qvGraphics::MainSystem::kill();
            qvResources::ResourceManager::kill();
            qvWinUi::LogManager::kill();
            // This also undoes a factory that the test set itself, such as the one that returns
            // null, since the value saved by SetUp is older than both.
            qvWinUi::MainSystem::setBackEndFactory(previousFactory);
        }

        // Has to be called before initEditor, which takes the file from the working folder that
        // SetUp moved into.
        void writeConfig(const std::string& content)
        {
            // The stream is a temporary that is destroyed at the end of the statement, so the text
            // is flushed and the file closed before the editor opens it.
            std::ofstream(folder / "qvEditor_cfg.json") << content;
        }

        // The cast is unchecked and relies on the component of this name being a TabWindow. Call
        // it only between the start and the shut-down, while that window exists.
        qvWinUi::TabWindow* tabs() const { return static_cast<qvWinUi::TabWindow*>(component("QV_EDITOR_TABS")); }

        // The "+" entry is a tab like the others and so is part of the result: a first start gives
        // {"Scene", "+"}.
        std::vector<std::string> tabLabels() const
        {
            std::vector<std::string> labels;
            for (uint32_t i = 0; i < tabs()->getTabCount(); ++i)
                labels.push_back(text(tabs()->getTabByIndex(i)->getLabel()));
            return labels;
        }

        // Ends as the user does: the main window's close, then the program's shut-down.
        void closeAndShutDown()
        {
            qvWinUi::Component* main = component("QV_EDITOR_MAIN_WIN");
            // The callback must return false for the main window: the close only saves and stops
            // things, and the window itself is destroyed later by shutdownEditor.
            EXPECT_FALSE(qvWinUi::MainSystem::getInstance()->getInputSystem()->getCloseCallback()(main));
            qvEditor::shutdownEditor();
            // Makes TearDown skip its own shut-down. A test that goes on to another start has to
            // set it back to false.
            shutDown = true;
        }

        qvTestSupport::NullLibraryProbe probe;
        // Handed to a NullRenderer as it is made; false is how a test gets a renderer that fails
        // to start.
        bool rendererStarts = true;
        // True once the test has brought the editor down, by closeAndShutDown, by shutdownEditor
        // or through runEditor.
        bool shutDown = false;
        qvWinUi::MainSystem::BackEndFactory previousFactory = nullptr;
        std::filesystem::path previousFolder;
        std::filesystem::path folder;
    };

    TEST_F(EditorStartup, BuildsTheMainWindowItsToolBarAndTheTabWindow)
    {
        ASSERT_EQ(qvEditor::initEditor(), qvEditor::STARTUP_DONE);

        // static_cast keeps a null pointer null, so the assertion after it still catches a missing
        // window. It does not check the type, unlike the dynamic_cast used below for the context
        // menu and the tool bar.
        auto* main = static_cast<ModeWindow*>(component("QV_EDITOR_MAIN_WIN"));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(text(main->getLabel()), "Quenvar Editor");
        EXPECT_EQ(UiJournal::instance().count("setIcon QV_EDITOR_MAIN_WIN"), 1u);
        // No configuration file: maximised.
        EXPECT_TRUE(main->maximized);
        auto* grid = static_cast<qvWinUi::GridLayout*>(main->getLayout());
        ASSERT_NE(grid, nullptr);
        // Cells are addressed as column, then row. With one column and three rows, (0, 0) is the
        // tool bar, (0, 1) the tabs and (0, 2) the status line.
        EXPECT_EQ(grid->getGridWidth(), 1u);
        EXPECT_EQ(grid->getGridHeight(), 3u);
        EXPECT_EQ(grid->getFixedSizeRow(0), 27.f);
        EXPECT_EQ(grid->getComponentAt(0, 1), component("QV_EDITOR_TABS"));
        EXPECT_EQ(grid->getComponentAt(0, 0), component("QV_EDITOR_TOOL_BAR"));
        // The status line along the bottom, one text line high.
        EXPECT_EQ(grid->getComponentAt(0, 2), component("QV_EDITOR_STATUS_LINE"));
        EXPECT_EQ(grid->getFixedSizeRow(2), 20.f);

        auto* context = dynamic_cast<EntryContextMenu*>(component("TAB_MANIPULATION_CONTEXT"));
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->labels(), std::vector<std::string>{"Add View Container"});

        auto* bar = dynamic_cast<ItemToolBar*>(component("QV_EDITOR_TOOL_BAR"));
        ASSERT_NE(bar, nullptr);
        // The entries are compared as whole lists, so an added, missing or moved entry fails the
        // test, and so does a "-" that changes its place.
        const struct
        {
            const char* item;
            std::vector<std::string> entries;
        } menus[] = {
            {"File", {"New", "-", "Load", "Save", "-", "Leave"}},
            {"View", {"Switch Fullscreen State", "-", "Switch To Dark Theme", "Switch To Light Theme"}},
            {"Scene", {"RenderingLogic"}},
        };
        // An ASSERT and not an EXPECT, because the loop below dereferences items 0 to 2.
        ASSERT_EQ(bar->getItemCount(), 3u);
        for (uint32_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(menus[i].item);
            EXPECT_EQ(text(bar->item(i)->getLabel()), menus[i].item);
            EXPECT_EQ(bar->item(i)->menu().labels(), menus[i].entries);
            EXPECT_EQ(bar->item(i)->menu().getWidth(), 200.f);
        }
        // The Scene menu shows the rendering window, which starts hidden.
        qvWinUi::Component* rendering = component("EDITOR_RENDERING_PROPERTY_WINDOW");
        ASSERT_NE(rendering, nullptr);
        EXPECT_FALSE(rendering->getVisibility());
        // Choosing the entry acts at once, with no turn of the UI loop in between, so the
        // visibility can be read on the next line.
        EXPECT_TRUE(bar->item(2)->menu().choose("RenderingLogic"));
        EXPECT_TRUE(rendering->getVisibility());
        closeAndShutDown();
    }

    TEST_F(EditorStartup, TheMeshesViewOpensTheMeshPanel)
    {
        ASSERT_EQ(qvEditor::initEditor(), qvEditor::STARTUP_DONE);
        // Nothing in the test registers this kind, so the creator found here comes from
        // initEditor.
        ASSERT_TRUE(qvEditor::InterfaceCreators::hasCreator(qvEditor::INTERFACE_CONTAINER_TYPE_MESH));
        std::unique_ptr<qvEditor::Interface> panel(qvEditor::InterfaceCreators::create(qvEditor::INTERFACE_CONTAINER_TYPE_MESH));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(text(panel->getTitle()), "Meshes");
        EXPECT_NE(component("EDITOR_VALIDATION_MESH_CREATION"), nullptr);
        // Destroyed by hand, because the unique_ptr would otherwise do it at the end of the test,
        // after the shut-down has taken the UI system away from under the panel.
        panel.reset();
        closeAndShutDown();
    }

    TEST_F(EditorStartup, MakesTheChoosersInOrderWithTheirTitlesAndEngineEntries)
    {
        ASSERT_EQ(qvEditor::initEditor(), qvEditor::STARTUP_DONE);
        // An empty list is a check as well: the chooser must exist and hold nothing. The depth
        // stencil states stay empty although the start creates EDITOR_COMMAND_AXIS_DEPTH_STATE,
        // whereas the editor's own compositor is listed, hidden as it is.
        const struct
        {
            const char* name;
            const char* title;
            std::vector<std::string> entries;
        } choosers[] = {
            {"BLEND_POP_UP_LIST", "Blend States", {}},
            {"CAMERA_POP_UP_LIST", "Cameras", {"0. ENGINE_CONTEXT_CAM"}},
            {"COMPOSITOR_POP_UP_LIST", "Compositors", {"EDITOR_BASIC_COMPOSITOR"}},
            {"DEPTH_POP_UP_LIST", "Depth Stencil States", {}},
            {"MATERIAL_POP_UP_LIST", "Materials", {}},
            {"MESH_POP_UP_LIST", "Meshes", {}},
            {"RASTER_POP_UP_LIST", "Raster States", {}},
            {"RENDER_QUEUE_POP_UP_LIST", "Render Queues", {"QUENVAR_DEFAULT_RENDER_QUEUE"}},
            {"SAMPLER_POP_UP_LIST", "Samplers", {"QUENVAR_DEFAULT_SAMPLER"}},
            {"SCRIPT_POP_UP_LIST", "Scripts", {"-"}},
            {"SHADER_PROGRAM_POP_UP_LIST", "Shader Programs", {}},
            {"SHADER_POP_UP_LIST", "Shaders",
             {"QUENVAR_POSITION_SHADER", "QUENVAR_NORMAL_SHADER", "QUENVAR_UV_SHADER", "QUENVAR_UV_NORMAL_SHADER"}},
            {"TEXTURE_POP_UP_LIST", "Textures", {"QUENVAR_DEFAULT_TEXTURE"}},
            {"TEXTURE_BUFFER_POP_UP_LIST", "Textures / Compute buffers", {}},
            {"RENDER_TARGET_POP_UP_LIST", "Color targets", {"QUENVAR_BACK_BUFFER"}},
            {"DEPTH_TARGET_POP_UP_LIST", "Depth targets", {"QUENVAR_DEPTH_BUFFER"}},
            {"VIEWPORT_POP_UP_LIST", "Viewports", {}},
            {"RQ_POP_UP_LIST", "Special RQs", {}},
            {"UAV_POP_UP_LIST", "UAVs", {}},
        };
        for (const auto& chooser : choosers)
        {
            SCOPED_TRACE(chooser.name);
            qvWinUi::Component* window = component(chooser.name);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(text(window->getLabel()), chooser.title);
            // The list box keeps its entries sorted.
            std::vector<std::string> expected = chooser.entries;
            // Lets the table keep a readable order. The four shaders become NORMAL, POSITION,
            // UV_NORMAL, UV: after the common "QUENVAR_UV_" the N of NORMAL sorts before the S of
            // SHADER.
            std::sort(expected.begin(), expected.end());
            // The list box is a component of its own, named after its window: "MESH_POP_UP_LIST"
            // gives "MESH_POP_UP_LISTLISTBOX".
            EXPECT_EQ(labels(component(std::string(chooser.name) + "LISTBOX")), expected);
        }
        closeAndShutDown();
    }

    TEST_F(EditorStartup, CreatesTheEditorsHiddenEngineObjectsAndPlacesTheCamera)
    {
        ASSERT_EQ(qvEditor::initEditor(), qvEditor::STARTUP_DONE);
        qvGraphics::Compositor* compositor = qvGraphics::CompositorManager::getInstance()->get("EDITOR_BASIC_COMPOSITOR");
        ASSERT_NE(compositor, nullptr);
        EXPECT_TRUE(compositor->getHidden());
        // Checked from the outside in: one node, one set of target operations, two passes. The
        // counts are asserted before the indices they guard are used.
        ASSERT_EQ(compositor->getNodeCount(), 1u);
        ASSERT_EQ(compositor->getNode(0)->getOperationsCount(), 1u);
        qvGraphics::TargetOperations* operations = compositor->getNode(0)->getOperations(0);
        EXPECT_EQ(operations->getColorTargetCount(), 1u);
        EXPECT_NE(operations->getColorTarget(0), nullptr);
        EXPECT_NE(operations->getDepthTarget(), nullptr);
        ASSERT_EQ(operations->getPassCount(), 2u);
        // The clear has to be the first pass, or it would wipe what the scene pass has drawn. The
        // type is asserted because the cast on the next line does not check it.
        ASSERT_EQ(operations->getPass(0)->getType(), qvGraphics::PASS_CLEAR_TARGETS);
        auto* clear = static_cast<qvGraphics::ClearTargetsPass*>(operations->getPass(0));
        EXPECT_TRUE(clear->getShouldClearColor());
        EXPECT_TRUE(clear->getShouldClearDepth());
        const qvMaths::Vector colour = clear->getClearColor();
        EXPECT_FLOAT_EQ(colour.x, 0.0011f);
        EXPECT_FLOAT_EQ(colour.y, 0.009f);
        EXPECT_FLOAT_EQ(colour.z, 0.035f);
        EXPECT_FLOAT_EQ(colour.w, 1.f);
        EXPECT_EQ(operations->getPass(1)->getType(), qvGraphics::PASS_RENDER_SCENE);

        qvGraphics::DepthStencilState* state =
            qvGraphics::DepthStencilStateManager::getInstance()->get("EDITOR_COMMAND_AXIS_DEPTH_STATE");
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->getHidden());
        // With the depth test off, what is drawn in this state is not hidden by geometry in front
        // of it.
        EXPECT_FALSE(state->getDepthEnabled());
        EXPECT_FALSE(state->getStencilEnabled());

        // The camera active during the start-up, the default one: once the graphics thread runs, the active
        // camera is that of the context each frame draws, a view's own.
        qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstance()->getDefaultCam();
        ASSERT_NE(camera, nullptr);
        const qvMaths::Vector position = camera->getPositionAbsolute();
        // EXPECT_NEAR and not EXPECT_FLOAT_EQ: around an expected 0, a tolerance counted in last
        // places shrinks to almost nothing, and a tiny rounding error would fail the test.
        EXPECT_NEAR(position.x, 0.f, 1e-5f);
        EXPECT_NEAR(position.y, 1.f, 1e-5f);
        EXPECT_NEAR(position.z, -5.f, 1e-5f);
        // The middle of the screen looks at the origin.
        const qvMaths::Vector forward = camera->getDirectionAtScreenCoordWorld(0.5f, 0.5f);
        // From (0, 1, -5) to the origin the direction is (0, -1, 5), whose length is sqrt(1 + 25),
        // about 5.099. Normalised, it is about (0, -0.196, 0.981).
        const float length = std::sqrt(26.f);
        EXPECT_NEAR(forward.x, 0.f, 1e-4f);
        EXPECT_NEAR(forward.y, -1.f / length, 1e-4f);
        EXPECT_NEAR(forward.z, 5.f / length, 1e-4f);
        closeAndShutDown();
    }

    TEST_F(EditorStartup, TheRenderingWindowAndTheSceneFileDialog)
    {
        ASSERT_EQ(qvEditor::initEditor(), qvEditor::STARTUP_DONE);
        qvWinUi::Component* window = component("EDITOR_RENDERING_PROPERTY_WINDOW");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(text(window->getLabel()), "Rendering Logic");
        EXPECT_EQ(window->getAreaInParent().width, 400.f);
        EXPECT_EQ(window->getAreaInParent().height, 130.f);
        auto* grid = static_cast<qvWinUi::GridLayout*>(window->getLayout());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->getComponentAt(0, 0), component("RENDERING_SCRIPT_GROUP"));
        EXPECT_EQ(text(component("RENDERING_SCRIPT_GROUP")->getLabel()), "Active Script");
        // The same "-" that the script chooser holds as its single entry after the start.
        EXPECT_EQ(text(component("RENDERING_SCRIPT_LABEL")->getLabel()), "-");
        qvWinUi::Component* change = component("RENDERING_SCRIPT_CHANGE");
        EXPECT_EQ(text(change->getLabel()), "...");

        // "..." opens the script chooser, whose "Ok" then picks the rendering script.
        qvWinUi::Component* chooserWindow = component("SCRIPT_POP_UP_LIST");
        // The window's data pointer leads to its manipulator. The cast cannot check this, so the
        // name has to be that of a chooser window.
        auto* chooser = static_cast<qvEditor::PopupListManipulator*>(chooserWindow->getData());
        // The callback is emptied and the window hidden first, so that a callback and a visible
        // window found after the click can only come from the click.
        chooser->onChoice = {};
        chooserWindow->setVisibility(false);
        qvWinUi::ClickEventData press;
        press.pressed = true;
        change->getClickCallback()(change, press);
        EXPECT_TRUE(chooserWindow->getVisibility());
        EXPECT_TRUE(bool(chooser->onChoice));

        auto* explorer = static_cast<qvWinUi::FileExplorer*>(component("EDITOR_SAVE_SCENE_EXPLO"));
        ASSERT_NE(explorer, nullptr);
        ASSERT_EQ(explorer->getFilterCount(), 1u);
        EXPECT_EQ(text(explorer->getFilter(0).label), "Scene Files");
        EXPECT_TRUE(explorer->getFollowSelfDir());
        EXPECT_FALSE(explorer->getCurrentDir().empty());
        closeAndShutDown();
    }

    TEST_F(EditorStartup, AFirstStartOpensOnTheSceneTabAndThePlusTab)
    {
        ASSERT_EQ(qvEditor::initEditor(), qvEditor::STARTUP_DONE);
        EXPECT_EQ(tabLabels(), (std::vector<std::string>{"Scene", "+"}));
        qvWinUi::Window* scene = tabs()->getTabByIndex(0)->getAssociatedWin();
        auto* grid = static_cast<qvWinUi::GridLayout*>(scene->getLayout());
        // Two columns and one row: the scene graph's container on the left, with a fixed width of
        // 300, and the engine view on the right.
        EXPECT_EQ(grid->getGridWidth(), 2u);
        EXPECT_EQ(grid->getGridHeight(), 1u);
        EXPECT_EQ(grid->getFixedSizeCol(0), 300.f);
        qvWinUi::Component* left = grid->getComponentAt(0, 0);
        qvWinUi::Component* right = grid->getComponentAt(1, 0);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        // One container stretched over both columns would pass the two null checks above, so the
        // cells are compared with each other too.
        EXPECT_NE(left, right);
        EXPECT_NE(qvEditor::InterfaceContainerManipulator::of(left), nullptr);
        EXPECT_NE(qvEditor::InterfaceContainerManipulator::of(right), nullptr);
        EXPECT_TRUE(right->getVisibility());
        // Both panel kinds are registered: nothing is reported unknown, the left one is the scene graph.
        size_t unknown = 0;
        // A matching line adds 1 and any other adds 0. The comparison is exact, so this text has
        // to be kept equal to the message the editor logs.
        for (const std::string& line : qvEditorTests::history())
            unknown += line == "[Editor] Trying to create an interface from an unknown container type. Aborting.";
        EXPECT_EQ(unknown, 0u);
        qvEditor::Interface* graph = qvEditor::InterfaceContainerManipulator::of(left)->getPanel();
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(qvEditorTests::text(graph->getTitle()), "Graph Interaction");
        qvEditor::Interface* view = qvEditor::InterfaceContainerManipulator::of(right)->getPanel();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(qvEditorTests::text(view->getTitle()), "Engine");
        closeAndShutDown();
    }

    TEST_F(EditorStartup, RestoredTabsReplaceTheSceneTabAndPlusStaysLast)
    {
        // The first file lists two tabs, and the result is those two with "+" after them and no
        // "Scene". The second has settings but no layout, which gives the tabs of a first start.
        const struct
        {
            const char* file;
            std::vector<std::string> tabs;
        } cases[] = {
            {R"({"layout": [{"label": "Logs", "grid": {"w": 1, "h": 1},
                "containers": [{"type": "LOG_COMMAND_LINE", "x": 0, "y": 0, "w": 1, "h": 1}]},
               {"label": "Other", "grid": {"w": 1, "h": 1}, "containers": []}]})",
             {"Logs", "Other", "+"}},
            {R"({"resourceFolder": "projects"})", {"Scene", "+"}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.file);
            writeConfig(c.file);
            ASSERT_EQ(qvEditor::initEditor(), qvEditor::STARTUP_DONE);
            EXPECT_EQ(tabLabels(), c.tabs);
            closeAndShutDown();
            // The next case starts a fresh process-wide state.
            TearDown();
            // SetUp saves the factory and the working folder anew. This is right only because the
            // TearDown just before it has put the earlier ones back.
            SetUp();
            // Reset only now: during the TearDown above it still had to be true, or shutdownEditor
            // would have run a second time. After the last case the fixture stands set up again
            // for the TearDown that the framework calls.
            shutDown = false;
        }
    }

    TEST_F(EditorStartup, TheLoopTurnRunsThePostedUiMessagesAndGoesOn)
    {
        ASSERT_EQ(qvEditor::initEditor(), qvEditor::STARTUP_DONE);
        std::vector<std::string> journal;
        // The orchestrator takes over the message, as the "delete" entries below show. The
        // messages write into the test's journal, which therefore has to outlive them.
        qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditorTests::JournalMessage(journal, "first"));
        qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditorTests::JournalMessage(journal, "second"));
        EXPECT_TRUE(qvWinUi::MainSystem::getInstance()->getRunCallback()());
        // A message is run and deleted before the next one starts, in the order of posting.
        EXPECT_EQ(journal, (std::vector<std::string>{"ui first", "delete first", "ui second", "delete second"}));
        // A second turn, called directly and with both messages already gone, must also return
        // true, which keeps the loop going.
        EXPECT_TRUE(qvEditor::onUiLoopTurn());
        closeAndShutDown();
    }

    TEST_F(EditorStartup, TheCloseEndsTheGraphicsThreadWritesTheFileAndTheShutDownReleasesEverything)
    {
        ASSERT_EQ(qvEditor::initEditor(), qvEditor::STARTUP_DONE);
        // The engine and the log receiver are checked while the editor runs, so that the opposite
        // results after the shut-down are a change and not the state all along.
        ASSERT_TRUE(qvGraphics::MainSystem::getInstanceRef().isInitialized());
        EXPECT_NE(qvGraphics::LogManager::getInstanceRef().getReceiver(), nullptr);
        qvWinUi::Component* main = component("QV_EDITOR_MAIN_WIN");
        EXPECT_FALSE(qvWinUi::MainSystem::getInstance()->getInputSystem()->getCloseCallback()(main));
        // The thread has ended when the close returns: a second start of it is allowed no more.
        EXPECT_TRUE(qvEditor::EngineHandler::getInstance()->isQuitRequested());
        // Looked for before shutdownEditor, so that it can only be the close that wrote the file.
        EXPECT_TRUE(std::filesystem::exists(folder / "qvEditor_cfg.json"));

        qvEditor::shutdownEditor();
        shutDown = true;
        // Asks without wanting an instance made: the check would prove nothing if the question
        // itself created the handler.
        EXPECT_EQ(qvEditor::EngineHandler::getInstanceIfExisting(), nullptr);
        EXPECT_FALSE(qvGraphics::MainSystem::getInstanceRef().isInitialized());
        // The log managers outlive the editor, so the shut-down has to take the editor's receiver
        // out of them.
        EXPECT_EQ(qvGraphics::LogManager::getInstanceRef().getReceiver(), nullptr);
        EXPECT_EQ(qvCalverin::LogManager::getInstanceRef().getReceiver(), nullptr);
        EXPECT_EQ(qvWinUi::MainSystem::getInstanceIfExisting(), nullptr);
    }

    // The UI back-end asks the main window's close again when the shut-down destroys the window, after the
    // tabs and containers have gone: that late ask must leave the file of the close as it was.
    TEST_F(EditorStartup, ALaterCloseRequestOfTheMainWindowKeepsTheFileTheCloseWrote)
    {
        ASSERT_EQ(qvEditor::initEditor(), qvEditor::STARTUP_DONE);
        auto* main = static_cast<qvTestSupport::RecordedWindow*>(component("QV_EDITOR_MAIN_WIN"));
        // Reads the whole file afresh on each call. The stream closes when the lambda returns, so
        // the file is not held open while the editor may write it.
        const auto read = [this] {
            std::ifstream in(folder / "qvEditor_cfg.json");
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        EXPECT_FALSE(main->closeRequest());
        const std::string written = read();
        // The saved text must hold the Scene tab with containers in it. An empty containers list
        // would be the mark of a save made after the containers had gone.
        EXPECT_NE(written.find("\"label\": \"Scene\""), std::string::npos) << written;
        EXPECT_EQ(written.find("\"containers\": []"), std::string::npos) << written;

        // Makes the tabs differ from the saved file: if the second request wrote again, "Renamed
        // afterwards" would stand in place of "Scene" and the comparison would fail.
        tabs()->getTabByIndex(0)->setLabel("Renamed afterwards", true);
        EXPECT_FALSE(main->closeRequest());
        EXPECT_EQ(read(), written);
        qvEditor::shutdownEditor();
        shutDown = true;
    }

    TEST_F(EditorStartup, ARendererThatFailsEndsTheEditorWithOne)
    {
        rendererStarts = false;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(qvEditor::runEditor(qvCalverin::Configuration()), 1);
        // Ends the capture as well as returning the text, so it is called once and the result is
        // kept.
        const std::string errors = ::testing::internal::GetCapturedStderr();
        // runEditor has already brought the editor down after the failure, as the two null
        // instances below confirm, so TearDown must not do it again.
        shutDown = true;
        EXPECT_NE(errors.find("[Editor] The engine could not start its renderer. The editor ends."), std::string::npos)
            << errors;
        EXPECT_EQ(qvEditor::EngineHandler::getInstanceIfExisting(), nullptr);
        EXPECT_EQ(qvWinUi::MainSystem::getInstanceIfExisting(), nullptr);
    }

    TEST_F(EditorStartup, AUiThatDoesNotStartEndsTheEditorWithOneAndStartsNoEngine)
    {
        // Replaces the recording factory installed by SetUp. The null back-end is what keeps the
        // UI from starting.
        qvWinUi::MainSystem::setBackEndFactory([](qvWinUi::MainSystem*) -> qvWinUi::WindowingSystem* { return nullptr; });
        EXPECT_EQ(qvEditor::runEditor(qvCalverin::Configuration()), 1);
        shutDown = true;
        EXPECT_FALSE(qvGraphics::MainSystem::getInstanceRef().isInitialized());
        EXPECT_EQ(qvWinUi::MainSystem::getInstanceIfExisting(), nullptr);
    }
}
