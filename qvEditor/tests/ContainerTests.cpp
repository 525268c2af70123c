#include "EditorLayoutTestSupport.h"

#include <qvEditor/scripts/ScriptInterface.h>
#include <qvEditor/scripts/ScriptKind.h>

#include <cstdlib>

using qvEditor::InterfaceContainerCreator;
using qvEditor::InterfaceContainerCreatorInternals;
using qvEditor::InterfaceContainerManipulator;
using qvEditorTests::history;
using qvEditorTests::text;
using qvEditorTests::UNKNOWN_KIND;
using qvTestSupport::UiJournal;

namespace
{
    // Adds to the layout fixture a container placed in a host grid, journal panels for the kinds,
    // and a filter for panel events.
    class Containers : public qvEditorTests::EditorLayoutTest
    {
    protected:
        // A container placed on a host of the given grid, over the given cells.
        InterfaceContainerManipulator* placed(uint32_t columns, uint32_t rows, uint32_t width, uint32_t height)
        {
            // Kept in the fixture so that a test can reach the host's grid after the container is
            // placed.
            host = makeHost("CONTAINER_HOST", columns, rows);
            InterfaceContainerManipulator* container = InterfaceContainerCreator::create();
            gridOf(host)->addComponent(container->getContainer(), 0, 0, width, height, true, true);
            // Containers are created with visible-on-load off, so a placed one has to be shown
            // explicitly.
            container->getContainer()->setVisibility(true);
            return container;
        }

        // Every kind builds a journal panel titled with the kind's number.
        void registerJournalKinds()
        {
            // Starts at 1 because 0 is the kind of an empty container. The lambda captures the
            // number by value, so each creator keeps its own after the loop moves on.
            for (int kind = 1; kind < qvEditor::INTERFACE_CONTAINER_TYPE_COUNT; ++kind)
                qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE(kind), [kind] {
                    return new qvEditorTests::JournalPanel("kind " + std::to_string(kind));
                });
        }

        // Reduces the journal to building, deleting and placing, in the order they happened, so
        // that a test can compare the whole sequence without the other calls.
        std::vector<std::string> panelEvents() const
        {
            std::vector<std::string> events;
            for (const std::string& call : UiJournal::instance().calls)
                for (const char* prefix : {"build ", "delete ", "placed "})
                    if (call.compare(0, std::string(prefix).size(), prefix) == 0)
                        events.push_back(call);
            // A call is kept when it starts with one of the prefixes; since no call can start with
            // two of them, none is added twice.
            return events;
        }

        // Stays null in tests that create a container without placing it.
        qvWinUi::Window* host = nullptr;
    };

    TEST_F(Containers, TheFirstContainerOfTheProcessIsNumberZero)
    {
        // A process of its own, in which no container was made before.
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";
        // A failed expectation in the child process would not be counted here, so the child
        // reports through its exit code: 0 when both the name and the title's name carry number 0,
        // otherwise 1. _Exit ends it at once, without static destructors or exit handlers.
        EXPECT_EXIT(
            {
                InterfaceContainerManipulator* first = InterfaceContainerCreator::create();
                const bool named = text(first->getName()) == "CONTAINER_0" &&
                                   component("CONTAINER_0_TITLE") == first->getTitle();
                std::_Exit(named ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }

    TEST_F(Containers, AContainerIsATitleBarOverItsPanelCell)
    {
        // Left unplaced, so that the state right after creation can be checked.
        InterfaceContainerManipulator* container = InterfaceContainerCreator::create();
        const std::string name = text(container->getName());
        ASSERT_EQ(name.compare(0, 10, "CONTAINER_"), 0);
        InterfaceContainerManipulator* next = InterfaceContainerCreator::create();
        // The starting number depends on the tests run before, so only the step is checked. The
        // first ten characters are "CONTAINER_"; after "CONTAINER_4" the next must be
        // "CONTAINER_5".
        EXPECT_EQ(text(next->getName()), "CONTAINER_" + std::to_string(std::stoul(name.substr(10)) + 1));

        qvWinUi::Component* window = container->getContainer();
        ASSERT_EQ(window, component(name));
        EXPECT_EQ(window->getComponentType(), qvWinUi::WINDOW);
        EXPECT_EQ(InterfaceContainerManipulator::of(window), container);
        EXPECT_TRUE(window->isInitialized());
        EXPECT_FALSE(window->getVisibleOnLoad());
        EXPECT_EQ(window->getParentComponent(), nullptr);
        // An empty container has kind NONE and no panel; both change together once setAs succeeds.
        EXPECT_EQ(container->getType(), qvEditor::INTERFACE_CONTAINER_TYPE_NONE);
        EXPECT_EQ(container->getPanel(), nullptr);

        qvWinUi::GridLayout* grid = gridOf(window);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->getGridWidth(), 3u);
        EXPECT_EQ(grid->getGridHeight(), 2u);
        // Only the title row has a fixed height. A size of 0 means not fixed, which leaves the
        // remaining height to the panel row.
        EXPECT_EQ(grid->getFixedSizeRow(0), 27.f);
        EXPECT_EQ(grid->getFixedSizeRow(1), 0.f);
        for (uint32_t column = 0; column < 3; ++column)
            EXPECT_EQ(grid->getFixedSizeCol(column), 0.f);

        // The three parts of the title row, from left to right, each with the getter that should
        // return it and the column it should fill.
        const struct
        {
            const char* suffix;
            qvWinUi::COMPONENT_TYPE type;
            qvWinUi::Component* held;
            float column;
        } parts[] = {{"_LBAR", qvWinUi::TOOL_BAR, container->getLeftBar(), 0.f},
                     {"_TITLE", qvWinUi::STATIC, container->getTitle(), 1.f},
                     {"_RBAR", qvWinUi::TOOL_BAR, container->getRightBar(), 2.f}};
        for (const auto& part : parts)
        {
            qvWinUi::Component* c = component(name + part.suffix);
            // The lookup by name and the container's getter must lead to the same object, not
            // merely to two alike. ASSERT stops here because the lines below dereference the
            // pointer.
            ASSERT_EQ(c, part.held) << part.suffix;
            EXPECT_EQ(c->getComponentType(), part.type) << part.suffix;
            EXPECT_EQ(c->getParentComponent(), window) << part.suffix;
            EXPECT_TRUE(c->isInitialized()) << part.suffix;
            const qvMaths::Rectangle cells = grid->getComponentCellCoverage(c);
            EXPECT_EQ(cells.x, part.column) << part.suffix;
            EXPECT_EQ(cells.y, 0.f) << part.suffix;
            EXPECT_EQ(cells.width, 1.f) << part.suffix;
            EXPECT_EQ(cells.height, 1.f) << part.suffix;
            // The parts of the title row are not resizable, so their placement has no handle.
            EXPECT_EQ(grid->getPlacement(c)->resizeHandles[0], nullptr) << part.suffix;
        }
        auto* title = static_cast<qvWinUi::Static*>(container->getTitle());
        EXPECT_EQ(title->getAlignHorizontal(), qvWinUi::ALIGNMENT::CENTER);
        EXPECT_EQ(title->getAlignVertical(), qvWinUi::ALIGNMENT::CENTER);
        auto* right = static_cast<qvEditorTests::ItemToolBar*>(container->getRightBar());
        EXPECT_EQ(right->getItemOrigin(), qvWinUi::ALIGNMENT::BOTTOM_RIGHT);
        ASSERT_EQ(right->getItemCount(), 1u);
        EXPECT_EQ(text(right->getItem(0)->getLabel()), "x");
        auto* left = static_cast<qvEditorTests::ItemToolBar*>(container->getLeftBar());
        ASSERT_EQ(left->getItemCount(), 1u);
        EXPECT_EQ(text(left->getItem(0)->getLabel()), "View");
        // The item has no action of its own; its menu does the work, as the next test shows.
        EXPECT_FALSE(left->getItem(0)->getCallback());

        // Its removal erases all four components.
        InterfaceContainerManipulator::removeFromTab(container);
        // The empty suffix stands for the container window itself, so the loop covers the window
        // and its three parts.
        for (const char* suffix : {"", "_LBAR", "_TITLE", "_RBAR"})
            EXPECT_EQ(component(name + suffix), nullptr) << suffix;
    }

    TEST_F(Containers, TheViewMenuShowsEveryKindInItsOrder)
    {
        // Every kind needs a creator here, or choosing its entry would leave the container as it
        // was.
        registerJournalKinds();
        InterfaceContainerManipulator* container = placed(1, 1, 1, 1);
        auto* left = static_cast<qvEditorTests::ItemToolBar*>(container->getLeftBar());
        qvEditorTests::EntryContextMenu& view = left->item(0)->menu();
        EXPECT_EQ(view.getWidth(), 200.f);
        const std::vector<std::string> expected = {
            "Engine View", "-", "Log View", "-", "Camera View", "-", "Compositor View", "Graph Interaction View", "-",
            "Render Queues View", "-", "Buffers View", "Meshes View", "Samplers View", "Textures View", "-",
            "Materials View", "Shader Programs View", "Shaders View", "-", "Blend States View",
            "Depth Stencil States View", "Raster States View", "-", "Scripts View"};
        // Compares the separators as well as the entries, so moving a group fails the test even if
        // each entry still works.
        EXPECT_EQ(view.labels(), expected);

        // Plain numbers pin the values of the kind enum: a reordering of it fails here, although
        // code that uses the names would still compile. The 17 rows cover kinds 1 to 17 once each.
        const struct
        {
            const char* entry;
            int kind;
        } entries[] = {{"Engine View", 6},        {"Log View", 7},
                       {"Camera View", 3},        {"Compositor View", 4},
                       {"Graph Interaction View", 13}, {"Render Queues View", 11},
                       {"Buffers View", 2},       {"Meshes View", 9},
                       {"Samplers View", 12},     {"Textures View", 17},
                       {"Materials View", 8},     {"Shader Programs View", 15},
                       {"Shaders View", 16},      {"Blend States View", 1},
                       {"Depth Stencil States View", 5}, {"Raster States View", 10},
                       {"Scripts View", 14}};
        // Goes through the entries on one container. No two neighbours share a kind, so each
        // choice has to replace the panel of the one before.
        for (const auto& entry : entries)
        {
            ASSERT_TRUE(view.choose(entry.entry)) << entry.entry;
            EXPECT_EQ(int(container->getType()), entry.kind) << entry.entry;
            EXPECT_EQ(text(container->getTitle()->getLabel()), "kind " + std::to_string(entry.kind)) << entry.entry;
        }
    }

    // Covers three cases in turn: the first panel in an empty container, the same kind again, and
    // a change to another kind.
    TEST_F(Containers, SetAsBuildsTheNewPanelBeforeDeletingTheOldOne)
    {
        registerJournalKinds();
        InterfaceContainerManipulator* container = placed(1, 1, 1, 1);
        container->setAs(qvEditor::INTERFACE_CONTAINER_TYPE_BLEND_STATE);
        qvEditor::Interface* first = container->getPanel();
        ASSERT_NE(first, nullptr);
        qvWinUi::Component* root = first->getRoot();
        // The name is copied now because the root goes away with its panel, and the lookup at the
        // end still needs it.
        const std::string rootName = text(root->getComponentName());
        EXPECT_EQ(root->getParentComponent(), container->getContainer());
        EXPECT_TRUE(root->isInitialized());
        // The panel sits below the title row and spans its three columns: cell (0, 1), 3 wide and
        // 1 high.
        const qvMaths::Rectangle cells = gridOf(container->getContainer())->getComponentCellCoverage(root);
        EXPECT_EQ(cells.x, 0.f);
        EXPECT_EQ(cells.y, 1.f);
        EXPECT_EQ(cells.width, 3.f);
        EXPECT_EQ(cells.height, 1.f);
        EXPECT_EQ(gridOf(container->getContainer())->getPlacement(root)->resizeHandles[0], nullptr);
        EXPECT_EQ(text(container->getTitle()->getLabel()), "kind 1");

        UiJournal::instance().calls.clear();
        container->setAs(qvEditor::INTERFACE_CONTAINER_TYPE_BLEND_STATE);
        // Asking for the kind already shown neither rebuilds nor places anything, so the panel
        // keeps its state.
        EXPECT_TRUE(panelEvents().empty());
        EXPECT_EQ(container->getPanel(), first);

        container->setAs(qvEditor::INTERFACE_CONTAINER_TYPE_TEXTURE);
        // The new panel is built first and the old one deleted before the new one is placed, as
        // both use the same cell. A creator that fails can thus leave the old panel in place.
        EXPECT_EQ(panelEvents(), (std::vector<std::string>{"build kind 17", "delete kind 1", "placed kind 17"}));
        EXPECT_EQ(container->getType(), qvEditor::INTERFACE_CONTAINER_TYPE_TEXTURE);
        EXPECT_EQ(text(container->getTitle()->getLabel()), "kind 17");
        EXPECT_EQ(component(rootName), nullptr);
        // A normal change of panel logs nothing.
        EXPECT_TRUE(history().empty());
    }

    // A log view that notes, when it goes, how many script panels listen to the script tracker.
    class WatchedLogView : public qvEditor::LogInterface
    {
    public:
        // Runs while the container swaps panels, which makes the listener count at that moment
        // visible to the test.
        ~WatchedLogView() override
        {
            UiJournal::instance().record("log view deleted with " +
                                         std::to_string(qvEditor::ScriptUiDataTracker::getInstance()->getListenerCount()) +
                                         " script panel(s)");
        }
    };

    // Uses the real script panel, which registers with the script tracker, to check the building
    // order from the side of the panel being replaced.
    TEST_F(Containers, TheScriptsViewReplacesALogViewOnceTheScriptPanelExists)
    {
        qvEditor::ScriptInterface::registerCreator();
        qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE,
                                                     [] { return new WatchedLogView(); });
        InterfaceContainerManipulator* container = placed(1, 1, 1, 1);
        container->setAs(qvEditor::INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE);
        EXPECT_EQ(text(container->getTitle()->getLabel()), "Log / Commands");
        // Taken as text before the switch, since the component is gone when it is looked up again.
        const std::string logRoot = text(container->getPanel()->getRoot()->getComponentName());

        auto* left = static_cast<qvEditorTests::ItemToolBar*>(container->getLeftBar());
        ASSERT_TRUE(left->item(0)->menu().choose("Scripts View"));
        // A count of 1 proves that the script panel was already listening when the log view was
        // deleted. With the opposite order the log view would have recorded 0.
        EXPECT_EQ(UiJournal::instance().count("log view deleted with 1 script panel(s)"), 1u);
        EXPECT_EQ(int(container->getType()), 14);
        EXPECT_EQ(text(container->getTitle()->getLabel()), "Scripts");
        qvWinUi::Component* root = container->getPanel()->getRoot();
        // The prefix "EDITOR_SCRIPT_" is 14 characters long; whatever follows it is left open.
        EXPECT_EQ(text(root->getComponentName()).compare(0, 14, "EDITOR_SCRIPT_"), 0);
        EXPECT_EQ(root->getParentComponent(), container->getContainer());
        EXPECT_TRUE(root->isInitialized());
        EXPECT_EQ(component(logRoot), nullptr);
        EXPECT_EQ(qvEditor::EditorLogger::getInstance()->getHistory().size(), 0u);

        InterfaceContainerManipulator::removeFromTab(container);
        // Removing the container must delete its panel too, and the panel must leave the tracker.
        // This has to be checked before the tracker is destroyed in the next step.
        EXPECT_EQ(qvEditor::ScriptUiDataTracker::getInstance()->getListenerCount(), 0u);
        qvEditor::ScriptUiDataTracker::kill();
    }

    // Four requests that cannot be met must each leave a line in the log and keep the panel, its
    // kind and its title.
    TEST_F(Containers, AnUnknownKindIsLoggedAndChangesNothing)
    {
        qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE_BLEND_STATE,
                                                     [] { return new qvEditorTests::JournalPanel("blend"); });
        InterfaceContainerManipulator* container = placed(1, 1, 1, 1);
        // Kind 0 on an empty container is the kind it has.
        container->setAs(qvEditor::INTERFACE_CONTAINER_TYPE_NONE);
        // The same request is accepted silently here and logged further down, because by then the
        // container has another kind to lose.
        EXPECT_TRUE(history().empty());
        container->setAs(qvEditor::INTERFACE_CONTAINER_TYPE_BLEND_STATE);
        qvEditor::Interface* shown = container->getPanel();

        UiJournal::instance().calls.clear();
        // 18 is past the table; 0 is no panel; TEXTURE has no creator here.
        for (int kind : {18, 0, 17})
            container->setAs(qvEditor::INTERFACE_CONTAINER_TYPE(kind));
        // A creator that fails builds nothing either.
        qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE_BUFFER,
                                                     []() -> qvEditor::Interface* { return nullptr; });
        container->setAs(qvEditor::INTERFACE_CONTAINER_TYPE_BUFFER);
        // The lines follow the order of the requests: 18, 0 and 17 are refused as unknown, whereas
        // BUFFER has a creator and fails only when that returns null, which gives a message of its
        // own.
        EXPECT_EQ(history(), (std::vector<std::string>{UNKNOWN_KIND, UNKNOWN_KIND, UNKNOWN_KIND,
                                                       "[Editor] Could not build the panel 'Buffers'. Aborting."}));
        // Nothing was deleted either, so the old panel is not given up before a new one exists.
        EXPECT_TRUE(panelEvents().empty());
        EXPECT_EQ(container->getPanel(), shown);
        EXPECT_EQ(container->getType(), qvEditor::INTERFACE_CONTAINER_TYPE_BLEND_STATE);
        EXPECT_EQ(text(container->getTitle()->getLabel()), "blend");
    }

    // Of the four combinations of button and state tried here, only the release of the right
    // button may open the menu.
    TEST_F(Containers, TheTitleMenuOpensOnTheReleaseOfTheRightButton)
    {
        InterfaceContainerManipulator* container = placed(1, 1, 1, 1);
        qvWinUi::Component* title = container->getTitle();
        UiJournal::instance().calls.clear();
        // In order: right pressed, left pressed, left released.
        title->getClickCallback()(title, click(2, true));
        title->getClickCallback()(title, click(1, true));
        title->getClickCallback()(title, click(1, false));
        EXPECT_EQ(UiJournal::instance().count("popup "), 0u);

        title->getClickCallback()(title, click(2, false, qvMaths::Point(12.f, 7.f)));
        qvEditorTests::EntryContextMenu* titleMenu = menu("EDITOR_CONTAINER_TITLE_MENU");
        // Looked up only after the opening release, and asserted because its labels are read next.
        ASSERT_NE(titleMenu, nullptr);
        EXPECT_EQ(titleMenu->labels(),
                  (std::vector<std::string>{"Set fixed pixel width", "Set fixed pixel height", "-", "Add container above",
                                            "Add container left", "Add container right", "Add container under"}));
        // The click arrives relative to the title while the pop-up is opened in screen
        // coordinates, so (12, 7) has to be converted before the comparison.
        const qvMaths::Point screen = title->getCoordAbsoluteFromRelative(qvMaths::Point(12.f, 7.f));
        EXPECT_EQ(UiJournal::instance().calls.back(), "popup EDITOR_CONTAINER_TITLE_MENU " + qvTestSupport::num(screen.x) +
                                                          " " + qvTestSupport::num(screen.y));
        // Opened again, it holds the same entries once.
        title->getClickCallback()(title, click(2, false));
        // Seven counts the separator as well. Appending the entries at each opening would give 14.
        EXPECT_EQ(titleMenu->getItemCount(), 7u);
    }

    // Sets a pixel width through the resize pop-up and checks how it is divided among the columns
    // the container covers.
    TEST_F(Containers, AFixedWidthIsSharedByTheContainersColumns)
    {
        // The host has three columns and the container covers the first two, so the third shows
        // whether the change spills over.
        InterfaceContainerManipulator* container = placed(3, 2, 2, 2);
        qvWinUi::GridLayout* grid = gridOf(host);
        chooseTitleEntry(container, "Set fixed pixel width", qvMaths::Point(15.f, 5.f));

        qvWinUi::Component* popup = component("EDITOR_RESIZE_CONTAINER");
        auto* edit = static_cast<qvWinUi::EditBox*>(component("EDITOR_RESIZE_CONTAINER_EDIT"));
        auto* ok = static_cast<qvWinUi::Button*>(component("EDITOR_RESIZE_CONTAINER_OK"));
        // The creator's accessor and the lookup by name must give the same window.
        ASSERT_EQ(popup, InterfaceContainerCreatorInternals::getResizePopupWindow());
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(ok, nullptr);
        ASSERT_EQ(customPopups, std::vector<qvWinUi::Component*>{popup});
        // The pop-up opens with its top left corner at the clicked point, which is kept relative
        // to the title.
        EXPECT_EQ(customPositions[0].relativeTo, container->getTitle());
        EXPECT_EQ(customPositions[0].offset.x, 15.f);
        EXPECT_EQ(customPositions[0].offset.y, 5.f);
        EXPECT_EQ(customPositions[0].popupAnchor, qvWinUi::TOP_LEFT);
        EXPECT_EQ(customPositions[0].targetAnchor, qvWinUi::TOP_LEFT);
        // Focus comes last in the journal, so a number can be typed as soon as the pop-up is open.
        EXPECT_EQ(UiJournal::instance().calls.back(), "setFocus EDITOR_RESIZE_CONTAINER_EDIT");
        EXPECT_EQ(popup->getWidth(), 250.f);
        EXPECT_EQ(popup->getHeight(), 36.f);
        // The two parts fill the 250 by 36 window side by side: 200 for the box, then 50 for the
        // button.
        EXPECT_EQ(areaText(edit->getAreaInParent()), "0 0 200 36");
        EXPECT_EQ(areaText(ok->getAreaInParent()), "200 0 50 36");
        EXPECT_EQ(edit->getParentComponent(), popup);
        EXPECT_EQ(text(edit->getPlaceHolder()), "Pixel size (0 for unlimited)");
        EXPECT_TRUE(edit->getOnlyNumbers());
        EXPECT_EQ(text(ok->getLabel()), "Ok");

        // The expected widths fit a total of at least 60 divided by two columns: 30 is raised to
        // 60 and gives 30 each, 90 gives 45, and -100 counts as 100 and gives 50. Zero, and text
        // without a number, remove the fixed size.
        const struct
        {
            const char* typed;
            float each;
        } steps[] = {{"30", 30.f}, {"90", 45.f}, {"0", 0.f}, {"-100", 50.f}, {"px", 0.f}};
        for (const auto& step : steps)
        {
            edit->setLabel(step.typed);
            // Each accepted size hides the pop-up, so it is shown again before the next click;
            // otherwise the hidden state checked below could be left from the previous step.
            popup->setVisibility(true);
            ok->getButtonClickCallback()(ok);
            EXPECT_EQ(grid->getFixedSizeCol(0), step.each) << step.typed;
            EXPECT_EQ(grid->getFixedSizeCol(1), step.each) << step.typed;
            // The column outside the container stays free whatever was typed.
            EXPECT_EQ(grid->getFixedSizeCol(2), 0.f) << step.typed;
            EXPECT_EQ(text(edit->getLabel()), "") << step.typed;
            EXPECT_FALSE(popup->getVisibility()) << step.typed;
        }
        // The container also covers two rows, which a width must leave alone.
        EXPECT_EQ(grid->getFixedSizeRow(0), 0.f);

        // An empty box changes nothing and keeps the pop-up open; Enter acts as "Ok".
        popup->setVisibility(true);
        // The last step left the box empty, so this click has nothing to read.
        ok->getButtonClickCallback()(ok);
        EXPECT_TRUE(popup->getVisibility());
        edit->setLabel("90");
        // 13 is the key code of Enter; true stands for the press and false, further down, for the
        // release.
        key(edit, 13, true);
        EXPECT_EQ(grid->getFixedSizeCol(1), 45.f);
        EXPECT_FALSE(popup->getVisibility());
        // The release that follows finds the box emptied.
        key(edit, 13, false);
        EXPECT_EQ(grid->getFixedSizeCol(1), 45.f);
    }

    // The containers share one resize pop-up, so it has to remember which of them opened it and
    // whether a width or a height was asked for.
    TEST_F(Containers, AFixedHeightActsOnTheRowsOfTheContainerThatOpenedThePopupLast)
    {
        host = makeHost("CONTAINER_HOST", 2, 3);
        InterfaceContainerManipulator* tall = InterfaceContainerCreator::create();
        // The tall container covers all three rows of column 0 and the other one only row 0 of
        // column 1, so the two would give different row heights.
        gridOf(host)->addComponent(tall->getContainer(), 0, 0, 1, 3, true, true);
        InterfaceContainerManipulator* other = InterfaceContainerCreator::create();
        gridOf(host)->addComponent(other->getContainer(), 1, 0, 1, 1, true, true);

        // Opened for the other container first, then for the tall one without confirming in
        // between; the second opening must replace the first.
        chooseTitleEntry(other, "Set fixed pixel height");
        chooseTitleEntry(tall, "Set fixed pixel height");
        auto* edit = static_cast<qvWinUi::EditBox*>(component("EDITOR_RESIZE_CONTAINER_EDIT"));
        edit->setLabel("30");
        key(edit, 13, true);
        // The typed 30 is again raised to 60 and split over three rows, 20 each. Acting on the
        // other container would have changed row 0 alone.
        for (uint32_t row = 0; row < 3; ++row)
            EXPECT_EQ(gridOf(host)->getFixedSizeRow(row), 20.f) << row;
        // Column 0 belongs to the tall container too, so a height taken for a width would show
        // here.
        EXPECT_EQ(gridOf(host)->getFixedSizeCol(0), 0.f);
    }

    // Closing is refused without a question while the container is alone, and asks for
    // confirmation once it has a neighbour.
    TEST_F(Containers, TheLastContainerOfATabCannotBeClosed)
    {
        InterfaceContainerManipulator* alone = placed(2, 1, 1, 1);
        pressClose(alone);
        EXPECT_TRUE(yesNoTexts.empty());
        // Finding the manipulator through the component's name shows that the window still exists
        // and still belongs to it.
        EXPECT_EQ(InterfaceContainerManipulator::of(component(text(alone->getName()))), alone);

        InterfaceContainerManipulator* second = InterfaceContainerCreator::create();
        gridOf(host)->addComponent(second->getContainer(), 1, 0, 1, 1, true, true);
        // Set before the close button is pressed, because the stubbed question takes its answer
        // from here.
        answerYes = false;
        pressClose(alone);
        ASSERT_EQ(yesNoTexts, std::vector<std::string>{"Closing this container, are you sure ?"});
        // The question is anchored to the container being closed, top right corner on top right
        // corner.
        EXPECT_EQ(yesNoPositions[0].relativeTo, alone->getContainer());
        EXPECT_EQ(yesNoPositions[0].popupAnchor, qvWinUi::TOP_RIGHT);
        EXPECT_EQ(yesNoPositions[0].targetAnchor, qvWinUi::TOP_RIGHT);
        // No keeps it.
        EXPECT_EQ(gridOf(host)->getComponentAt(0u, 0u), alone->getContainer());
    }
}
