/*
 * Tests the compositor panel with GoogleTest through its named components: template layout, list
 * labels, the selection cascade, and the requests its buttons post. One fixture opens a fresh
 * panel per test and builds a sample compositor. A second, derived from it, adds helpers that
 * press buttons and confirm choosers. A press or a choice only queues a request; running both
 * sides applies it, after which the tracker's records and the panel's lists show the result.
 * Expectations on the panel therefore have to come after that run, and picks have to go from the
 * compositor down, since each list is filled by the selection above it.
 */
#include "CompositorTestSupport.h"
#include <qvEditor/tests/resourcePanels/PanelTemplateChecker.h>

#include <qvEditor/compositors/CompositorInterface.h>
#include <qvEditor/compositors/passes/PassWindowKinds.h>
#include <qvEditor/panels/PopupList.h>
#include <qvEditor/startup/EditorStartup.h>

#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/TargetOperations.h>

#include <fstream>
#include <string>
#include <vector>

namespace qvEditorTests
{
    namespace
    {
        using namespace qvEditor;

        // Prefix of the component names of the panel opened in SetUp. The trailing 0 is its
        // instance number, and a second panel opened beside it gets EDITOR_COMPOSITOR_1. Every
        // suffix in the tests is appended to such a prefix.
        constexpr const char* COMPOSITOR_PANEL_BASE = "EDITOR_COMPOSITOR_0";
        constexpr const char* OTHER_COMPOSITOR = "other";

        // Compositor panels as the containers make them, over the compositor messages' fixture.
        class CompositorPanelTest : public CompositorMessagesTest
        {
        protected:
            void SetUp() override
            {
                CompositorMessagesTest::SetUp();
                fillTargetPopupLists();
                // Has to come before the panel is opened: the counter goes into the component
                // names, and without the reset a panel opened after an earlier test would not be
                // number 0, so lookups through COMPOSITOR_PANEL_BASE would miss it.
                CompositorInterfaceCreator::resetInstanceCounter();
                CompositorInterface::registerCreator();
                panel = open(INTERFACE_CONTAINER_TYPE_COMPOSITOR);
                ASSERT_NE(panel, nullptr);
                // As its container does: shown and enabled states are those of loaded components.
                panel->getRoot()->loadWithChildren();
            }

            // Looks a component up by prefix plus suffix. A name that no component carries gives
            // null, and the helpers below dereference the result directly, so a misspelt suffix
            // crashes the test instead of failing an expectation.
            qvWinUi::Component* part(const char* suffix, const std::string& base = COMPOSITOR_PANEL_BASE) const
            {
                return component(base + suffix);
            }
            qvWinUi::ListBox* list(const char* suffix) const { return as<qvWinUi::ListBox>(std::string(COMPOSITOR_PANEL_BASE) + suffix); }
            std::vector<std::string> items(const char* suffix) const { return labels(part(suffix)); }
            std::string shown(const char* suffix) const { return text(part(suffix)->getLabel()); }
            // Label of the current selection, or "none" when nothing is selected. The word cannot
            // be mistaken for an entry in the numbered lists, because their labels start with a
            // position such as "01. ".
            std::string selected(const char* suffix) const
            {
                qvWinUi::ListBox::Item* item = list(suffix)->getCurrentSelection();
                return item != nullptr ? text(item->getLabel()) : std::string("none");
            }
            // Selects an entry the way a user does, so the panel reacts and fills the lists below.
            // The label must match in full, position included, and it changes when the record
            // moves.
            void pick(const char* suffix, const std::string& label) { select(part(suffix), label); }
            // The colour-target list has no selection callback: its selection is only read.
            void mark(const char* suffix, const std::string& label)
            {
                // A failed assertion leaves only this helper, and the calling test goes on. A
                // missing label therefore shows up first here, and possibly again in later
                // expectations.
                ASSERT_TRUE(list(suffix)->setSelected(qvMemory::StringView(label.data(), label.size()))) << label;
            }
            void press(const char* suffix) { click(part(suffix)); }

            // "edited": nodes "n0", "n1", "n2"; n1 holds operations "o0" (colour targets the back buffer and
            // two textures, a depth texture, two passes) and "o1".
            void buildEdited()
            {
                // The messages address nodes and operations by position, so the order of the steps
                // below fixes what the tests can rely on: n1 is node 1 and o0 is its operation 0.
                makeCompositor();
                for (const char* node : {"n0", "n1", "n2"})
                {
                    send(new CompositorAddNodeMessage(NAME));
                    // An added node goes to the end, so the last index is the one to rename. This
                    // needs the add to have reached the tracker by the time send returns; on an
                    // empty list, size() - 1 would wrap around.
                    const uint32_t at = uint32_t(tracker()->find(NAME)->nodes.size() - 1);
                    send(new CompositorRenameNodeMessage(NAME, node, at));
                }
                for (const char* operations : {"o0", "o1"})
                {
                    send(new CompositorAddOpMessage(NAME, 1));
                    // Operations are appended like nodes, here under node 1. The first round
                    // renames index 0 to o0 and the second index 1 to o1.
                    const uint32_t at = uint32_t(tracker()->find(NAME)->nodes[1]->operations.size() - 1);
                    send(new CompositorRenameOpMessage(NAME, operations, 1, at));
                }
                auto* textures = qvGraphics::TextureManager::getInstance();
                for (const char* target : {"t1", "t2"})
                {
                    // The textures are created and flagged as render targets before the messages
                    // below refer to them by name.
                    qvGraphics::Texture* texture = textures->createOrRetrieve(target);
                    texture->setRenderFlag(qvGraphics::RENDER_TARGET);
                }
                qvGraphics::Texture* depth = textures->createOrRetrieve("d");
                depth->setRenderFlag(qvGraphics::DEPTH_RENDER_TARGET);
                // The order of this list becomes the order of the colour targets: back buffer at
                // 0, t1 at 1, t2 at 2. The move and delete tests count on it.
                for (const char* target : {"QUENVAR_BACK_BUFFER", "t1", "t2"})
                    send(new CompositorAddTargetMessage(NAME, target, 1, 0));
                send(new CompositorSetDepthMessage(NAME, "d", 1, 0));
                // Both passes go to node 1, operation 0 and stay unnamed, so their list labels are
                // just "00. " and "01. ".
                send(new CompositorAddPassMessage(NAME, 1, 0));
                send(new CompositorAddPassMessage(NAME, 1, 0));
            }

            // Down to n1, o0 and the pass at `pass` (none: -1).
            void selectDown(int pass = -1)
            {
                // The order matters: the node list is empty until a compositor is picked, and the
                // operation list until a node is picked, so a label picked too early would not be
                // found.
                pick("_LIST", NAME);
                pick("_NODE_LIST", "01. n1");
                pick("_NODE_OP_LIST", "00. o0");
                // The label is computed with the panel's own function for an unnamed pass out of
                // two, so pass 1 gives "01. ". The temporary string lives until the end of the
                // whole call, long enough for getData() to be copied into the argument.
                if (pass >= 0)
                    pick("_OP_PASS_LIST", CompositorInterfaceCallbacks::listLabel(uint32_t(pass), 2, "").getData());
            }

            qvEditor::Interface* panel = nullptr;
        };

        // Compares the built panel with a table of its parts, then with the grids they sit in, and
        // lastly checks the pass windows, which are listed in PASS_WINDOW_KINDS and not in the
        // table.
        TEST_F(CompositorPanelTest, ItsTemplateBuildsEveryPartInItsCell)
        {
            // Each row holds suffix, type, label, parent suffix, then column, row, width and
            // height in the parent's grid; an empty parent means the panel itself. For example,
            // _NODE_LIST at 0, 0, 2, 6 covers columns 0 and 1 and rows 0 to 5 of _NODE_GROUP,
            // leaving row 6 for its "+" and "-".
            checkTemplateComponents(COMPOSITOR_PANEL_BASE, {
            {"_LIST_GROUP", qvWinUi::GROUP_BOX, "Existing Resources", "", 0, 0, 1, 3},
            {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
            {"_ADD", qvWinUi::BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
            {"_DEL", qvWinUi::BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
            {"_NAME_GROUP", qvWinUi::GROUP_BOX, "Naming", "", 1, 0, 4, 1},
            {"_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_NAME_GROUP", 0, 0, 1, 1},
            {"_NAME_OK", qvWinUi::BUTTON, "Change", "_NAME_GROUP", 1, 0, 1, 1},
            {"_SAVE_GROUP", qvWinUi::GROUP_BOX, "Saving", "", 5, 0, 1, 1},
            {"_SAVE", qvWinUi::BUTTON, "Save", "_SAVE_GROUP", 0, 0, 1, 1},
            {"_NODE_GROUP", qvWinUi::GROUP_BOX, "Nodes", "", 1, 1, 2, 1},
            {"_NODE_LIST", qvWinUi::LIST_BOX, "", "_NODE_GROUP", 0, 0, 2, 6},
            {"_NODE_ADD", qvWinUi::BUTTON, "+", "_NODE_GROUP", 0, 6, 1, 1},
            {"_NODE_DEL", qvWinUi::BUTTON, "-", "_NODE_GROUP", 1, 6, 1, 1},
            {"_NODE_UP", qvWinUi::BUTTON, "^", "_NODE_GROUP", 2, 4, 1, 1},
            {"_NODE_DOWN", qvWinUi::BUTTON, "v", "_NODE_GROUP", 2, 5, 1, 1},
            {"_NODE_NAME", qvWinUi::EDIT_BOX, "Name", "_NODE_GROUP", 3, 0, 2, 1},
            {"_NODE_NAME_OK", qvWinUi::BUTTON, "Ok", "_NODE_GROUP", 5, 0, 1, 1},
            {"_NODE_ACTIVE_CHECK", qvWinUi::CHECK_BOX, "Active", "_NODE_GROUP", 3, 1, 2, 1},
            {"_NODE_OP_LABEL", qvWinUi::STATIC, "Operations", "_NODE_GROUP", 3, 2, 2, 1},
            {"_NODE_OP_LIST", qvWinUi::LIST_BOX, "", "_NODE_GROUP", 3, 3, 2, 3},
            {"_NODE_OP_ADD", qvWinUi::BUTTON, "+", "_NODE_GROUP", 3, 6, 1, 1},
            {"_NODE_OP_DEL", qvWinUi::BUTTON, "-", "_NODE_GROUP", 4, 6, 1, 1},
            {"_NODE_OP_UP", qvWinUi::BUTTON, "^", "_NODE_GROUP", 5, 4, 1, 1},
            {"_NODE_OP_DOWN", qvWinUi::BUTTON, "v", "_NODE_GROUP", 5, 5, 1, 1},
            {"_OP_GROUP", qvWinUi::GROUP_BOX, "Operation", "", 3, 1, 3, 1},
            {"_OP_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_OP_GROUP", 0, 0, 5, 1},
            {"_OP_NAME_OK", qvWinUi::BUTTON, "Ok", "_OP_GROUP", 5, 0, 1, 1},
            {"_OP_TARGET_LABEL", qvWinUi::STATIC, "Color targets", "_OP_GROUP", 0, 1, 2, 1},
            {"_OP_PASS_LABEL", qvWinUi::STATIC, "Passes", "_OP_GROUP", 2, 1, 2, 1},
            {"_OP_TARGET_LIST", qvWinUi::LIST_BOX, "", "_OP_GROUP", 0, 2, 2, 3},
            {"_OP_TARGET_UP", qvWinUi::BUTTON, "^", "_OP_GROUP", 2, 3, 1, 1},
            {"_OP_TARGET_DOWN", qvWinUi::BUTTON, "v", "_OP_GROUP", 2, 4, 1, 1},
            {"_OP_TARGET_ADD", qvWinUi::BUTTON, "+", "_OP_GROUP", 0, 5, 1, 1},
            {"_OP_TARGET_DEL", qvWinUi::BUTTON, "-", "_OP_GROUP", 1, 5, 1, 1},
            {"_OP_PASS_LIST", qvWinUi::LIST_BOX, "", "_OP_GROUP", 3, 2, 2, 3},
            {"_OP_PASS_UP", qvWinUi::BUTTON, "^", "_OP_GROUP", 5, 3, 1, 1},
            {"_OP_PASS_DOWN", qvWinUi::BUTTON, "v", "_OP_GROUP", 5, 4, 1, 1},
            {"_OP_PASS_ADD", qvWinUi::BUTTON, "+", "_OP_GROUP", 3, 5, 1, 1},
            {"_OP_PASS_DEL", qvWinUi::BUTTON, "-", "_OP_GROUP", 4, 5, 1, 1},
            {"_OP_SPLIT1", qvWinUi::WINDOW, "", "_OP_GROUP", 0, 6, 6, 1},
            {"_OP_DEPTH_LABEL", qvWinUi::STATIC, "Depth Target", "_OP_GROUP", 0, 7, 2, 1},
            {"_OP_DEPTH_NAME_LABEL", qvWinUi::STATIC, "-", "_OP_GROUP", 0, 8, 2, 1},
            {"_OP_DEPTH_BUTTON", qvWinUi::BUTTON, "...", "_OP_GROUP", 2, 8, 1, 1},
            {"_OP_VIEWPORT_LABEL", qvWinUi::STATIC, "Viewport", "_OP_GROUP", 3, 7, 2, 1},
            {"_OP_VIEWPORT_NAME_LABEL", qvWinUi::STATIC, "-", "_OP_GROUP", 3, 8, 2, 1},
            {"_OP_VIEWPORT_BUTTON", qvWinUi::BUTTON, "...", "_OP_GROUP", 5, 8, 1, 1},
            {"_PASS_GROUP", qvWinUi::GROUP_BOX, "Pass", "", 1, 2, 2, 1},
            {"_PASS_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_PASS_GROUP", 0, 0, 3, 1},
            {"_PASS_NAME_BUTTON", qvWinUi::BUTTON, "Ok", "_PASS_GROUP", 3, 0, 1, 1},
            {"_PASS_SPLIT1", qvWinUi::WINDOW, "", "_PASS_GROUP", 0, 2, 4, 1},
            {"_PASS_CLEAR_CHECK", qvWinUi::CHECK_BOX, "Clear", "_PASS_GROUP", 0, 4, 1, 1},
            {"_PASS_COMPUTE_CHECK", qvWinUi::CHECK_BOX, "Compute", "_PASS_GROUP", 1, 4, 1, 1},
            {"_PASS_MONO_CHECK", qvWinUi::CHECK_BOX, "Mono", "_PASS_GROUP", 2, 4, 1, 1},
            {"_PASS_POST_CHECK", qvWinUi::CHECK_BOX, "Post", "_PASS_GROUP", 0, 5, 1, 1},
            {"_PASS_SCENE_CHECK", qvWinUi::CHECK_BOX, "Scene", "_PASS_GROUP", 1, 5, 1, 1},
            {"_PASS_INSTANCING_CHECK", qvWinUi::CHECK_BOX, "Instancing", "_PASS_GROUP", 2, 5, 1, 1},
            {"_PASS_RAYTRACING_CHECK", qvWinUi::CHECK_BOX, "Raytracing", "_PASS_GROUP", 0, 6, 1, 1}
            });
            // Each row starts with suffix, column count and row count and ends with two lists of
            // index and size, columns first, then rows. In the panel's own grid of 6 columns by 3
            // rows, {5, 100} can only be a column, and {0, 65} sizes the top row. Tracks without a
            // fixed size are simply not listed.
            checkTemplateGrids(COMPOSITOR_PANEL_BASE, {
                {"", 6, 3, 2, 2, {{0, 200}, {1, 400}, {3, 300}, {5, 100}}, {{0, 65}}},
                {"_LIST_GROUP", 2, 2, 2, 2, {}, {{1, 30}}},
                {"_NAME_GROUP", 2, 1, 2, 2, {{1, 100}}, {}},
                {"_SAVE_GROUP", 1, 1, 2, 2, {}, {}},
                {"_NODE_GROUP", 6, 7, 2, 2, {{2, 30}, {5, 30}}, {{0, 30}, {1, 30}, {2, 30}, {4, 30}, {5, 30}, {6, 30}}},
                {"_OP_GROUP", 6, 9, 2, 2, {{2, 30}, {5, 30}},
                 {{0, 30}, {1, 30}, {3, 30}, {4, 30}, {5, 30}, {6, 8}, {7, 30}, {8, 30}}},
                {"_PASS_GROUP", 4, 7, 2, 2, {{3, 30}}, {{0, 30}, {1, 12}, {2, 8}, {3, 12}, {4, 30}, {5, 30}, {6, 30}}},
            });
            auto* grid = static_cast<qvWinUi::GridLayout*>(component(COMPOSITOR_PANEL_BASE)->getLayout());
            // All pass windows share the same cells, columns 3 to 5 of row 2, to the right of the
            // pass group. They must therefore start hidden; selecting a pass brings up the one for
            // its type.
            for (const PassWindowKind& kind : PASS_WINDOW_KINDS)
            {
                SCOPED_TRACE(kind.window);
                qvWinUi::Component* window = part(kind.window);
                ASSERT_NE(window, nullptr);
                EXPECT_EQ(window->getParentComponent(), component(COMPOSITOR_PANEL_BASE));
                EXPECT_FALSE(window->getVisibility());
                const qvMaths::Rectangle cells = grid->getComponentCellCoverage(window);
                EXPECT_EQ(cells.x, 3.f);
                EXPECT_EQ(cells.y, 2.f);
                EXPECT_EQ(cells.width, 3.f);
                EXPECT_EQ(cells.height, 1.f);
                // The check box stores its pass type as an integer inside the data pointer, so
                // both sides are converted to intptr_t and nothing is dereferenced.
                EXPECT_EQ(intptr_t(part(kind.check)->getData()), intptr_t(kind.passType));
            }
            // The list's data pointer is the panel's root component, which leads from the list
            // back to the panel it belongs to, even with several panels open.
            EXPECT_EQ(part("_LIST")->getData(), component(COMPOSITOR_PANEL_BASE));
            EXPECT_EQ(text(panel->getTitle()), "Compositors");
        }

        // The creation window and its explorer are shared by all panels, whereas the other
        // components are numbered per panel. Opening a second panel must not rebuild the shared
        // ones, and closing it must remove only its own.
        TEST_F(CompositorPanelTest, OnlyTheFirstPanelBuildsTheCreationWindowAndClosingAPanelErasesItsWindows)
        {
            ASSERT_NE(component("EDITOR_VALIDATION_COMPOSITOR_CREATION"), nullptr);
            ASSERT_NE(component("EDITOR_COMPOSITOR_EXPLO"), nullptr);
            EXPECT_EQ(component("EDITOR_COMPOSITOR_EXPLO")->getParentComponent(),
                      component("EDITOR_VALIDATION_COMPOSITOR_CREATION"));
            // Kept before the second panel opens: a lookup by name alone would also succeed on a
            // rebuilt explorer, while the same address shows that the first one was left in place.
            qvWinUi::Component* explorer = component("EDITOR_COMPOSITOR_EXPLO");
            qvEditor::Interface* second = open(INTERFACE_CONTAINER_TYPE_COMPOSITOR);
            ASSERT_NE(component("EDITOR_COMPOSITOR_1"), nullptr);
            EXPECT_EQ(component("EDITOR_COMPOSITOR_EXPLO"), explorer);
            close(second);
            // These names carry the number 1, so they belong to the closed panel. The windows for
            // its passes have to go along with its lists.
            EXPECT_EQ(component("EDITOR_COMPOSITOR_1_SCENE_WIN"), nullptr);
            EXPECT_EQ(component("EDITOR_COMPOSITOR_1_SCENE_TRANSPARENT"), nullptr);
            EXPECT_EQ(component("EDITOR_COMPOSITOR_1_NODE_LIST"), nullptr);
            EXPECT_NE(component("EDITOR_VALIDATION_COMPOSITOR_CREATION"), nullptr);
            // A closed panel hears nothing more.
            makeCompositor(OTHER_COMPOSITOR);
            // The panel that is still open receives the new compositor. It is the only entry,
            // because this test never creates the default one.
            EXPECT_EQ(items("_LIST"), std::vector<std::string>{OTHER_COMPOSITOR});
        }

        // First checks the label function by itself, then a list long enough to need three digits,
        // where unpadded text would sort "100" before "99".
        TEST_F(CompositorPanelTest, LabelsPadPositionsSoThatLongListsKeepTheirOrder)
        {
            struct LabelCase
            {
                size_t position, count;
                const char* label;
            };
            // The width is that of the last position, count - 1, and at least two digits. With 100
            // entries the last position is 99, so "99. x"; with 101 it is 100, so "099. x". A
            // count of 0 still gives two digits, and a position wider than the count suggests,
            // such as 1000 of 3, is written in full.
            for (const LabelCase& row : std::vector<LabelCase>{{0, 1, "00. x"}, {9, 12, "09. x"}, {10, 12, "10. x"},
                                                                {123, 124, "123. x"}, {5, 150, "005. x"},
                                                                {99, 100, "99. x"}, {99, 101, "099. x"},
                                                                {0, 0, "00. x"}, {1000, 3, "1000. x"}})
                EXPECT_EQ(text(CompositorInterfaceCallbacks::listLabel(row.position, row.count, "x")), row.label)
                    << row.position << " of " << row.count;

            makeCompositor();
            // With 120 nodes the last position is 119, so all labels have three digits. The nodes
            // are unnamed, and their labels end after the position.
            for (int node = 0; node < 120; ++node)
                send(new CompositorAddNodeMessage(NAME));
            pick("_LIST", NAME);
            ASSERT_EQ(list("_NODE_LIST")->getItemCount(), 120u);
            // Each list item carries a pointer to its node record. Comparing the pointers proves
            // that item order equals node order, which labels of unnamed nodes could not show as
            // directly.
            for (uint32_t at = 0; at < 120; ++at)
                EXPECT_EQ(list("_NODE_LIST")->getItemFromIndex(at)->getAttachedData(),
                          tracker()->find(NAME)->nodes[at].get()) << at;
            // The selection position is the node's position: "v" on the 101st swaps it with the 102nd.
            pick("_NODE_LIST", "100. ");
            press("_NODE_DOWN");
            // The press has only queued the move at this point; neither the records nor the list
            // have changed yet.
            ASSERT_EQ(pendingRequests(), 1u);
            // The address is taken before the move runs. Moving reorders the owning pointers and
            // leaves the records where they are, so the same address must turn up at position 101.
            CompositorNodeUiData* moved = tracker()->find(NAME)->nodes[100].get();
            runBothSides();
            EXPECT_EQ(tracker()->find(NAME)->nodes[101].get(), moved);
            // The selection follows the record, not the row, and the label is rebuilt from the new
            // position, turning "100. " into "101. ".
            EXPECT_EQ(selected("_NODE_LIST"), "101. ");
        }

        // Walks down from compositor to pass, checking that each pick fills only what lies below
        // it, then sends changes that keep, move and erase the selected node.
        TEST_F(CompositorPanelTest, TheCascadeFillsEachLevelFromTheSelectionAbove)
        {
            buildEdited();
            EXPECT_EQ(items("_LIST"), std::vector<std::string>{NAME});
            EXPECT_TRUE(items("_NODE_LIST").empty());
            pick("_LIST", NAME);
            EXPECT_EQ(shown("_NAME_EDIT"), NAME);
            EXPECT_EQ(items("_NODE_LIST"), (std::vector<std::string>{"00. n0", "01. n1", "02. n2"}));
            // Filling a list selects nothing by itself, so controls that act on a node stay
            // disabled until the user picks one.
            EXPECT_EQ(selected("_NODE_LIST"), "none");
            EXPECT_FALSE(part("_NODE_ACTIVE_CHECK")->isEnabled());
            pick("_NODE_LIST", "01. n1");
            EXPECT_EQ(shown("_NODE_NAME"), "n1");
            EXPECT_TRUE(part("_NODE_ACTIVE_CHECK")->isEnabled());
            EXPECT_TRUE(as<qvWinUi::CheckBox>(std::string(COMPOSITOR_PANEL_BASE) + "_NODE_ACTIVE_CHECK")->isChecked());
            EXPECT_EQ(items("_NODE_OP_LIST"), (std::vector<std::string>{"00. o0", "01. o1"}));
            // Operations just added in the panel have no depth target or viewport yet.
            pick("_NODE_OP_LIST", "01. o1");
            EXPECT_EQ(shown("_OP_DEPTH_NAME_LABEL"), "-");
            EXPECT_EQ(shown("_OP_VIEWPORT_NAME_LABEL"), "-");
            pick("_NODE_OP_LIST", "00. o0");
            EXPECT_EQ(shown("_OP_NAME_EDIT"), "o0");
            EXPECT_EQ(items("_OP_TARGET_LIST"), (std::vector<std::string>{"00. QUENVAR_BACK_BUFFER", "01. t1", "02. t2"}));
            EXPECT_EQ(items("_OP_PASS_LIST"), (std::vector<std::string>{"00. ", "01. "}));
            EXPECT_EQ(shown("_OP_DEPTH_NAME_LABEL"), "d");
            pick("_OP_PASS_LIST", "01. ");
            // Passes added by message are clear passes, so picking one shows the window for
            // clearing and ticks the matching check box.
            EXPECT_TRUE(part("_CLEAR_WIN")->getVisibility());
            EXPECT_TRUE(as<qvWinUi::CheckBox>(std::string(COMPOSITOR_PANEL_BASE) + "_PASS_CLEAR_CHECK")->isChecked());

            // A reply on the selected compositor runs the whole cascade, keeping every selection whose
            // record is still there; the colour-target list keeps none.
            mark("_OP_TARGET_LIST", "01. t1");
            send(new CompositorAddPassMessage(NAME, 1, 0));
            EXPECT_EQ(selected("_NODE_LIST"), "01. n1");
            EXPECT_EQ(selected("_NODE_OP_LIST"), "00. o0");
            // The third pass was appended, so the selected one keeps position 1, and with three
            // entries the label still has two digits.
            EXPECT_EQ(selected("_OP_PASS_LIST"), "01. ");
            EXPECT_EQ(selected("_OP_TARGET_LIST"), "none");
            EXPECT_EQ(items("_OP_PASS_LIST").size(), 3u);
            EXPECT_TRUE(part("_CLEAR_WIN")->getVisibility());

            // Moving the selected node up keeps it selected at its new place, its operations shown.
            send(new CompositorUpNodeMessage(NAME, 1));
            // The message moved node 1 up, so n1 is now at position 0. The erase below has to use
            // that new index.
            EXPECT_EQ(selected("_NODE_LIST"), "00. n1");
            EXPECT_EQ(selected("_NODE_OP_LIST"), "00. o0");

            // Erasing it empties the levels below; its name stays in the edit.
            send(new CompositorEraseNodeMessage(NAME, 0));
            EXPECT_EQ(selected("_NODE_LIST"), "none");
            EXPECT_FALSE(part("_NODE_ACTIVE_CHECK")->isEnabled());
            // Being disabled is not enough: the box was ticked for n1 and has to lose the tick
            // when no node is selected.
            EXPECT_FALSE(as<qvWinUi::CheckBox>(std::string(COMPOSITOR_PANEL_BASE) + "_NODE_ACTIVE_CHECK")->isChecked());
            EXPECT_TRUE(items("_NODE_OP_LIST").empty());
            EXPECT_TRUE(items("_OP_TARGET_LIST").empty());
            EXPECT_TRUE(items("_OP_PASS_LIST").empty());
            EXPECT_EQ(shown("_OP_DEPTH_NAME_LABEL"), "-");
            EXPECT_EQ(shown("_NODE_NAME"), "n1");
        }

        // Covers changes that come from outside the panel: another compositor edited, the selected
        // one loaded again, and the whole tracker cleared.
        TEST_F(CompositorPanelTest, ChangesElsewhereLeaveThePanelAndALoadOrANewProjectEmptiesIt)
        {
            buildEdited();
            makeCompositor(OTHER_COMPOSITOR);
            // Picks the compositor with n1 and o0, not the one just created, so the message that
            // follows concerns a compositor that is not selected.
            selectDown(0);
            send(new CompositorAddNodeMessage(OTHER_COMPOSITOR));
            EXPECT_EQ(selected("_NODE_LIST"), "01. n1");
            EXPECT_EQ(items("_NODE_LIST").size(), 3u);

            // Reloaded from its file: the new node records are listed, none selected.
            const std::string path = absolute("edited.qvco");
            // The stream is a temporary, destroyed at the end of this statement, so the file is
            // written and closed before the load below reads it. The name inside matches the
            // selected compositor, which makes this a reload and not a second entry.
            std::ofstream(path) << R"({"name": "edited", "nodes": [{"name": "fromFile", "operations": []}]})";
            send(new LoadCompositorDeclMessage(qvMemory::StringView(path.c_str())));
            // Selections are kept by record, not by position or name. The load made new records,
            // so the old selection of n1 matches none of them.
            EXPECT_EQ(items("_NODE_LIST"), std::vector<std::string>{"00. fromFile"});
            EXPECT_EQ(selected("_NODE_LIST"), "none");
            EXPECT_TRUE(items("_NODE_OP_LIST").empty());

            // A node is selected again so that the clear below has a selection to remove at this
            // level too.
            pick("_NODE_LIST", "00. fromFile");
            tracker()->clear();
            for (const char* suffix : {"_LIST", "_NODE_LIST", "_NODE_OP_LIST", "_OP_TARGET_LIST", "_OP_PASS_LIST"})
                EXPECT_TRUE(items(suffix).empty()) << suffix;
            // The compositor's name goes as well, unlike the node name, which stays in its edit
            // when a node is erased.
            EXPECT_EQ(shown("_NAME_EDIT"), "");
        }
    }
}

namespace qvEditorTests
{
    namespace
    {
        using namespace qvEditor;

        // The panel's callbacks: what each posts for the selection the user made, the questions they ask
        // and the choosers they open, seen in the change the request makes once both sides ran.
        class CompositorPanelCallbackTest : public CompositorPanelTest
        {
        protected:
            // Pressed, then both sides run; whether a request was posted.
            bool pressAndRun(const char* suffix)
            {
                press(suffix);
                // Has to be read before both sides run, because the run takes the requests off the
                // queue. It also relies on the queue being empty before the press, or an earlier
                // request would be counted as this one's.
                const bool posted = pendingRequests() > 0;
                runBothSides();
                return posted;
            }

            // Reads the colour targets of node 1, operation 0 from the tracker's record, not from
            // the list box. It is bound to positions, so it gives o0's targets only while n1 and
            // o0 keep their places.
            static std::vector<std::string> targetNames()
            {
                std::vector<std::string> names;
                for (const qvMemory::String& name : tracker()->find(NAME)->nodes.at(1)->operations.at(0)->colorTargets)
                    names.push_back(text(name));
                return names;
            }

            // Plays the user's part in a chooser: selects an entry and calls the handler of "Ok"
            // directly. The window's data pointer leads to the popup's state, which holds the
            // list.
            static void confirm(const char* chooser, const char* entry)
            {
                qvWinUi::Component* window = qvWinUi::MainSystem::getInstance()->getComponentManager()->get(chooser);
                ASSERT_NE(window, nullptr);
                auto* popup = static_cast<PopupListManipulator*>(window->getData());
                auto* list = static_cast<qvWinUi::ListBox*>(popup->list);
                // An entry the chooser does not list is inserted first, since setSelected below
                // has to find its label.
                if (list->getItemFromLabel(entry) == nullptr)
                    list->insertItem(entry, nullptr);
                ASSERT_TRUE(list->setSelected(entry));
                PopupListCreator::onOk(popup);
            }
        };
    }
}

namespace qvEditorTests
{
    namespace
    {
        // Checks both reasons for a button to do nothing: no selection at its level, and a
        // selected entry already at the end it should move towards.
        TEST_F(CompositorPanelCallbackTest, MovesNeedTheirSelectionAndANeighbour)
        {
            buildEdited();
            // Nothing selected below the compositor: no button of a lower level posts.
            pick("_LIST", NAME);
            // "+" for nodes is not in this list, because adding a node needs only a compositor,
            // and one is selected here. Each press runs both sides, so one suffix cannot affect
            // the result of the next.
            for (const char* suffix : {"_NODE_UP", "_NODE_DOWN", "_NODE_DEL", "_NODE_NAME_OK", "_NODE_OP_ADD",
                                       "_NODE_OP_UP", "_OP_NAME_OK", "_OP_TARGET_ADD", "_OP_TARGET_DOWN",
                                       "_OP_DEPTH_BUTTON", "_OP_PASS_ADD", "_OP_PASS_DEL", "_OP_PASS_UP"})
                EXPECT_FALSE(pressAndRun(suffix)) << suffix;
            // The list above includes two delete buttons. Having no questions means the selection
            // is checked before the user is asked anything.
            EXPECT_TRUE(questions.empty());
            EXPECT_FALSE(component("DEPTH_TARGET_POP_UP_LIST")->getVisibility());

            // "v" on the second of three colour targets swaps it with the third.
            selectDown();
            mark("_OP_TARGET_LIST", "01. t1");
            EXPECT_TRUE(pressAndRun("_OP_TARGET_DOWN"));
            EXPECT_EQ(targetNames(), (std::vector<std::string>{"QUENVAR_BACK_BUFFER", "t2", "t1"}));
            // t1 has moved to position 2, the last one, so there is nothing to swap with. It has
            // to be marked again because the reply to the previous move refilled the list and
            // dropped its selection.
            mark("_OP_TARGET_LIST", "02. t1");
            EXPECT_FALSE(pressAndRun("_OP_TARGET_DOWN"));
            mark("_OP_TARGET_LIST", "00. QUENVAR_BACK_BUFFER");
            EXPECT_FALSE(pressAndRun("_OP_TARGET_UP"));

            pick("_NODE_LIST", "00. n0");
            EXPECT_FALSE(pressAndRun("_NODE_UP"));
            pick("_NODE_LIST", "02. n2");
            EXPECT_FALSE(pressAndRun("_NODE_DOWN"));
            // The refused "v" changed nothing, so n2 is still selected at position 2. Moving up
            // swaps it with n1 and puts it at position 1.
            EXPECT_TRUE(pressAndRun("_NODE_UP"));
            EXPECT_EQ(text(tracker()->find(NAME)->nodes[1]->name), "n2");
            EXPECT_EQ(selected("_NODE_LIST"), "01. n2");
        }

        // Presses all five delete buttons twice over in spirit: first with every question refused,
        // then the three innermost with the question accepted.
        TEST_F(CompositorPanelCallbackTest, DeletesAskFirstAndANoPostsNothing)
        {
            buildEdited();
            selectDown(1);
            // Marked last, since the target list is filled only once the operation has been
            // picked.
            mark("_OP_TARGET_LIST", "02. t2");
            answerYes = false;
            // A refused delete posts nothing, so no reply refreshes the panel and all selections,
            // the marked target included, last through the whole loop.
            for (const char* suffix : {"_DEL", "_NODE_DEL", "_NODE_OP_DEL", "_OP_TARGET_DEL", "_OP_PASS_DEL"})
                EXPECT_FALSE(pressAndRun(suffix)) << suffix;
            // Questions are recorded in the order of the presses. Those for node, target and pass
            // quote the list label, so the unnamed pass "01. " followed by the sentence's full
            // stop reads "01. .".
            EXPECT_EQ(questions, (std::vector<std::string>{"Deleting compositor 'edited'.\nAre you sure ?",
                                                           "Deleting Compositor Node 01. n1.\nAre you sure ?",
                                                           "Deleting Target Operation edited.\nAre you sure ?",
                                                           "Removing target 02. t2.\nAre you sure ?",
                                                           "Deleting Pass 01. .\nAre you sure ?"}));
            // The popup's bottom left corner is tied to the top left corner of the component it
            // relates to, which places it above the button that was pressed.
            for (const qvWinUi::NotificationPositionDescriptor& position : positions)
            {
                EXPECT_EQ(position.popupAnchor, qvWinUi::BOTTOM_LEFT);
                EXPECT_EQ(position.targetAnchor, qvWinUi::TOP_LEFT);
            }
            EXPECT_EQ(positions.back().relativeTo, part("_OP_PASS_DEL"));

            answerYes = true;
            // The accepted deletes go from the inside out. Removing o0 first would take its
            // targets and passes along and leave the other two buttons without a selection.
            EXPECT_TRUE(pressAndRun("_OP_TARGET_DEL"));
            EXPECT_EQ(targetNames(), (std::vector<std::string>{"QUENVAR_BACK_BUFFER", "t1"}));
            EXPECT_TRUE(pressAndRun("_OP_PASS_DEL"));
            EXPECT_EQ(tracker()->find(NAME)->nodes[1]->operations[0]->passes.size(), 1u);
            // With o0 gone, o1 moves down to index 0, which is why the expectation reads its name
            // there.
            EXPECT_TRUE(pressAndRun("_NODE_OP_DEL"));
            EXPECT_EQ(text(tracker()->find(NAME)->nodes[1]->operations.at(0)->name), "o1");
        }

        // Covers the controls that send a value, name edits and the active box, and the choosers,
        // where time passes between opening and choosing.
        TEST_F(CompositorPanelCallbackTest, EditsPostTheirValueAndTheChoosersTheSelectionAtTheChoice)
        {
            buildEdited();
            selectDown();
            // The edit holds the current name: "Ok" without typing renames to the same name.
            EXPECT_TRUE(pressAndRun("_OP_NAME_OK"));
            EXPECT_EQ(text(tracker()->find(NAME)->nodes[1]->operations[0]->name), "o0");
            part("_NODE_NAME")->setLabel("");
            EXPECT_TRUE(pressAndRun("_NODE_NAME_OK"));
            // An empty name is accepted and reaches the compositor itself, not just the tracker's
            // record. The list then shows the position alone.
            EXPECT_EQ(text(compositors()->get(NAME)->getNode(1)->getName()), "");
            EXPECT_EQ(selected("_NODE_LIST"), "01. ");

            tick(part("_NODE_ACTIVE_CHECK"), false);
            // Ticking only queues the request, as a press does, so both sides have to run before
            // the node's state can be read.
            runBothSides();
            EXPECT_FALSE(compositors()->get(NAME)->getNode(1)->getActive());
            EXPECT_FALSE(as<qvWinUi::CheckBox>(std::string(COMPOSITOR_PANEL_BASE) + "_NODE_ACTIVE_CHECK")->isChecked());

            // Adding a pass appends a clear pass, whatever is selected.
            pick("_OP_PASS_LIST", "00. ");
            EXPECT_TRUE(pressAndRun("_OP_PASS_ADD"));
            const auto& passes = tracker()->find(NAME)->nodes[1]->operations[0]->passes;
            // Fatal on purpose: the next line reads index 2, which exists only if the pass was
            // appended to the two already there.
            ASSERT_EQ(passes.size(), 3u);
            EXPECT_EQ(passes[2]->type, PASS_UI_CLEAR_TARGETS);

            // The depth chooser: the choice applies to the operations selected when it is made.
            press("_OP_DEPTH_BUTTON");
            EXPECT_TRUE(component("DEPTH_TARGET_POP_UP_LIST")->getVisibility());
            // Opening the chooser is not an edit yet; a request is posted only when the user
            // confirms an entry.
            EXPECT_EQ(pendingRequests(), 0u);
            pick("_NODE_OP_LIST", "01. o1");
            confirm("DEPTH_TARGET_POP_UP_LIST", "QUENVAR_DEPTH_BUFFER");
            runBothSides();
            // The chooser was opened while o0 was selected, but o1 was picked before confirming,
            // so the depth target lands on operation 1.
            EXPECT_NE(compositors()->get(NAME)->getNode(1)->getOperations(1)->getDepthTarget(), nullptr);
            EXPECT_EQ(shown("_OP_DEPTH_NAME_LABEL"), "QUENVAR_DEPTH_BUFFER");
            // With the compositor's selection gone, a choice posts nothing.
            press("_OP_TARGET_ADD");
            pick("_LIST", NAME);
            // Empties the list box directly, leaving the compositor itself in place. Only the
            // selection disappears, which is the case the confirmation below has to cope with.
            list("_LIST")->clearItems();
            confirm("RENDER_TARGET_POP_UP_LIST", "t1");
            EXPECT_EQ(pendingRequests(), 0u);
        }
    }
}
