// The log view in real Win32 windows: its lines painted by the back-end's log control, its command field
// driven by real key messages and read back with WM_GETTEXT.

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/log/LogInterface.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiEditBox.h>
#include <QuenvarWinUi/winApi/WinApiLogWin.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>
// The UI library's own back-end test helpers: pumping, screen capture, artifacts.
#include <QuenvarWinUi/winApi/tests/WinApiTestFixture.h>
#include <qvEditor/tests/windows/LogLines.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
    using qvWinApiTests::pumpPending;

    // The Win32 back-end's class of each component type used here.
    template <class Native>
    HWND handleOf(qvWinUi::Component* component)
    {
        // The cast is unchecked, so the caller must name the back-end class that the component
        // really has.
        return static_cast<Native*>(component)->getWindowHandle();
    }

    // Reads a window's text by messages, as another program would, so it shows what the control
    // holds and not what the component remembers. For "two = 2" the length is 7, the buffer gets 8
    // bytes, and WM_GETTEXT writes the 7 characters and a terminator.
    std::string windowText(HWND hwnd)
    {
        const LRESULT length = SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0);
        std::string text(size_t(length) + 1, '\0');
        const LRESULT copied = SendMessageA(hwnd, WM_GETTEXT, WPARAM(text.size()), LPARAM(&text[0]));
        // WM_GETTEXT returns the count without the terminator, so this cuts the spare byte off;
        // otherwise comparisons with a literal would fail.
        text.resize(size_t(copied));
        return text;
    }

    using qvEditorWindowsTests::lineOf;

    // Whether some pixel of the rows differs from the first pixel of the first row: text was drawn there.
    bool rowsHoldText(const qvImages::Image& image, int from, int to)
    {
        // The reference is the image's top left pixel whatever row the search starts at, so both
        // lines are compared with the same colour.
        const uint32_t background = qvWinApiTests::pixelAt(image, 0, 0);
        for (int y = from; y < to && y < int(image.getHeight(0)); ++y)
            for (unsigned int x = 0; x < image.getWidth(0); ++x)
                if (qvWinApiTests::pixelAt(image, x, unsigned(y)) != background)
                    return true;
        // Also the answer when the range is empty or starts below the image.
        return false;
    }

    // Starts the UI system for a test and takes the singletons down again, so that no log line or
    // component reaches the next one.
    class LogViewWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            system = qvWinUi::MainSystem::getInstance();
            // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
            ASSERT_TRUE(system->initialize());
        }

        void TearDown() override
        {
            // Messages still queued are handled while the components they are meant for exist.
            pumpPending();
            qvEditor::EditorLogger::kill();
            qvEditor::MessageOrchestrator::kill();
            qvWinUi::MainSystem::kill();
            qvWinUi::LogManager::kill();
        }

        qvWinUi::Component* part(const std::string& name)
        {
            return system->getComponentManager()->get(qvMemory::StringView(name.data(), name.size()));
        }

        qvWinUi::MainSystem* system = nullptr;
    };

    TEST_F(LogViewWindow, ItsLinesArePaintedAndRealKeysBrowseTheCommands)
    {
        qvEditor::EditorLogger* logger = qvEditor::EditorLogger::getInstance();
        logger->log("before the view", "Editor");
        auto view = std::make_unique<qvEditor::LogInterface>();
        qvWinUi::Component* root = view->getRoot();
        // The parts are looked up by the root's name plus a suffix, so the name is copied into a
        // string that can be extended.
        const std::string name(root->getComponentName().getData(), root->getComponentName().getSize());
        root->setAreaInScreen(qvMaths::Rectangle(100.f, 100.f, 480.f, 260.f));
        root->setVisibility(true);
        pumpPending();

        auto* logView = static_cast<qvWinUi::winApi::WinApiLogWin*>(part(name + "_LOG"));
        HWND log = logView->getWindowHandle();
        HWND edit = handleOf<qvWinUi::winApi::WinApiEditBox>(part(name + "_EDIT"));
        ASSERT_NE(log, nullptr);
        ASSERT_NE(edit, nullptr);
        // addLine stores the text as given, while log puts its source in brackets before it, as
        // the two expected lines show.
        logger->addLine("[GraphicsThread] frame ready");
        pumpPending();
        // The control paints its lines itself (its rich edit text stays empty): the lines are read from the
        // back-end's control and their pixels from its painting.
        ASSERT_EQ(logView->getLineCount(), 2u);
        EXPECT_EQ(lineOf(logView, 0), "[Editor] before the view");
        EXPECT_EQ(lineOf(logView, 1), "[GraphicsThread] frame ready");
        const qvImages::Image painted = logView->paintToImage(false);
        ASSERT_GT(painted.getWidth(0), 0u);
        const int lineHeight = int(logView->getLineHeight());
        ASSERT_GT(lineHeight, 0);
        EXPECT_TRUE(rowsHoldText(painted, 0, lineHeight));
        EXPECT_TRUE(rowsHoldText(painted, lineHeight, 2 * lineHeight));

        for (const char* command : {"one = 1", "two = 2"})
        {
            // The text is put in directly and only the Return key is a message. SendMessageA
            // returns once the control has handled it, and the pump then delivers whatever it
            // queued.
            part(name + "_EDIT")->setLabel(command);
            SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
            SendMessageA(edit, WM_KEYUP, VK_RETURN, 0);
            pumpPending();
        }
        // Two lines from before and one for each command make four, so index 3 is the last
        // command.
        ASSERT_EQ(logView->getLineCount(), 4u);
        EXPECT_EQ(lineOf(logView, 3), "[Editor] two = 2");
        EXPECT_NE(log, nullptr);
        EXPECT_EQ(windowText(edit), "");

        // Up starts at the newest command, goes to the older one and stays there when nothing
        // older is left; Down then returns to the newer. The steps depend on one another, so their
        // order matters.
        const struct
        {
            WPARAM key;
            const char* field;
        } steps[] = {{VK_UP, "two = 2"}, {VK_UP, "one = 1"}, {VK_UP, "one = 1"}, {VK_DOWN, "two = 2"}};
        for (const auto& step : steps)
        {
            SendMessageA(edit, WM_KEYDOWN, step.key, 0);
            SendMessageA(edit, WM_KEYUP, step.key, 0);
            pumpPending();
            EXPECT_EQ(windowText(edit), step.field);
        }

        // The picture is taken from the screen, so the window and its children have to be painted
        // before the capture.
        RedrawWindow(handleOf<qvWinUi::winApi::WinApiWindow>(root), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        pumpPending();
        RECT area;
        GetWindowRect(handleOf<qvWinUi::winApi::WinApiWindow>(root), &area);
        qvWinApiTests::saveArtifact(qvWinApiTests::captureScreen(area), "editorLogView");
        view.reset();
    }
}
