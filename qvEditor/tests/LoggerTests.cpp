/*
 * Follows log lines from the editor's logger to the places that show them: a history of limited
 * length, the open log views and the status line. Loggers installed as receivers in the libraries'
 * log managers feed the same history. A line logged on another thread waits in the message
 * orchestrator until executeUiMessages runs, so the tests that use threads drain it by hand before
 * they look. The logger is a singleton, so a test that attaches receivers or disables logging
 * undoes that before it ends.
 */
#include "EditorTestSupport.h"

#include <qvEditor/log/LogInterface.h>
#include <qvEditor/log/StatusLine.h>
#include <qvEditor/log/ThreadLoggers.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarScripts/LogManager.h>
#include <QuenvarTasks/LogManager.h>
#include <QuenvarWinUi/Controls.h>

#include <memory>
#include <thread>

using qvEditor::EditorLogger;
using qvEditor::LogInterface;
using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    class EditorLog : public qvEditorTests::EditorUiTest
    {
    protected:
        EditorLogger* logger() { return EditorLogger::getInstance(); }

        // Reads a view back through the component tree: the log control is found by the name of
        // the view's root component plus "_LOG". A control that is not found gives an empty list,
        // just like a log without lines.
        std::vector<std::string> shownBy(LogInterface& view)
        {
            const std::string name = text(view.getRoot()->getComponentName()) + "_LOG";
            auto* log = static_cast<qvWinUi::LogWin*>(component(name));
            std::vector<std::string> lines;
            for (uint32_t i = 0; log != nullptr && i < log->getLineCount(); ++i)
                lines.push_back(text(log->getLine(i)));
            return lines;
        }
    };

    class EditorLogThreads : public EditorLog
    {
    };

    TEST_F(EditorLog, TheHistoryKeepsTheLastHundredLinesAndANewViewShowsExactlyThose)
    {
        // 150 lines go in and the history holds 100, so 1 to 50 drop off the front and 51 to 150
        // remain in order.
        for (int i = 1; i <= 150; ++i)
            logger()->addLine(std::to_string(i).c_str());
        std::vector<std::string> expected;
        for (int i = 51; i <= 150; ++i)
            expected.push_back(std::to_string(i));
        EXPECT_EQ(history(), expected);
        // The view is created after the last line was added, so what it shows can only come from
        // the history.
        LogInterface view;
        EXPECT_EQ(shownBy(view), expected);
        EXPECT_EQ(text(view.getTitle()), "Log / Commands");
    }

    TEST_F(EditorLog, TheUiLoggerSplitsLinesWithoutEverShowingAnEmptyOne)
    {
        // A newline ends a line, but one that would end an empty line is carried into the next:
        // "a\n\nb" gives "a" and then "\nb". A newline at the very end adds no line, and a
        // carriage return stays in the text. The shown category is UiThread, not the source "Src"
        // passed to log.
        const struct
        {
            const char* message;
            std::vector<std::string> lines;
        } cases[] = {
            {"a\nb\n", {"[UiThread] a", "[UiThread] b"}},
            {"a\n\nb", {"[UiThread] a", "[UiThread] \nb"}},
            {"\na", {"[UiThread] \na"}},
            {"a\r\nb", {"[UiThread] a\r", "[UiThread] b"}},
            {"", {}},
        };
        qvEditor::UiThreadLogger uiLogger;
        for (const auto& entry : cases)
        {
            // Detaching also empties the history, so each row is compared with its own lines only.
            logger()->detachLoggers();
            uiLogger.log(qvLog::StringView(entry.message, std::strlen(entry.message)), qvLog::StringView("Src", 3));
            EXPECT_EQ(history(), entry.lines) << entry.message;
        }
    }

    TEST_F(EditorLogThreads, ARendererLineFromAnotherThreadReachesEveryOpenViewAfterTheNextDrain)
    {
        logger()->attachLoggers();
        LogInterface first;
        LogInterface second;
        std::thread graphics([] { qvGraphics::LogManager::getInstanceRef().log("frame done", "Renderer"); });
        graphics.join();
        // The thread is already joined, so its line has been posted. The view is still empty
        // because the line is queued, not because it is late.
        EXPECT_TRUE(shownBy(first).empty());
        qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        EXPECT_EQ(shownBy(first), std::vector<std::string>{"[GraphicsThread] frame done"});
        EXPECT_EQ(shownBy(second), std::vector<std::string>{"[GraphicsThread] frame done"});
        logger()->detachLoggers();
    }

    TEST_F(EditorLogThreads, WhileDisabledLinesAreDroppedThoseFromOtherThreadsToo)
    {
        logger()->attachLoggers();
        logger()->setEnabled(false);
        // The task library reports through the same receiver as the graphics library, so this line
        // takes the path of the other threads.
        std::thread graphics([] { qvTasks::LogManager::getInstanceRef().log("lost", "Pool"); });
        graphics.join();
        logger()->log("lost too", "Editor");
        logger()->addLine("and this");
        qvWinUi::LogManager::getInstanceRef().log("ui line", "Component");
        // Logging is enabled again before the drain on purpose: a line that was only waiting in
        // the queue would now appear, so an empty history shows that it was dropped when it was
        // logged.
        logger()->setEnabled(true);
        qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        EXPECT_TRUE(history().empty());
        logger()->log("back", "Editor");
        EXPECT_EQ(history(), std::vector<std::string>{"[Editor] back"});
        logger()->detachLoggers();
    }

    // Four libraries share the logger for other threads, and only the UI library gets the one for
    // the UI thread. Detaching has to reset all five receivers, since a log manager would
    // otherwise keep pointing at a logger that the editor has let go.
    TEST_F(EditorLog, DetachingClearsEveryLibrarysReceiverAndForgetsViewsAndHistory)
    {
        logger()->attachLoggers();
        qvLog::Logger* graphicsThread = logger()->getGraphicsThreadLogger();
        ASSERT_NE(graphicsThread, nullptr);
        EXPECT_EQ(qvCalverin::LogManager::getInstanceRef().getReceiver(), graphicsThread);
        EXPECT_EQ(qvGraphics::LogManager::getInstanceRef().getReceiver(), graphicsThread);
        EXPECT_EQ(qvScripts::LogManager::getInstanceRef().getReceiver(), graphicsThread);
        EXPECT_EQ(qvTasks::LogManager::getInstanceRef().getReceiver(), graphicsThread);
        EXPECT_EQ(qvWinUi::LogManager::getInstanceRef().getReceiver(), logger()->getUiThreadLogger());

        auto view = std::make_unique<LogInterface>();
        // This line is added while the view is registered, so it reaches both the history and the
        // view. After the detach only the view still has it.
        logger()->addLine("kept until detached");
        logger()->detachLoggers();
        EXPECT_EQ(qvCalverin::LogManager::getInstanceRef().getReceiver(), nullptr);
        EXPECT_EQ(qvGraphics::LogManager::getInstanceRef().getReceiver(), nullptr);
        EXPECT_EQ(qvScripts::LogManager::getInstanceRef().getReceiver(), nullptr);
        EXPECT_EQ(qvTasks::LogManager::getInstanceRef().getReceiver(), nullptr);
        EXPECT_EQ(qvWinUi::LogManager::getInstanceRef().getReceiver(), nullptr);
        EXPECT_EQ(logger()->getGraphicsThreadLogger(), nullptr);
        EXPECT_TRUE(history().empty());
        logger()->addLine("after");
        // The view was forgotten: it saw the first line only.
        EXPECT_EQ(shownBy(*view), std::vector<std::string>{"kept until detached"});
    }
}

// The main window's status line shows the last error line, whatever tab holds the log views.
TEST(EditorStatusLine, ErrorLinesAreTheOnesThatSayTheyFailed)
{
    // The wording decides, not the category: "[Editor]" stands in both groups. The error rows
    // cover "Could not", "error", "failed", "Can't" and an upper-case "FAILURE".
    const struct
    {
        const char* line;
        bool error;
    } lines[] = {
        {"[Editor] Could not load project 'a.qvs': none of its files was found.", true},
        {"[GraphicsThread] Shader compilation error at stage pixel : \nline 3", true},
        {"[Editor] Mesh data parsing failed.", true},
        {"[Editor] Can't assign shader because 'x' does not exist.", true},
        {"[Editor] Script file loading FAILURE, see error list :", true},
        {"[Editor] Appending scene file : a.qvs", false},
        {"[Editor] Environment cleared.", false},
        {"[Editor] Saving scene file : a.qvs", false},
    };
    for (const auto& entry : lines)
        EXPECT_EQ(qvEditor::StatusLine::isErrorLine(entry.line), entry.error) << entry.line;
}

TEST_F(EditorLog, TheStatusLineShowsTheFirstLineOfTheLastErrorAndKeepsItPastOrdinaryLines)
{
    // The label is read from the component registered under the status line's own name, so it has
    // to exist before the first error is logged.
    qvWinUi::Component* status = components()->createOrRetrieve(qvEditor::StatusLine::COMPONENT_NAME, qvWinUi::STATIC);
    qvEditor::EditorLogger* logger = qvEditor::EditorLogger::getInstance();
    logger->log("Could not load project 'a.qvs': none of its files was found.", "Editor");
    EXPECT_EQ(qvEditorTests::text(status->getLabel()),
              "[Editor] Could not load project 'a.qvs': none of its files was found.");
    // An ordinary line must leave the label alone, or the error would vanish with the next routine
    // message.
    logger->log("Appending scene file : b.qvs", "Editor");
    EXPECT_EQ(qvEditorTests::text(status->getLabel()),
              "[Editor] Could not load project 'a.qvs': none of its files was found.");
    logger->addLine("[GraphicsThread] Shader compilation error at stage pixel : \nline 3: x undeclared");
    EXPECT_EQ(qvEditorTests::text(status->getLabel()), "[GraphicsThread] Shader compilation error at stage pixel : ");
}
