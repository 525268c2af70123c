// The command line and the script panel in real Win32 windows: a command typed into the log view with real
// key messages runs on the editor's graphics thread (over the renderer's null back-end) and its output comes
// back to the log view through the UI queue.

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/log/LogInterface.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/scripts/ScriptInterface.h>
#include <qvEditor/scripts/ScriptMessages.h>

#include <QuenvarCalverin/ScriptsEngine.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiEditBox.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>
#include <QuenvarWinUi/winApi/WinApiListBox.h>
#include <QuenvarWinUi/winApi/WinApiLogWin.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>
#include <QuenvarWinUi/winApi/tests/WinApiTestFixture.h>
#include <qvEditor/tests/windows/LogLines.h>
#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
    using qvWinApiTests::pumpPending;
    using qvWinApiTests::pumpUntil;

    using qvEditorWindowsTests::lineOf;

    // Drives two real panels from the test's thread while the editor's graphics thread runs beside
    // it. Commands and script requests go to that thread through the engine queue, and results
    // come back through the UI queue, which the test has to drain itself while it waits. Log
    // checks look for a whole line, prefix included, at any position, because other lines may
    // arrive in between. The thread is stopped before the panels are drawn for the capture and
    // destroyed.
    bool holdsLine(qvWinUi::LogWin* log, const std::string& wanted)
    {
        for (uint32_t i = 0; i < log->getLineCount(); ++i)
            if (lineOf(log, i) == wanted)
                return true;
        return false;
    }

    // The editor's UI on the Win32 back-end; the renderer, which keeps a UI system of its own, on the
    // null back-end over the recording UI.
    class CommandLineWindow : public qvTestSupport::NullGraphicsFixture
    {
    protected:
        void SetUp() override
        {
            system = qvWinUi::MainSystem::getInstance();
            // Must run before the base SetUp, which switches the back-end factory for the
            // renderer's UI: a system initialized later would not get real windows.
            ASSERT_TRUE(system->initialize());
            // Read before the base SetUp replaces it, so that TearDown can put it back.
            previousFactory = qvWinUi::MainSystem::getBackEndFactory();
            NullGraphicsFixture::SetUp();
            ASSERT_TRUE(start());
            ASSERT_TRUE(qvCalverin::ScriptsEngine::initialize());
            // Posts to the UI queue come from another thread, so the UI system is notified to wake
            // its loop. The lambda captures the fixture, and TearDown kills the orchestrator that
            // holds it.
            qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([this] { system->notifyEvent(); });
            qvEditor::EditorLogger::getInstance()->attachLoggers();
            qvEditor::ScriptInterface::registerCreator();
        }

        void TearDown() override
        {
            // The handler goes first, as its thread uses the orchestrator, the logger and the
            // script engine that are shut down below.
            qvEditor::EngineHandler::kill();
            pumpPending();
            qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE_SCRIPT, {});
            qvEditor::ScriptUiDataTracker::kill();
            qvEditor::MessageOrchestrator::kill();
            qvEditor::EditorLogger::kill();
            qvCalverin::ScriptsEngine::shutdown();
            NullGraphicsFixture::TearDown();
            // The factory is static and would otherwise carry over into the tests that follow.
            qvWinUi::MainSystem::setBackEndFactory(previousFactory);
            qvWinUi::MainSystem::kill();
            qvWinUi::LogManager::kill();
        }

        qvWinUi::Component* part(const std::string& name)
        {
            return system->getComponentManager()->get(qvMemory::StringView(name.data(), name.size()));
        }

        // Builds the string from pointer and size, so it does not rely on a terminator and stays
        // usable once the panel is gone.
        static std::string nameOf(qvEditor::Interface* panel)
        {
            const qvMemory::StringView name = panel->getRoot()->getComponentName();
            return std::string(name.getData(), name.getSize());
        }

        qvWinUi::MainSystem* system = nullptr;
        qvWinUi::MainSystem::BackEndFactory previousFactory = nullptr;
    };

    TEST_F(CommandLineWindow, ATypedCommandRunsOnTheGraphicsThreadAndItsOutputIsShown)
    {
        auto view = std::make_unique<qvEditor::LogInterface>();
        std::unique_ptr<qvEditor::Interface> scripts(
            qvEditor::InterfaceCreators::create(qvEditor::INTERFACE_CONTAINER_TYPE_SCRIPT));
        ASSERT_NE(scripts, nullptr);
        const std::string logName = nameOf(view.get());
        const std::string scriptName = nameOf(scripts.get());
        // The log view spans 60 to 320 down the screen and the script panel starts at 340, so
        // neither covers the other in the capture.
        view->getRoot()->setAreaInScreen(qvMaths::Rectangle(60.f, 60.f, 480.f, 260.f));
        view->getRoot()->setVisibility(true);
        scripts->getRoot()->setAreaInScreen(qvMaths::Rectangle(60.f, 340.f, 640.f, 320.f));
        scripts->getRoot()->setVisibility(true);
        pumpPending();
        // From here on the engine queue belongs to the graphics thread; the test only drains the
        // UI queue.
        ASSERT_TRUE(qvEditor::EngineHandler::getInstance()->startGraphicsThread());

        // A script created from the panel's side shows in its real list box.
        qvEditor::CreateScriptMessage::request(std::make_unique<qvEditor::CreateScriptMessage>("shown"));
        auto* list = static_cast<qvWinUi::ListBox*>(part(scriptName + "_LIST"));
        // The script is made on the other thread, so the list fills at an unknown moment. Each
        // poll drains the UI queue, without which the reply would never reach the list.
        ASSERT_TRUE(pumpUntil([list] {
            qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
            return list->getItemCount() == 1;
        }));
        // The control draws its rows itself from the component's items.
        EXPECT_NE(static_cast<qvWinUi::winApi::WinApiListBox*>(list)->getWindowHandle(), nullptr);
        const qvMemory::StringView entry = list->getItemFromIndex(0)->getLabel();
        EXPECT_EQ(std::string(entry.getData(), entry.getSize()), "shown");

        HWND edit = static_cast<qvWinUi::winApi::WinApiEditBox*>(part(logName + "_EDIT"))->getWindowHandle();
        ASSERT_NE(edit, nullptr);
        // Win32 gives the focus only to a window of the calling thread's own message queue, which
        // holds here because the test made the panels.
        SetFocus(edit);
        // One WM_CHAR for each of the eight characters. The cast through unsigned char keeps a
        // negative char from being sign-extended in WPARAM.
        for (const char character : std::string("print(1)"))
            SendMessageA(edit, WM_CHAR, WPARAM(static_cast<unsigned char>(character)), 0);
        pumpPending();
        // Read from the component and not from the control, to show that typed text reaches the
        // label.
        const qvMemory::StringView typed = part(logName + "_EDIT")->getLabel();
        EXPECT_EQ(std::string(typed.getData(), typed.getSize()), "print(1)");
        // Return submits the line. SendMessage comes back only after the window procedure has
        // handled the key, so the echo can be checked without waiting.
        SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
        SendMessageA(edit, WM_KEYUP, VK_RETURN, 0);

        auto* log = static_cast<qvWinUi::winApi::WinApiLogWin*>(part(logName + "_LOG"));
        EXPECT_TRUE(holdsLine(log, "[Editor] print(1)"));
        // The output of print(1) has to cross to the graphics thread and back, so unlike the echo
        // it needs polling.
        ASSERT_TRUE(pumpUntil([log] {
            qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
            return holdsLine(log, "[GraphicsThread] 1");
        })) << "last line: " << lineOf(log, log->getLineCount() - 1);

        // The quit request has to come before the wait, which would otherwise have nothing to end
        // it.
        qvEditor::EngineHandler::getInstance()->requestQuit();
        qvEditor::EngineHandler::getInstance()->waitForGraphicsThread();

        HWND root = static_cast<qvWinUi::winApi::WinApiWindow*>(view->getRoot())->getWindowHandle();
        // RDW_UPDATENOW paints before the call returns and RDW_ALLCHILDREN includes the controls,
        // so the capture does not show stale content.
        RedrawWindow(root, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HWND panel = static_cast<qvWinUi::winApi::WinApiWindow*>(scripts->getRoot())->getWindowHandle();
        RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        pumpPending();
        RECT logArea;
        RECT panelArea;
        GetWindowRect(root, &logArea);
        GetWindowRect(panel, &panelArea);
        RECT both;
        // The smallest rectangle around both windows: at the areas set above, from (60, 60) to
        // (700, 660).
        UnionRect(&both, &logArea, &panelArea);
        qvWinApiTests::saveArtifact(qvWinApiTests::captureScreen(both), "editorCommandLine");
        // Both panels are destroyed here, while the UI system that holds their components is still
        // alive.
        scripts.reset();
        view.reset();
    }
}
