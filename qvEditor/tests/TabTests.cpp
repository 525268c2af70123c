/*
 * Checks how the editor's tabs are made, chosen, renamed and closed, and what each step does to
 * menus, pop-ups and containers. The Tabs fixture puts a tab window into a main window and binds
 * its switch and click callbacks to ProjectInterfaceCallbacks; makeTabs then fills the strip,
 * while choose, clickStrip and chooseStripEntry play the user. The tests read the outcome from the
 * tab window, from components looked up by name and from the UiJournal, which keeps the UI calls
 * in order. Making or closing a tab shifts the indices after it, so an index is valid for the
 * strip as it stands at that step.
 */
#include "EditorLayoutTestSupport.h"

#include <qvEditor/panels/CommonWindowInit.h>
#include <qvEditor/window/ProjectInterfaceCallbacks.h>

using qvEditor::CommonWindowInit;
using qvEditor::InterfaceContainerManipulator;
using qvEditor::ProjectInterfaceCallbacks;
using qvEditorTests::history;
using qvEditorTests::StripTabWindow;
using qvEditorTests::text;
using qvTestSupport::UiJournal;

namespace
{
    // Stands in for the engine view: its teardown is a message to the graphics thread.
    class EngineViewStandIn : public qvEditorTests::JournalPanel
    {
    public:
        // The journal is held by reference, so it has to outlive both the panel and the message
        // its destructor posts.
        EngineViewStandIn(std::vector<std::string>& engineJournal)
            : JournalPanel("engine view"), m_engineJournal(engineJournal)
        {
        }
        // Destroying the panel does not write to the journal directly. It queues a message, and
        // the line appears when the engine queue is run, so a test can tell the panel's end on the
        // UI side from the teardown on the engine side.
        ~EngineViewStandIn() override
        {
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(
                new qvEditorTests::JournalMessage(m_engineJournal, "engine view torn down"));
        }

    private:
        std::vector<std::string>& m_engineJournal;
    };

    // The strip starts empty: a test calls makeTabs or creates tabs itself before it uses a helper
    // that takes an index.
    class Tabs : public qvEditorTests::EditorLayoutTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture has to be up first, because components() is used from the next line
            // on.
            EditorLayoutTest::SetUp();
            qvWinUi::Component* main = components()->createOrRetrieve("QV_EDITOR_MAIN_WIN", qvWinUi::WINDOW);
            main->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, 800.f, 600.f));
            main->load();
            tabs = static_cast<qvWinUi::TabWindow*>(components()->createOrRetrieve("QV_EDITOR_TABS", qvWinUi::TAB_WIN));
            tabs->setParentComponent(main, true);
            // The tab window fills the main window below its top 27: 27 + 573 = 600.
            tabs->setAreaInParent(qvMaths::Rectangle(0.f, 27.f, 800.f, 573.f));
            tabs->load();
            // As the start-up binds them.
            tabs->setTabSwitchCallback([](qvWinUi::TabWindow* window, qvWinUi::TabWindow::Tab* tab, bool before) {
                // The callback runs before a switch, where onTabSwitch may refuse it, and again
                // after it. The second run answers true without calling onTabSwitch, so one switch
                // is handled once.
                return !before || ProjectInterfaceCallbacks::onTabSwitch(window, tab);
            });
            tabs->setClickCallback([](qvWinUi::Component* window, const qvWinUi::ClickEventData& event) {
                ProjectInterfaceCallbacks::onTabClick(static_cast<qvWinUi::TabWindow*>(window), event);
            });
        }

        // Ordinary tabs with a log view each, then "+", the first one active.
        void makeTabs(const std::vector<std::string>& labels)
        {
            // The ordinary tabs come first and "+" last, an order the indices in the tests rely
            // on. With {"A", "B"}, A is 0, B is 1 and "+" is 2.
            for (const std::string& label : labels)
                CommonWindowInit::createNewTab(tabs, true)->setLabel(qvMemory::StringView(label.data(), label.size()), true);
            tabs->addTab("+");
            tabs->setActiveTab(tabs->getTabByIndex(0));
        }

        std::vector<std::string> labels() const
        {
            std::vector<std::string> found;
            for (uint32_t i = 0; i < tabs->getTabCount(); ++i)
                found.push_back(text(tabs->getTabByIndex(i)->getLabel()));
            return found;
        }

        std::string active() const { return text(tabs->getActiveTab()->getLabel()); }

        // The user picks a tab in the strip: the switch happens when the callback allows it.
        void choose(uint32_t index)
        {
            // The tab is held by pointer because choosing "+" inserts a tab and moves "+" one
            // index on. If the callback refuses, neither setActiveTab nor the second call follows,
            // so the tab that onTabSwitch activated stays active.
            qvWinUi::TabWindow::Tab* tab = tabs->getTabByIndex(index);
            qvWinUi::TabWindow::TabSwitchCallback callback = tabs->getTabSwitchCallback();
            if (callback(tabs, tab, true))
            {
                tabs->setActiveTab(tab);
                callback(tabs, tab, false);
            }
        }

        // The index counts "+" as well: with one ordinary tab, index 1 clicks on "+".
        void clickStrip(uint32_t index, int32_t button, bool pressed)
        {
            tabs->getClickCallback()(tabs, click(button, pressed, StripTabWindow::pointOfTab(index)));
        }

        // The strip menu opened over the tab and one of its entries chosen.
        void chooseStripEntry(uint32_t index, const std::string& entry)
        {
            // The menu opens when button 2 is released, hence false. It has to be opened anew for
            // each choice, since its entries depend on the tabs present at that moment.
            clickStrip(index, 2, false);
            ASSERT_TRUE(menu("EDITOR_TAB_MENU")->choose(entry)) << entry;
        }

        // Relies on the container being the first child of the tab's window, as it is in a tab
        // made with the log view.
        static InterfaceContainerManipulator* firstContainerOf(qvWinUi::TabWindow::Tab* tab)
        {
            return InterfaceContainerManipulator::of(tab->getAssociatedWin()->getChild(0));
        }

        qvWinUi::TabWindow* tabs = nullptr;
    };

    TEST_F(Tabs, ANewTabHasAGridOfOneCellAndTheLogView)
    {
        // With false the tab gets its grid but no container, so child 0 is null. The second tab
        // below is made with true and has the log container in that place.
        qvWinUi::TabWindow::Tab* empty = CommonWindowInit::createNewTab(tabs, false);
        EXPECT_EQ(text(empty->getLabel()), "New Tab");
        qvWinUi::GridLayout* grid = gridOf(empty->getAssociatedWin());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->getGridWidth(), 1u);
        EXPECT_EQ(grid->getGridHeight(), 1u);
        EXPECT_EQ(grid->getInternalBorder().x, 4.f);
        EXPECT_EQ(grid->getInternalBorder().y, 4.f);
        EXPECT_EQ(empty->getAssociatedWin()->getChild(0), nullptr);

        qvWinUi::TabWindow::Tab* full = CommonWindowInit::createNewTab(tabs, true);
        InterfaceContainerManipulator* container = firstContainerOf(full);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getType(), qvEditor::INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE);
        EXPECT_EQ(text(container->getTitle()->getLabel()), "Log / Commands");
        EXPECT_TRUE(container->getContainer()->getVisibility());
        // Being a child of the window is not enough: the grid must also hold a placement for the
        // container, one cell wide and one high, with a resize handle.
        const qvWinUi::GridLayout::Placement* placement = gridOf(full->getAssociatedWin())->getPlacement(container->getContainer());
        ASSERT_NE(placement, nullptr);
        EXPECT_EQ(placement->width, 1u);
        EXPECT_EQ(placement->height, 1u);
        EXPECT_NE(placement->resizeHandles[0], nullptr);
    }

    TEST_F(Tabs, ChoosingPlusMakesATabBeforeItAndPlusNeverBecomesActive)
    {
        makeTabs({"Scene"});
        // Index 1 is "+" here. The new tab takes index 1, "+" moves to 2 and the switch itself is
        // refused; had it been allowed, choose would have made "+" active afterwards.
        choose(1);
        EXPECT_EQ(labels(), (std::vector<std::string>{"Scene", "New Tab", "+"}));
        EXPECT_EQ(tabs->getActiveTab(), tabs->getTabByIndex(1));
        InterfaceContainerManipulator* container = firstContainerOf(tabs->getTabByIndex(1));
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getType(), qvEditor::INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE);

        // "+" is now at 2, and the next tab again lands right before it. Both new tabs carry the
        // same label, so the active one is compared by pointer and not by name.
        choose(2);
        EXPECT_EQ(labels(), (std::vector<std::string>{"Scene", "New Tab", "New Tab", "+"}));
        EXPECT_EQ(tabs->getActiveTab(), tabs->getTabByIndex(2));
        // An ordinary tab simply becomes active.
        choose(0);
        EXPECT_EQ(active(), "Scene");
    }

    TEST_F(Tabs, TheStripMenuOffersCloseOnlyWhileAnotherOrdinaryTabStays)
    {
        makeTabs({"Scene"});
        // Three clicks that must open nothing: button 2 pressed instead of released, button 1
        // released, and button 2 released over "+".
        clickStrip(0, 2, true);
        clickStrip(0, 1, false);
        clickStrip(1, 2, false);
        EXPECT_EQ(UiJournal::instance().count("popup EDITOR_TAB_MENU"), 0u);

        clickStrip(0, 2, false);
        EXPECT_EQ(menu("EDITOR_TAB_MENU")->labels(), std::vector<std::string>{"Rename"});
        // The click point is relative to the tab window while the pop-up is placed in absolute
        // coordinates, so the expected position has to be converted first.
        const qvMaths::Point screen = tabs->getCoordAbsoluteFromRelative(StripTabWindow::pointOfTab(0));
        EXPECT_EQ(UiJournal::instance().calls.back(),
                  "popup EDITOR_TAB_MENU " + qvTestSupport::num(screen.x) + " " + qvTestSupport::num(screen.y));

        // A second ordinary tab is what brings "Close" into the menu. "+" does not count as one,
        // or the menu above would have offered it already.
        choose(1);
        clickStrip(1, 2, false);
        EXPECT_EQ(menu("EDITOR_TAB_MENU")->labels(), (std::vector<std::string>{"Rename", "-", "Close"}));
    }

    TEST_F(Tabs, RenamingKeepsTheWindowOpenUntilAUsableNameIsGiven)
    {
        makeTabs({"Scene"});
        chooseStripEntry(0, "Rename");
        qvWinUi::Component* window = component("EDITOR_TAB_RENAME");
        auto* edit = static_cast<qvWinUi::EditBox*>(component("EDITOR_TAB_RENAME_EDIT"));
        auto* ok = static_cast<qvWinUi::Button*>(component("EDITOR_TAB_RENAME_OK"));
        // Fatal on failure, because the checks below read customPositions[0].
        ASSERT_EQ(customPopups, std::vector<qvWinUi::Component*>{window});
        EXPECT_EQ(customPositions[0].relativeTo, tabs);
        EXPECT_EQ(customPositions[0].offset.x, StripTabWindow::pointOfTab(0).x);
        EXPECT_EQ(customPositions[0].offset.y, StripTabWindow::pointOfTab(0).y);
        EXPECT_EQ(customPositions[0].popupAnchor, qvWinUi::TOP_LEFT);
        EXPECT_EQ(customPositions[0].targetAnchor, qvWinUi::TOP_LEFT);
        EXPECT_EQ(UiJournal::instance().calls.back(), "setFocus EDITOR_TAB_RENAME_EDIT");
        EXPECT_EQ(window->getWidth(), 200.f);
        EXPECT_EQ(window->getHeight(), 36.f);
        // The edit box and the button share the window's width of 200: 0 to 150 and 150 to 200.
        EXPECT_EQ(areaText(edit->getAreaInParent()), "0 0 150 36");
        EXPECT_EQ(areaText(ok->getAreaInParent()), "150 0 50 36");
        EXPECT_EQ(text(edit->getPlaceHolder()), "Name");
        EXPECT_FALSE(edit->getOnlyNumbers());
        EXPECT_EQ(text(ok->getLabel()), "Ok");

        // The test shows the window itself, so that the visibility checks below can tell a window
        // left open from one that was closed. The edit box is still empty at the first press of
        // Ok, which must neither rename the tab nor close the window.
        window->setVisibility(true);
        ok->getButtonClickCallback()(ok);
        EXPECT_TRUE(window->getVisibility());
        EXPECT_EQ(labels(), (std::vector<std::string>{"Scene", "+"}));

        // "+" would be taken for the tab that makes tabs.
        edit->setLabel("+");
        ok->getButtonClickCallback()(ok);
        EXPECT_TRUE(window->getVisibility());
        EXPECT_EQ(labels(), (std::vector<std::string>{"Scene", "+"}));
        // The history holds this one line, so the empty name before it was refused without a
        // message.
        EXPECT_EQ(history(), std::vector<std::string>{
                                 "[Editor] A tab cannot be named \"+\": that is the tab that opens new tabs."});

        edit->setLabel("Props");
        // Key 13 does the work of Ok. A successful rename hides the window and empties the edit
        // box; the later call with false must therefore not apply the empty text to the tab.
        key(edit, 13, true);
        EXPECT_EQ(labels(), (std::vector<std::string>{"Props", "+"}));
        EXPECT_FALSE(window->getVisibility());
        EXPECT_EQ(text(edit->getLabel()), "");
        key(edit, 13, false);
        EXPECT_EQ(labels(), (std::vector<std::string>{"Props", "+"}));
    }

    TEST_F(Tabs, ClosingATabActivatesTheOneBeforeItOrTheFirst)
    {
        makeTabs({"A", "B", "C", "D"});
        // Answering no leaves all the tabs in place, though the question has been asked once and
        // placed relative to the tab window.
        answerYes = false;
        chooseStripEntry(3, "Close");
        EXPECT_EQ(yesNoTexts, std::vector<std::string>{"Closing this container, are you sure ?"});
        EXPECT_EQ(yesNoPositions[0].relativeTo, tabs);
        EXPECT_EQ(labels(), (std::vector<std::string>{"A", "B", "C", "D", "+"}));

        answerYes = true;
        chooseStripEntry(3, "Close");
        EXPECT_EQ(labels(), (std::vector<std::string>{"A", "B", "C", "+"}));
        // D stood at index 3, so the tab at 2 becomes active, although makeTabs had activated A.
        EXPECT_EQ(active(), "C");
        // B is active when A at index 0 is closed. No tab stands before A, so the first of those
        // left, B, is the active one.
        choose(1);
        chooseStripEntry(0, "Close");
        EXPECT_EQ(labels(), (std::vector<std::string>{"B", "C", "+"}));
        EXPECT_EQ(active(), "B");
        chooseStripEntry(1, "Close");
        EXPECT_EQ(labels(), (std::vector<std::string>{"B", "+"}));
        EXPECT_EQ(active(), "B");
    }

    TEST_F(Tabs, AClosedTabTakesItsPanelsWithIt)
    {
        std::vector<std::string> engineJournal;
        qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE_ENGINE,
                                                     [&engineJournal] { return new EngineViewStandIn(engineJournal); });
        makeTabs({"Kept", "Closed"});
        qvWinUi::TabWindow::Tab* closed = tabs->getTabByIndex(1);
        InterfaceContainerManipulator* log = firstContainerOf(closed);
        // The names are copied into strings now, because the objects they come from are gone after
        // the close and the test then looks them up by name.
        const std::string logRoot = text(log->getPanel()->getRoot()->getComponentName());
        const std::string logContainer = text(log->getName());
        // A second container showing an engine view.
        chooseTitleEntry(log, "Add container right");
        InterfaceContainerManipulator* engine = InterfaceContainerManipulator::of(closed->getAssociatedWin()->getChild(1));
        ASSERT_NE(engine, nullptr);
        engine->setAs(qvEditor::INTERFACE_CONTAINER_TYPE_ENGINE);
        const std::string engineContainer = text(engine->getName());

        chooseStripEntry(1, "Close");
        EXPECT_EQ(labels(), (std::vector<std::string>{"Kept", "+"}));
        for (const std::string& name : {logRoot, logContainer, engineContainer, logContainer + "_TITLE"})
            EXPECT_EQ(component(name), nullptr) << name;
        // The close has merely queued the teardown. Running the queue executes the message and
        // then deletes it, which gives the two journal lines in that order.
        qvEditor::MessageOrchestrator::getInstance()->executeEngineMessages();
        EXPECT_EQ(engineJournal, (std::vector<std::string>{"engine engine view torn down", "delete engine view torn down"}));

        // A line logged now reaches the view of the tab that stays, and nothing of the closed one.
        qvEditor::EditorLogger::getInstance()->log("after the close", "Editor");
        // The view is reached through the tab that stays; its log window is named after the
        // panel's root with "_LOG" added.
        auto* keptLog = static_cast<qvEditor::LogInterface*>(firstContainerOf(tabs->getTabByIndex(0))->getPanel());
        auto* lines = static_cast<qvWinUi::LogWin*>(component(text(keptLog->getRoot()->getComponentName()) + "_LOG"));
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(text(lines->getLine(lines->getLineCount() - 1)), "[Editor] after the close");
    }

    TEST_F(Tabs, ATabWindowMenuAddsAContainerAtTheClick)
    {
        makeTabs({"Scene"});
        qvWinUi::Window* window = tabs->getTabByIndex(0)->getAssociatedWin();
        // A known area puts the click at y 398 into the last 4 of the window's height of 400, as
        // wide as the grid's internal border. The grid is updated before the click so that it is
        // laid out for this area.
        window->setAreaInParent(qvMaths::Rectangle(2.f, 30.f, 600.f, 400.f));
        gridOf(window)->update();
        window->getClickCallback()(window, click(2, true, qvMaths::Point(300.f, 398.f)));
        EXPECT_EQ(UiJournal::instance().count("popup TAB_MANIPULATION_CONTEXT_"), 0u);

        window->getClickCallback()(window, click(2, false, qvMaths::Point(300.f, 398.f)));
        // The menu's name ends in a number the test does not know beforehand, so it is cut out of
        // the journal. From "popup TAB_MANIPULATION_CONTEXT_3 10 20" the 6 characters of "popup "
        // are skipped and the name runs to the next space.
        std::string menuName;
        for (const std::string& call : UiJournal::instance().calls)
            if (call.compare(0, 31, "popup TAB_MANIPULATION_CONTEXT_") == 0)
                menuName = call.substr(6, call.find(' ', 6) - 6);
        ASSERT_FALSE(menuName.empty());
        qvEditorTests::EntryContextMenu* tabMenu = menu(menuName);
        EXPECT_EQ(tabMenu->labels(), std::vector<std::string>{"Add View Container"});
        EXPECT_EQ(tabMenu->getWidth(), 200.f);
        ASSERT_TRUE(tabMenu->choose("Add View Container"));
        // Below the container: a second row.
        EXPECT_EQ(gridOf(window)->getGridHeight(), 2u);
        ASSERT_NE(window->getChild(1), nullptr);
        // Rows count from zero, so 1 is the second row.
        EXPECT_EQ(gridOf(window)->getComponentCellCoverage(window->getChild(1)).y, 1.f);

        // Every tab's window opens the menu of the latest tab count.
        CommonWindowInit::createNewTab(tabs, false);
        window->getClickCallback()(window, click(2, false, qvMaths::Point(10.f, 10.f)));
        // The prefix "TAB_MANIPULATION_CONTEXT_" is 25 characters long, and the rest is the
        // number. One more tab raises it by one, even for a click in the first tab's window.
        const unsigned long count = std::stoul(menuName.substr(25));
        EXPECT_EQ(UiJournal::instance().calls.back().compare(0, menuName.size() + 6,
                                                            "popup TAB_MANIPULATION_CONTEXT_" + std::to_string(count + 1)),
                  0);
    }
}
