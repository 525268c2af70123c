/*
 * Runs the main window's commands by calling their callbacks directly, then checks window state,
 * theme colours and the journal of toolkit calls. Each test works in a temporary current folder,
 * because leaving the editor writes its configuration file to a relative path. The leave test also
 * starts a real graphics thread on a null renderer. It checks the order that leaving must keep:
 * request the quit, let the thread finish, and only then write the file.
 */
#include "EditorLayoutTestSupport.h"

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/InputTracker.h>
#include <qvEditor/window/ComponentClose.h>
#include <qvEditor/window/ProjectInterfaceCallbacks.h>

#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ThemeManager.h>

#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/nullGraphics/NullLibraryProbe.h>
#include <testSupport/nullGraphics/NullRenderer.h>

#include <testSupport/ProcessTemporaryFolder.h>

#include <atomic>
#include <filesystem>
#include <thread>

using qvEditor::EngineHandler;
using qvEditor::ProjectInterfaceCallbacks;
using qvEditorTests::ModeWindow;
using qvEditorTests::text;
using qvTestSupport::UiJournal;

namespace
{
    class MainWindowCommands : public qvEditorTests::EditorLayoutTest
    {
    protected:
        void SetUp() override
        {
            EditorLayoutTest::SetUp();
            // The cast is unchecked, so the component created under this name has to be a
            // ModeWindow. The tests read its fullscreen and maximized fields.
            main = static_cast<ModeWindow*>(components()->createOrRetrieve("QV_EDITOR_MAIN_WIN", qvWinUi::WINDOW));
            main->load();
            // The configuration file is written in the folder the editor runs in.
            previousFolder = std::filesystem::current_path();
            folder = qvTestSupport::processTemporaryFolder("qvEditorCommands");
            std::filesystem::create_directories(folder);
            std::filesystem::current_path(folder);
        }

        void TearDown() override
        {
            // The process has to step out of the folder before it is deleted, since Windows does
            // not remove a current directory. The error_code overload keeps a failed removal from
            // throwing out of the teardown.
            std::filesystem::current_path(previousFolder);
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            // The engine handler goes first because the graphics thread is started through it, and
            // that thread uses the graphics singletons killed after it.
            EngineHandler::kill();
            qvEditor::InputTracker::kill();
            qvGraphics::RenderContextManager::kill();
            qvGraphics::CompositorManager::kill();
            qvGraphics::MainSystem::kill();
            // The receiver is a member of this fixture, so it has to be unhooked before the
            // fixture is destroyed. Doing it after the kills lets it still take what they log.
            qvGraphics::LogManager::getInstanceRef().setReceiver(nullptr);
            qvResources::ResourceManager::kill();
            EditorLayoutTest::TearDown();
        }

        // The graphics thread renders with a renderer on the null back-end.
        void startRenderer()
        {
            // The capture, the probe and the renderer factory are all put in place before
            // initialize, the step that needs them. MainSystem holds on to the fixture's probe,
            // which is why TearDown kills it while the members still exist.
            qvGraphics::LogManager::getInstanceRef().setReceiver(&graphicsLog);
            qvGraphics::MainSystem& graphics = qvGraphics::MainSystem::getInstanceRef();
            graphics.setLibraryProbe(&probe);
            graphics.setRendererFactory([](qvGraphics::RENDERING_API api) -> qvGraphics::Renderer* {
                return new qvTestSupport::NullRenderer(api, true, nullptr);
            });
            // A fatal assertion returns from the enclosing function without a value, so this
            // helper has to return void.
            ASSERT_TRUE(graphics.initialize(qvGraphics::Configuration()));
        }

        qvTestSupport::NullLibraryProbe probe;
        qvTestSupport::GraphicsLogCapture graphicsLog;
        ModeWindow* main = nullptr;
        std::filesystem::path previousFolder;
        std::filesystem::path folder;
    };

    TEST_F(MainWindowCommands, SwitchingFullScreenTwiceLeavesTheWindowMaximised)
    {
        ProjectInterfaceCallbacks::onSwitchFullscreen();
        EXPECT_TRUE(main->fullscreen);
        ProjectInterfaceCallbacks::onSwitchFullscreen();
        EXPECT_TRUE(main->maximized);
        EXPECT_FALSE(main->fullscreen);
        // Both switches ask for a maximised window and only the second flag changes, true on the
        // way in and false on the way out. The window never passes through its normal size.
        EXPECT_EQ(UiJournal::instance().count("setMaximized QV_EDITOR_MAIN_WIN true true"), 1u);
        EXPECT_EQ(UiJournal::instance().count("setMaximized QV_EDITOR_MAIN_WIN true false"), 1u);
        EXPECT_EQ(UiJournal::instance().count("setMaximized QV_EDITOR_MAIN_WIN false"), 0u);
    }

    TEST_F(MainWindowCommands, EachSchemeWritesItsColoursIntoTheEditorTheme)
    {
        // The five colours of a row are in the order background, highlight, dark accent, light
        // accent, text, each as red, green, blue, alpha. The pointer array in the loop below has
        // to keep that order. The accents are the same in both schemes, so background, highlight
        // and text tell them apart.
        const struct
        {
            void (*command)();
            uint32_t colours[5][4];
        } schemes[] = {
            {&ProjectInterfaceCallbacks::onLightTheme,
             {{248, 246, 245, 255}, {127, 167, 211, 255}, {81, 69, 21, 255}, {163, 139, 43, 255}, {64, 64, 64, 255}}},
            {&ProjectInterfaceCallbacks::onDarkTheme,
             {{12, 12, 12, 255}, {138, 56, 54, 255}, {81, 69, 21, 255}, {163, 139, 43, 255}, {191, 191, 191, 255}}},
        };
        qvWinUi::ThemeManager* themes = system->getThemeManager();
        for (const auto& scheme : schemes)
        {
            scheme.command();
            // Both schemes write into the theme with this one name, the light one too, so the name
            // does not tell which colours it holds. It is looked up again after each command.
            qvWinUi::Theme* theme = themes->get("EDITOR_DARK");
            ASSERT_NE(theme, nullptr);
            EXPECT_EQ(themes->getActiveTheme(), theme);
            const qvWinUi::ThemeColors& c = theme->getColors();
            const qvWinUi::Color* colours[5] = {&c.background, &c.highlight, &c.accentDark, &c.accentLight, &c.text};
            for (int i = 0; i < 5; ++i)
            {
                EXPECT_EQ(colours[i]->getR255(), scheme.colours[i][0]) << i;
                EXPECT_EQ(colours[i]->getG255(), scheme.colours[i][1]) << i;
                EXPECT_EQ(colours[i]->getB255(), scheme.colours[i][2]) << i;
                EXPECT_EQ(colours[i]->getA255(), scheme.colours[i][3]) << i;
            }
        }
    }

    TEST_F(MainWindowCommands, RenderingLogicBringsItsWindowForwardOrTogglesIt)
    {
        // This call comes before the test has created and loaded the window. Nothing is checked
        // after it: the command just has to get through.
        ProjectInterfaceCallbacks::onRenderingLogic();
        qvWinUi::Component* window = components()->createOrRetrieve("EDITOR_RENDERING_PROPERTY_WINDOW", qvWinUi::WINDOW);
        // The window starts hidden, so the next command has to show it and a plain toggle is
        // tested first.
        window->setVisibleOnLoad(false);
        window->load();
        // The foreground field stands for the window in front. The test sets it to put the main
        // window before this one and reads it to see who was brought forward.
        auto* utils = static_cast<qvEditorTests::ForegroundUtils*>(system->getComponentUtils());

        ProjectInterfaceCallbacks::onRenderingLogic();
        EXPECT_TRUE(window->getVisibility());
        // Shown behind another window: brought forward, still shown.
        utils->foreground = main;
        ProjectInterfaceCallbacks::onRenderingLogic();
        EXPECT_TRUE(window->getVisibility());
        EXPECT_EQ(utils->foreground, window);
        // In front: hidden.
        ProjectInterfaceCallbacks::onRenderingLogic();
        EXPECT_FALSE(window->getVisibility());
    }

    TEST_F(MainWindowCommands, ClosingAnotherWindowOnlyHidesIt)
    {
        qvWinUi::Component* other = components()->createOrRetrieve("SOME_WINDOW", qvWinUi::WINDOW);
        other->load();
        other->setVisibility(true);
        // For a window other than the main one the close handler returns true and does the hiding
        // itself. It returns false for the main window, as the leave test checks.
        EXPECT_TRUE(qvEditor::onComponentClose(other));
        EXPECT_FALSE(other->getVisibility());
        EXPECT_FALSE(EngineHandler::getInstance()->isQuitRequested());
        // The relative path is enough because SetUp made the temporary folder current.
        EXPECT_FALSE(std::filesystem::exists("qvEditor_cfg.json"));
        EXPECT_EQ(UiJournal::instance().count("windowing prepareForShutdown"), 0u);
    }

    // Runs under the thread sanitizer with the other "Threads" suites.
    class MainWindowCloseThreads : public MainWindowCommands
    {
    };

    TEST_F(MainWindowCloseThreads, LeaveEndsTheGraphicsThreadBeforeWritingTheFileAndStopsTheLoop)
    {
        startRenderer();
        EngineHandler* handler = EngineHandler::getInstance();
        // The graphics thread's last turn notes whether the file was written while it still ran.
        std::atomic<bool> writtenWhileRunning{false};
        std::atomic<bool> sawQuit{false};
        std::atomic<bool> waiting{false};
        // This callback runs on the graphics thread and keeps its turn open until the quit is
        // requested. Only then does it look for the file, and it sets sawQuit last. It captures
        // the test's locals by reference, so the thread has to end before the test returns.
        handler->setIdleWait([&](std::chrono::milliseconds) {
            waiting = true;
            while (!handler->isQuitRequested())
                std::this_thread::yield();
            writtenWhileRunning = std::filesystem::exists("qvEditor_cfg.json");
            sawQuit = true;
        });
        ASSERT_TRUE(handler->startGraphicsThread());
        main->setVisibility(true);
        // The thread is in its turn's wait when the user leaves.
        while (!waiting)
            std::this_thread::yield();

        // The checks right below rely on onLeave returning only after the graphics thread has
        // ended. If it returned sooner, sawQuit could still be false and the file check might not
        // have been made yet.
        ProjectInterfaceCallbacks::onLeave();
        EXPECT_TRUE(handler->isQuitRequested());
        EXPECT_TRUE(sawQuit);
        EXPECT_FALSE(writtenWhileRunning);
        EXPECT_TRUE(std::filesystem::exists("qvEditor_cfg.json"));
        EXPECT_EQ(UiJournal::instance().count("windowing prepareForShutdown"), 1u);
        // The toolkit keeps the main window.
        EXPECT_TRUE(main->getVisibility());
        EXPECT_FALSE(qvEditor::onComponentClose(main));
    }
}
