/*
 * Tests how a panel kind is named, how a panel is made for it, and how the popup choosers behave.
 * Creators are kept in a table shared by the whole program, so the fixtures that fill a slot empty
 * it again in TearDown. A created panel first receives what its tracker already holds, then hears
 * later additions until it is destroyed. Choosers are driven by calling the click callbacks of
 * their buttons directly, and their state is read back through the manipulator and the named
 * components.
 */
#include <qvEditor/tests/EditorTestSupport.h>

#include <qvEditor/log/LogInterface.h>
#include <qvEditor/panels/Interface.h>
#include <qvEditor/panels/InterfaceContainerType.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/panels/PopupList.h>
#include <qvEditor/panels/TrackedInterface.h>

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <array>
#include <memory>
#include <algorithm>
#include <string>

using qvEditorTests::text;

namespace
{
    TEST(PanelKinds, NamesConvertExactlyAndEveryKindShowsItsTitle)
    {
        struct Case
        {
            const char* name;
            qvEditor::INTERFACE_CONTAINER_TYPE type;
        };
        // The whole name must match, including case. "SHAD" is only the start of a name and
        // "SHADER_PROGRAM_" runs past one, so both give NONE, while "SHADER" is not mistaken for
        // the longer "SHADER_PROGRAM".
        const Case cases[] = {
            {"TEXTURE", qvEditor::INTERFACE_CONTAINER_TYPE_TEXTURE},
            {"texture", qvEditor::INTERFACE_CONTAINER_TYPE_NONE},
            {"SHADER", qvEditor::INTERFACE_CONTAINER_TYPE_SHADER},
            {"SHADER_PROGRAM", qvEditor::INTERFACE_CONTAINER_TYPE_SHADER_PROGRAM},
            {"SHADER_PROGRAM_", qvEditor::INTERFACE_CONTAINER_TYPE_NONE},
            {"SHAD", qvEditor::INTERFACE_CONTAINER_TYPE_NONE},
            {"", qvEditor::INTERFACE_CONTAINER_TYPE_NONE},
            {"LOG_COMMAND_LINE", qvEditor::INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE},
            {"SCRIPT", qvEditor::INTERFACE_CONTAINER_TYPE_SCRIPT},
        };
        for (const Case& c : cases)
            EXPECT_EQ(qvEditor::containerTypeFromName(c.name), c.type) << c.name;
        // A view that is not terminated where the name ends.
        EXPECT_EQ(qvEditor::containerTypeFromName(qvMemory::StringView("MESHES", 4)), qvEditor::INTERFACE_CONTAINER_TYPE_MESH);

        // Each row is name, menu entry and title, and its index is the numeric value of the kind.
        // A kind inserted in the enum therefore needs its row at the same position, and the array
        // size has to grow with it, because the indexing below is not checked.
        const std::array<std::array<const char*, 3>, 18> table{{
            {"", "", ""},
            {"BLEND_STATE", "Blend States View", "Blend States"},
            {"BUFFER", "Buffers View", "Buffers"},
            {"CAMERA", "Camera View", "Cameras"},
            {"COMPOSITOR", "Compositor View", "Compositors"},
            {"DEPTH_STENCIL", "Depth Stencil States View", "Depth Stencil States"},
            {"ENGINE", "Engine View", "Engine"},
            {"LOG_COMMAND_LINE", "Log View", "Log / Commands"},
            {"MATERIAL", "Materials View", "Materials"},
            {"MESH", "Meshes View", "Meshes"},
            {"RASTER_STATE", "Raster States View", "Raster States"},
            {"RENDER_QUEUE", "Render Queues View", "Render Queues"},
            {"SAMPLER", "Samplers View", "Samplers"},
            {"GRAPH_INTERACTION", "Graph Interaction View", "Graph Interaction"},
            {"SCRIPT", "Scripts View", "Scripts"},
            {"SHADER_PROGRAM", "Shader Programs View", "Shader Programs"},
            {"SHADER", "Shaders View", "Shaders"},
            {"TEXTURE", "Textures View", "Textures"},
        }};
        for (int kind = 0; kind < qvEditor::INTERFACE_CONTAINER_TYPE_COUNT; ++kind)
        {
            const auto info = qvEditor::getInterfaceContainerTypeInfo(qvEditor::INTERFACE_CONTAINER_TYPE(kind));
            EXPECT_EQ(text(info.name), table[size_t(kind)][0]);
            EXPECT_EQ(text(info.menuEntry), table[size_t(kind)][1]);
            EXPECT_EQ(text(info.title), table[size_t(kind)][2]);
            // Row 0 has an empty name, which the first table already covers.
            if (kind != 0)
            {
                EXPECT_EQ(qvEditor::containerTypeFromName(info.name), kind);
            }
        }
        // 18 is one past the last row, and such a number gives empty text.
        EXPECT_EQ(text(qvEditor::getInterfaceContainerTypeInfo(qvEditor::INTERFACE_CONTAINER_TYPE(18)).name), "");
    }

    // A tracked kind with a panel that writes what it lists, and a builder that can be made to fail.
    struct WidgetUiData
    {
        qvMemory::String name;
    };

    // The traits that the tracker and the panel are both built on: the description type they store
    // and pass on, and a list of choosers, which is empty here.
    struct WidgetKind
    {
        using Description = WidgetUiData;
        static constexpr std::array<const char*, 0> CHOOSERS{};
    };

    using WidgetTracker = qvEditor::UiDataTracker<WidgetKind>;

    // Records what the tracker reports. Only additions and clearing change the record, so erasing,
    // renaming or updating a resource would leave it as it was.
    class WidgetInterface : public qvEditor::TrackedInterface<WidgetKind>
    {
    public:
        qvMemory::StringView getTitle() override { return "Widgets"; }
        // The name is copied into a std::string, so the record stays readable whatever later
        // happens to the description.
        void onAdded(WidgetUiData* description) override { listed.push_back(text(description->name)); }
        void onErased(WidgetUiData*) override {}
        void onRenamed(const qvMemory::StringView&, WidgetUiData*) override {}
        void onUpdated(WidgetUiData*) override {}
        void onCleared() override { listed.clear(); }

        std::vector<std::string> listed;
    };

    // Builds the root window for a WidgetInterface. Both statics outlive a test: SetUp resets the
    // failure switch, but the counter runs on so that each window gets a new name. With a repeated
    // name createOrRetrieve could hand back an existing component.
    struct WidgetInterfaceCreator
    {
        static inline bool fail = false;
        static inline int counter = 0;
        static qvWinUi::Component* createInterface()
        {
            if (fail)
                return nullptr;
            const std::string name = "EDITOR_WIDGET_" + std::to_string(counter++);
            return qvWinUi::MainSystem::getInstance()->getComponentManager()->createOrRetrieve(name.c_str(),
                                                                                              qvWinUi::WINDOW);
        }
    };

    class PanelCreators : public qvEditorTests::EditorUiTest
    {
    protected:
        // Borrows the BUFFER slot for the widget kind. The failure switch is cleared here because
        // a test that sets it does not set it back.
        void SetUp() override
        {
            EditorUiTest::SetUp();
            WidgetInterfaceCreator::fail = false;
            qvEditor::InterfaceCreators::registerCreator(
                qvEditor::INTERFACE_CONTAINER_TYPE_BUFFER,
                &qvEditor::createTrackedInterface<WidgetInterface, WidgetInterfaceCreator, WidgetKind>);
        }

        // The slot and the tracker are both shared between tests. The slot gets an empty creator,
        // and the tracker is killed so that its descriptions and listeners do not reach the next
        // test, all before the base fixture shuts down.
        void TearDown() override
        {
            qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE_BUFFER, {});
            WidgetTracker::kill();
            EditorUiTest::TearDown();
        }

        // Ownership of the description passes to the tracker, which is created on first use if the
        // test has not touched it yet.
        void track(const char* name)
        {
            auto description = std::make_unique<WidgetUiData>();
            description->name = name;
            WidgetTracker::getInstance()->add(std::move(description));
        }
    };

    TEST_F(PanelCreators, ANewPanelListsEveryTrackedResourceAndLeavesTheTrackerWhenDestroyed)
    {
        for (const char* name : {"w1", "w2", "w3"})
            track(name);
        // The caller owns the created panel, and destroying it through this pointer is what the
        // second half of the test relies on.
        std::unique_ptr<qvEditor::Interface> panel(
            qvEditor::InterfaceCreators::create(qvEditor::INTERFACE_CONTAINER_TYPE_BUFFER));
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->getRoot(), nullptr);
        auto* widgets = static_cast<WidgetInterface*>(panel.get());
        // The order in which resources tracked earlier are reported is not part of the contract,
        // so the names are sorted before they are compared.
        std::sort(widgets->listed.begin(), widgets->listed.end());
        EXPECT_EQ(widgets->listed, (std::vector<std::string>{"w1", "w2", "w3"}));
        EXPECT_EQ(WidgetTracker::getInstance()->getListenerCount(), 1u);

        // This addition arrives through the listener and not through the first fill, so it lands
        // behind the three sorted names.
        track("w4");
        EXPECT_EQ(widgets->listed.back(), "w4");
        // The root goes away with the panel, so its name is copied first and used afterwards to
        // look the component up.
        const std::string root = text(panel->getRoot()->getComponentName());
        panel.reset();
        EXPECT_EQ(WidgetTracker::getInstance()->getListenerCount(), 0u);
        EXPECT_EQ(component(root), nullptr);
        // A later change reaches no destroyed panel (ASan would see it).
        track("w5");
    }

    TEST_F(PanelCreators, AFailedBuildAndAnUnregisteredKindGiveNoPanel)
    {
        track("w1");
        // The builder now returns null for the root. The result must be no panel at all, and no
        // listener may stay behind in the tracker, since it would belong to a panel that nobody
        // holds.
        WidgetInterfaceCreator::fail = true;
        EXPECT_EQ(qvEditor::InterfaceCreators::create(qvEditor::INTERFACE_CONTAINER_TYPE_BUFFER), nullptr);
        EXPECT_EQ(WidgetTracker::getInstance()->getListenerCount(), 0u);

        EXPECT_TRUE(qvEditor::InterfaceCreators::hasCreator(qvEditor::INTERFACE_CONTAINER_TYPE_BUFFER));
        EXPECT_FALSE(qvEditor::InterfaceCreators::hasCreator(qvEditor::INTERFACE_CONTAINER_TYPE_CAMERA));
        EXPECT_EQ(qvEditor::InterfaceCreators::create(qvEditor::INTERFACE_CONTAINER_TYPE_CAMERA), nullptr);
        // Kind 0 and numbers outside the table take no creator.
        auto never = []() -> qvEditor::Interface* { return new WidgetInterface(); };
        // A refused registration returns false and leaves nothing behind, so the later queries for
        // these kinds still find no creator and no panel.
        EXPECT_FALSE(qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE_NONE, never));
        EXPECT_FALSE(qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE(18), never));
        EXPECT_FALSE(qvEditor::InterfaceCreators::hasCreator(qvEditor::INTERFACE_CONTAINER_TYPE_NONE));
        EXPECT_EQ(qvEditor::InterfaceCreators::create(qvEditor::INTERFACE_CONTAINER_TYPE(18)), nullptr);
    }

    class Choosers : public qvEditorTests::EditorUiTest
    {
    protected:
        // Runs the button's callback at once with a button 1 press, without going through mouse
        // positions or event dispatch. It therefore works on a hidden window too.
        void press(qvWinUi::Component* button)
        {
            qvWinUi::ClickEventData click;
            click.button = 1;
            click.pressed = true;
            button->getClickCallback()(button, click);
        }

        // The manipulator holds its list as a plain component. The cast is valid because the
        // chooser creates it as a LIST_BOX, which the first test below checks.
        qvWinUi::ListBox* list(qvEditor::PopupListManipulator* chooser)
        {
            return static_cast<qvWinUi::ListBox*>(chooser->list);
        }
    };

    TEST_F(Choosers, TheWindowHoldsItsListAndButtonsInTheirCells)
    {
        // The names of the child components are the window name followed directly by a suffix,
        // with no separator before LISTBOX. Two choosers with different names therefore have
        // separate parts.
        qvEditor::PopupListManipulator* chooser = qvEditor::PopupListCreator::create("CAMERA_POP_UP_LIST");
        ASSERT_EQ(chooser->window, component("CAMERA_POP_UP_LIST"));
        // The window carries a pointer to its manipulator, which ties the shared components to one
        // set of callbacks.
        EXPECT_EQ(chooser->window->getData(), chooser);
        EXPECT_EQ(chooser->list, component("CAMERA_POP_UP_LISTLISTBOX"));
        EXPECT_EQ(chooser->list->getComponentType(), qvWinUi::LIST_BOX);
        EXPECT_EQ(chooser->ok, component("CAMERA_POP_UP_LISTOK_BUTTON"));
        EXPECT_EQ(chooser->cancel, component("CAMERA_POP_UP_LISTCANCEL_BUTTON"));
        EXPECT_FALSE(chooser->onChoice);
        EXPECT_FALSE(chooser->onCancel);
        EXPECT_EQ(chooser->target, nullptr);

        EXPECT_EQ(chooser->window->getWidth(), 200.f);
        EXPECT_EQ(chooser->window->getHeight(), 400.f);
        EXPECT_TRUE(chooser->window->getVisibleOnLoad());
        ASSERT_EQ(chooser->window->getLayout()->getType(), qvWinUi::GRID);
        auto* grid = static_cast<qvWinUi::GridLayout*>(chooser->window->getLayout());
        EXPECT_EQ(grid->getGridWidth(), 100u);
        EXPECT_EQ(grid->getGridHeight(), 100u);
        EXPECT_EQ(grid->getInternalBorder().x, 3.f);
        EXPECT_EQ(grid->getInternalBorder().y, 3.f);

        struct Cell
        {
            qvWinUi::Component* component;
            qvMaths::Rectangle cells;
        };
        // Rectangles are x, y, width and height in cells of the 100 by 100 grid. The list fills
        // rows 0 to 93 and both buttons start at row 93. Ok spans columns 14 to 50 and Cancel 54
        // to 90, which leaves a gap of four columns between them.
        for (const Cell& cell : {Cell{chooser->list, {0.f, 0.f, 100.f, 93.f}}, Cell{chooser->ok, {14.f, 93.f, 36.f, 6.f}},
                                 Cell{chooser->cancel, {54.f, 93.f, 36.f, 6.f}}})
        {
            const qvMaths::Rectangle coverage = grid->getComponentCellCoverage(cell.component);
            EXPECT_EQ(coverage.x, cell.cells.x);
            EXPECT_EQ(coverage.y, cell.cells.y);
            EXPECT_EQ(coverage.width, cell.cells.width);
            EXPECT_EQ(coverage.height, cell.cells.height);
            ASSERT_NE(grid->getPlacement(cell.component), nullptr);
            // Checks the first resize handle only: a null there means that the cell was placed
            // without one.
            EXPECT_EQ(grid->getPlacement(cell.component)->resizeHandles[0], nullptr);
        }
        EXPECT_EQ(text(chooser->ok->getLabel()), "Ok");
        EXPECT_EQ(text(chooser->cancel->getLabel()), "Cancel");
        for (qvWinUi::Component* button : {chooser->ok, chooser->cancel})
        {
            EXPECT_EQ(button->getMaxHeight(), 24.f);
            EXPECT_EQ(button->getMaxWidth(), -1.f);
            EXPECT_LE(button->getHeight(), 24.f);
        }
    }

    TEST_F(Choosers, OkNeedsASelectionAndACallbackAndCancelAlwaysCloses)
    {
        qvEditor::PopupListManipulator* chooser = qvEditor::PopupListCreator::create("CAMERA_POP_UP_LIST");
        list(chooser)->insertItem("cam A", nullptr);
        list(chooser)->insertItem("cam B", nullptr);
        chooser->window->setVisibility(true);

        // Without a callback, even with a selection, nothing happens.
        ASSERT_TRUE(list(chooser)->setSelected("cam B"));
        press(chooser->ok);
        EXPECT_TRUE(chooser->window->getVisibility());

        std::vector<std::string> chosen;
        // The name is copied while the callback runs, because a view does not own its text.
        chooser->onChoice = [&chosen](const qvMemory::StringView& name) { chosen.push_back(text(name)); };
        press(chooser->ok);
        EXPECT_EQ(chosen, std::vector<std::string>{"cam B"});
        EXPECT_FALSE(chooser->window->getVisibility());

        // Without a selection the chooser stays open and calls nothing.
        chooser->window->setVisibility(true);
        // Clearing the items also drops the selection, and inserting a new one does not select it.
        // The assertion below confirms this before Ok is pressed.
        list(chooser)->clearItems();
        list(chooser)->insertItem("cam C", nullptr);
        ASSERT_EQ(list(chooser)->getCurrentSelection(), nullptr);
        press(chooser->ok);
        // The count is still 1 from the earlier choice of "cam B", so this press added nothing.
        EXPECT_EQ(chosen.size(), 1u);
        EXPECT_TRUE(chooser->window->getVisibility());

        // Cancel without a callback closes; with one it hears the selection or an empty view.
        press(chooser->cancel);
        EXPECT_FALSE(chooser->window->getVisibility());
        std::vector<std::string> cancelled;
        chooser->onCancel = [&cancelled](const qvMemory::StringView& name) { cancelled.push_back(text(name)); };
        chooser->window->setVisibility(true);
        // Nothing is selected at this point, so the callback receives an empty view. The next
        // round selects "cam C" first and receives that name.
        press(chooser->cancel);
        list(chooser)->setSelected("cam C");
        chooser->window->setVisibility(true);
        press(chooser->cancel);
        EXPECT_FALSE(chooser->window->getVisibility());
        ASSERT_EQ(cancelled.size(), 2u);
        EXPECT_EQ(cancelled, (std::vector<std::string>{"", "cam C"}));
        // Cancelling must never reach onChoice, even with an item selected.
        EXPECT_EQ(chosen.size(), 1u);
    }

    TEST_F(Choosers, TwoChoosersOfOneNameShareTheComponentsAndTheSecondDrivesThem)
    {
        qvEditor::PopupListManipulator* first = qvEditor::PopupListCreator::create("MESH_POP_UP_LIST");
        // The same name retrieves the existing components, but a new manipulator is made for them.
        // The window's data pointer moves to it, while the first manipulator still exists and
        // keeps its pointers to the same parts.
        qvEditor::PopupListManipulator* second = qvEditor::PopupListCreator::create("MESH_POP_UP_LIST");
        ASSERT_NE(first, second);
        EXPECT_EQ(first->window, second->window);
        EXPECT_EQ(first->list, second->list);
        EXPECT_EQ(first->ok, second->ok);
        EXPECT_EQ(first->cancel, second->cancel);
        EXPECT_EQ(second->window->getData(), second);

        // The buttons now run the second manipulator's callbacks.
        int firstCalls = 0;
        int secondCalls = 0;
        first->onChoice = [&firstCalls](const qvMemory::StringView&) { ++firstCalls; };
        second->onChoice = [&secondCalls](const qvMemory::StringView&) { ++secondCalls; };
        // Both manipulators point to this one list, so the selection is common to them. Only the
        // choice of callback can tell them apart when Ok is pressed.
        static_cast<qvWinUi::ListBox*>(second->list)->insertItem("m", nullptr);
        static_cast<qvWinUi::ListBox*>(second->list)->setSelected("m");
        press(second->ok);
        EXPECT_EQ(firstCalls, 0);
        EXPECT_EQ(secondCalls, 1);
    }
}

namespace
{
    class RegisteredKinds : public qvEditorTests::EditorUiTest
    {
    protected:
        // Empties the log slot again, since the test expects to find no creator there before it
        // registers one.
        void TearDown() override
        {
            qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE, {});
            EditorUiTest::TearDown();
        }
    };

    TEST_F(RegisteredKinds, TheLogViewIsTheLogCommandLineKind)
    {
        // Logged before any panel exists, so the line can only show up if the new panel copies in
        // what the logger already holds.
        qvEditor::EditorLogger::getInstance()->addLine("before");
        EXPECT_FALSE(qvEditor::InterfaceCreators::hasCreator(qvEditor::INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE));
        qvEditor::LogInterface::registerCreator();
        std::unique_ptr<qvEditor::Interface> panel(
            qvEditor::InterfaceCreators::create(qvEditor::INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE));
        // Checks the real class of the panel, which the kind number alone would not prove.
        ASSERT_NE(dynamic_cast<qvEditor::LogInterface*>(panel.get()), nullptr);
        EXPECT_EQ(text(panel->getTitle()),
                  text(qvEditor::getInterfaceContainerTypeInfo(qvEditor::INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE).title));
        // The log control is found by name, as the root's component name plus "_LOG". Renaming
        // either one in the panel breaks this lookup.
        auto* log = static_cast<qvWinUi::LogWin*>(component(text(panel->getRoot()->getComponentName()) + "_LOG"));
        // The count is exact, so the logger has to be empty when the test starts. A line logged
        // during set-up or while the panel is built would make it fail.
        ASSERT_EQ(log->getLineCount(), 1u);
        EXPECT_EQ(text(log->getLine(0)), "before");
    }
}
