/*
 * Drives the command line view through its components' callbacks and checks its layout, its
 * command browsing and what reaches the editor's log. Each test gets a fresh view, whose root name
 * is the prefix for finding the edit box, log window and button. A submit puts text in the edit
 * box and sends Enter; the outcome is then read from the edit box, the view's command history and
 * the log. The view is destroyed before the base fixture is torn down, while the log works on
 * without it.
 */
#include "EditorTestSupport.h"

#include <qvEditor/log/LogInterface.h>

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

using qvEditor::LogInterface;
using qvEditor::LogInterfaceCallbacks;
using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    class LogView : public qvEditorTests::EditorUiTest
    {
    protected:
        void SetUp() override
        {
            EditorUiTest::SetUp();
            view = std::make_unique<LogInterface>();
            root = text(view->getRoot()->getComponentName());
            edit = static_cast<qvWinUi::EditBox*>(component(root + "_EDIT"));
            ASSERT_NE(edit, nullptr);
        }

        void TearDown() override
        {
            // The view goes first, while the base fixture's UI is still there for its components
            // to be erased from. The reset does nothing when a test has already destroyed the
            // view.
            view.reset();
            EditorUiTest::TearDown();
        }

        void key(uint32_t code, bool pressed = true)
        {
            qvWinUi::KeyEventData event;
            event.keyCode = code;
            event.pressed = pressed;
            edit->getKeyCallback()(edit, event);
        }

        void submit(const std::string& command)
        {
            edit->setLabel(qvMemory::StringView(command.data(), command.size()));
            key(LogInterfaceCallbacks::KEY_ENTER);
        }

        std::string field() const { return text(edit->getLabel()); }

        std::unique_ptr<LogInterface> view;
        std::string root;
        qvWinUi::EditBox* edit = nullptr;
    };

    TEST_F(LogView, ItsComponentsAreNamedAfterTheRootAndPlacedInTheGrid)
    {
        ASSERT_EQ(root.compare(0, 13, "COMMAND_LINE_"), 0);
        // Cutting off the 13 characters of the prefix leaves the view's number. The next view
        // created must carry the number after it, so two live views don't share component names.
        const unsigned long number = std::stoul(root.substr(13));
        LogInterface next;
        EXPECT_EQ(text(next.getRoot()->getComponentName()), "COMMAND_LINE_" + std::to_string(number + 1));

        qvWinUi::Component* rootComponent = view->getRoot();
        EXPECT_EQ(rootComponent->getData(), view.get());
        EXPECT_EQ(rootComponent->getComponentType(), qvWinUi::WINDOW);
        auto* grid = static_cast<qvWinUi::GridLayout*>(rootComponent->getLayout());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->getGridWidth(), 2u);
        EXPECT_EQ(grid->getGridHeight(), 2u);
        EXPECT_EQ(grid->getFixedSizeCol(1), 50.f);
        EXPECT_EQ(grid->getFixedSizeRow(1), 30.f);
        EXPECT_EQ(grid->getInternalBorder().x, 1.f);
        EXPECT_EQ(grid->getInternalBorder().y, 1.f);

        // Cells are x, y, width, height: the log spans both columns of row 0, and row 1 holds the
        // edit box and, in the column fixed at 50, the button.
        const struct
        {
            const char* suffix;
            qvWinUi::COMPONENT_TYPE type;
            qvMaths::Rectangle cells;
        } parts[] = {
            {"_LOG", qvWinUi::LOG_WIN, qvMaths::Rectangle(0, 0, 2, 1)},
            {"_EDIT", qvWinUi::EDIT_BOX, qvMaths::Rectangle(0, 1, 1, 1)},
            {"_LAUNCH", qvWinUi::BUTTON, qvMaths::Rectangle(1, 1, 1, 1)},
        };
        for (const auto& part : parts)
        {
            qvWinUi::Component* child = component(root + part.suffix);
            ASSERT_NE(child, nullptr) << part.suffix;
            EXPECT_EQ(child->getComponentType(), part.type) << part.suffix;
            EXPECT_EQ(child->getParentComponent(), rootComponent) << part.suffix;
            const qvMaths::Rectangle cells = grid->getComponentCellCoverage(child);
            EXPECT_EQ(cells.x, part.cells.x) << part.suffix;
            EXPECT_EQ(cells.y, part.cells.y) << part.suffix;
            EXPECT_EQ(cells.width, part.cells.width) << part.suffix;
            EXPECT_EQ(cells.height, part.cells.height) << part.suffix;
            EXPECT_EQ(grid->getPlacement(child)->resizeHandles[0], nullptr) << part.suffix;
        }
        EXPECT_EQ(text(edit->getPlaceHolder()), "Command");
        EXPECT_EQ(text(component(root + "_LAUNCH")->getLabel()), "Launch");
    }

    TEST_F(LogView, UpAndDownBrowseTheCommandsAndEscapeResets)
    {
        submit("first");
        submit("second");
        submit("third");
        EXPECT_EQ(field(), "");
        // Browsing counts back from the newest command, with 0 for the empty field. Up stops at
        // "first" (3) and Down at 0; Escape goes from "second" (2) back to 0, so the next Up shows
        // "third" again.
        const struct
        {
            uint32_t key;
            const char* shown;
        } steps[] = {
            {LogInterfaceCallbacks::KEY_UP, "third"},  {LogInterfaceCallbacks::KEY_UP, "second"},
            {LogInterfaceCallbacks::KEY_UP, "first"},  {LogInterfaceCallbacks::KEY_UP, "first"},
            {LogInterfaceCallbacks::KEY_DOWN, "second"}, {LogInterfaceCallbacks::KEY_DOWN, "third"},
            {LogInterfaceCallbacks::KEY_DOWN, ""},     {LogInterfaceCallbacks::KEY_DOWN, ""},
            {LogInterfaceCallbacks::KEY_UP, "third"},  {LogInterfaceCallbacks::KEY_UP, "second"},
            {LogInterfaceCallbacks::KEY_ESCAPE, ""},   {LogInterfaceCallbacks::KEY_UP, "third"},
        };
        for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
        {
            key(steps[i].key);
            EXPECT_EQ(field(), steps[i].shown) << "step " << i;
        }
        // Releases do nothing.
        key(LogInterfaceCallbacks::KEY_UP, false);
        EXPECT_EQ(field(), "third");
        // Still 1, the place of "third", so the release left the position alone and not merely the
        // text.
        EXPECT_EQ(view->getBrowseIndex(), 1u);
    }

    TEST_F(LogView, AfterHundredTwentyCommandsOnlyTheLatestNinetyNineCanBeBrowsed)
    {
        for (int i = 1; i <= 120; ++i)
            submit("command " + std::to_string(i));
        std::string last;
        int steps = 0;
        // Counts the Up presses that change the field: 99 of them go from command 120 down to 120
        // - 99 + 1 = 22, and the hundredth shows the same text and breaks out. The cap of 200 ends
        // the loop should browsing never settle.
        for (; steps < 200; ++steps)
        {
            key(LogInterfaceCallbacks::KEY_UP);
            if (field() == last)
                break;
            last = field();
        }
        EXPECT_EQ(steps, 99);
        EXPECT_EQ(last, "command 22");
    }

    TEST_F(LogView, ASubmitLogsTheCommandAndAnEmptyOneDoesNothing)
    {
        submit("");
        EXPECT_TRUE(history().empty());
        // The one entry is the empty string at index 0, checked again below; print(1) goes in
        // after it at index 1.
        EXPECT_EQ(view->getCommandHistory().size(), 1u);

        // The Launch button submits as Enter does.
        edit->setLabel("print(1)");
        qvWinUi::Component* launch = component(root + "_LAUNCH");
        qvWinUi::ClickEventData click;
        click.button = 1;
        click.pressed = true;
        launch->getClickCallback()(launch, click);
        // The prefix belongs to the log line only; the command history keeps the bare text, so
        // browsing brings back what was submitted.
        EXPECT_EQ(history(), std::vector<std::string>{"[Editor] print(1)"});
        EXPECT_EQ(field(), "");
        ASSERT_EQ(view->getCommandHistory().size(), 2u);
        EXPECT_EQ(text(view->getCommandHistory()[0]), "");
        EXPECT_EQ(text(view->getCommandHistory()[1]), "print(1)");
        // And the submitted line shows in the view.
        auto* log = static_cast<qvWinUi::LogWin*>(component(root + "_LOG"));
        ASSERT_EQ(log->getLineCount(), 1u);
        EXPECT_EQ(text(log->getLine(0)), "[Editor] print(1)");
    }

    TEST_F(LogView, DestroyingTheViewErasesItsComponentsAndLeavesTheLog)
    {
        // The edit pointer dangles from here on, so the checks look components up by name, using
        // the fixture's own copy of the root name.
        view.reset();
        EXPECT_EQ(component(root), nullptr);
        EXPECT_EQ(component(root + "_EDIT"), nullptr);
        EXPECT_EQ(component(root + "_LOG"), nullptr);
        EXPECT_EQ(component(root + "_LAUNCH"), nullptr);
        // A line added now must be recorded without the logger reaching for the destroyed view.
        qvEditor::EditorLogger::getInstance()->addLine("no view left");
        EXPECT_EQ(history(), std::vector<std::string>{"no view left"});
    }
}
