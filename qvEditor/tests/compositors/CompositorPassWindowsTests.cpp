/*
 * Exercises the pass windows in both directions: user actions that become requests, and refreshes
 * that write a stored pass into the controls. Each test starts from one compositor with one node,
 * one operation and eight passes, and runs once over hand-made components and once in a real
 * compositor panel. The usual path is to select a pass, click or confirm something, count the
 * pending requests, and let runBothSides carry them out before the result is read. The renderer's
 * pass and the editor's stored description of it are separate objects, so a check names the one it
 * means through enginePass or storedPass.
 */
#include "CompositorTestSupport.h"

#include <qvEditor/compositors/CompositorInterface.h>

#include <qvEditor/compositors/passes/CompositorPassInterfaceCallbacks.h>
#include <qvEditor/compositors/passes/CompositorPassInterfaceCreator.h>
#include <qvEditor/compositors/passes/PassSettingRows.h>
#include <qvEditor/compositors/passes/PassWindowKinds.h>
#include <qvEditor/compositors/passes/PassWindowLayouts.h>
#include <qvEditor/panels/PopupList.h>

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/composition/RaytracingPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace qvEditorTests
{
    namespace
    {
        using namespace qvEditor;

        // For a real panel this has to equal the name that the container hands out first;
        // makePanel asserts it after opening one.
        constexpr const char* PASS_PANEL = "EDITOR_COMPOSITOR_0";
        // The name of the panel opened second. In a real panel its number comes from the
        // container's instance counter, so it holds only if the first panel was opened before it.
        constexpr const char* OTHER_PASS_PANEL = "EDITOR_COMPOSITOR_1";
        // The compositor's passes: the renderer's kind k at position k - 1, then a second compute pass.
        constexpr uint32_t SECOND_COMPUTE_PASS = 7;
        constexpr const char* PASS_SHADER = "pass shader";
        constexpr const char* PASS_BLEND = "pass blend";

        // Kinds count from 1 and positions from 0, so PASS_RAYTRACING, with the value 7, is found
        // at position 6. A kind of 0 would wrap around to 4294967295.
        uint32_t passPositionOf(qvGraphics::PASS_TYPE kind) { return uint32_t(kind) - 1; }

        // Pass windows over a compositor with a pass of every kind, in panels made of the components a
        // compositor panel gives them: its four lists, the seven kind boxes carrying their kind numbers, and
        // the pass name edit; or (the parameter true) in compositor panels as the containers make them, whose
        // refresh cascade also runs on every reply.
        class CompositorPassWindows : public CompositorMessagesTest, public ::testing::WithParamInterface<bool>
        {
        protected:
            void SetUp() override
            {
                // The base fixture is prepared first; googletest would not call its SetUp on its
                // own once this override exists.
                CompositorMessagesTest::SetUp();
                makeCompositor();
                // The order follows the address of a pass: the node must exist before an operation
                // can be added to node 0, and the operation before passes can be added to it.
                send(new CompositorAddNodeMessage(NAME));
                send(new CompositorAddOpMessage(NAME, 0));
                // Relies on the kinds being consecutive numbers from PASS_CLEAR_TARGETS to
                // PASS_RAYTRACING, with no gaps.
                for (int32_t kind = qvGraphics::PASS_CLEAR_TARGETS; kind <= int32_t(qvGraphics::PASS_RAYTRACING); ++kind)
                {
                    // Adding a pass does not say its kind, so a second message sets it at the
                    // position just filled. For kind 1 that is position 0, for kind 7 position 6.
                    send(new CompositorAddPassMessage(NAME, 0, 0));
                    send(new CompositorPassTypeMessage(NAME, 0, 0, uint32_t(kind - 1), kind));
                }
                // The eighth pass lands at position 7. Having two compute passes lets a test tell
                // "the selected pass" from "the pass of that kind".
                send(new CompositorAddPassMessage(NAME, 0, 0));
                send(new CompositorPassTypeMessage(NAME, 0, 0, SECOND_COMPUTE_PASS, int32_t(qvGraphics::PASS_COMPUTE)));
                // Must come before makePanel, which reads the stored passes and puts their
                // addresses into the pass list; storedPass uses at(), which throws for a position
                // that does not exist.
                refillStored();
                makePanel(PASS_PANEL);
            }

            // False stands for the hand-made components, true for a panel opened through its
            // container. Expectations branch on it where the panel's refresh after a reply changes
            // what the controls show.
            bool inRealPanel() const { return GetParam(); }

            // Can be called again for a second panel. The assertions inside leave only this
            // helper, not the calling test, as is usual for googletest assertions in a function.
            void makePanel(const std::string& base)
            {
                if (inRealPanel())
                {
                    // Only the first panel resets the counter and registers the creator. Resetting
                    // again for the second one would restart the numbering, and its name would no
                    // longer end in 1.
                    if (base == PASS_PANEL)
                    {
                        CompositorInterfaceCreator::resetInstanceCounter();
                        CompositorInterface::registerCreator();
                    }
                    qvEditor::Interface* panel = open(INTERFACE_CONTAINER_TYPE_COMPOSITOR);
                    ASSERT_NE(panel, nullptr);
                    // The tests find components by base name plus suffix, so a panel with another
                    // number would make later lookups miss. Checking it here puts the failure at
                    // its source.
                    ASSERT_EQ(text(panel->getRoot()->getComponentName()), base);
                    return;
                }
                // Puts the suffix behind the base name and returns the general component type;
                // callers cast to the type they have just asked for.
                auto make = [&](const char* suffix, qvWinUi::COMPONENT_TYPE type) {
                    const std::string name = base + suffix;
                    return components()->createOrRetrieve(qvMemory::StringView(name.data(), name.size()), type);
                };
                // The compositor's entry carries its stored description as data, while the node
                // and operation entries carry only the label "0".
                static_cast<qvWinUi::ListBox*>(make("_LIST", qvWinUi::LIST_BOX))->insertItem(NAME, tracker()->find(NAME));
                static_cast<qvWinUi::ListBox*>(make("_NODE_LIST", qvWinUi::LIST_BOX))->insertItem("0", nullptr);
                static_cast<qvWinUi::ListBox*>(make("_NODE_OP_LIST", qvWinUi::LIST_BOX))->insertItem("0", nullptr);
                auto* passes = static_cast<qvWinUi::ListBox*>(make("_OP_PASS_LIST", qvWinUi::LIST_BOX));
                // The bound is inclusive, giving eight entries labelled "0" to "7". Each carries
                // the address of its stored pass, so that description must outlive the list entry.
                for (uint32_t at = 0; at <= SECOND_COMPUTE_PASS; ++at)
                    passes->insertItem(std::to_string(at).c_str(), &storedPass(at));
                // The data pointer holds the kind number itself, cast to pointer size, and not an
                // address. It may be cast back to an integer but never dereferenced.
                for (const PassWindowKind& kind : PASS_WINDOW_KINDS)
                    make(kind.check, qvWinUi::CHECK_BOX)->setData(reinterpret_cast<void*>(intptr_t(kind.passType)));
                make("_PASS_NAME_EDIT", qvWinUi::EDIT_BOX);
                // The windows have to exist before the callbacks are bound, because binding looks
                // the components up by name and merely logs those it cannot find.
                loadPassWindows(base);
                CompositorPassInterfaceCreator::bindCallbacks(qvMemory::String(base.c_str()));
            }

            // Selects the whole address, from compositor down to pass, since a request needs all
            // four lists to have a selection.
            void selectPass(uint32_t at, const std::string& base = PASS_PANEL)
            {
                if (inRealPanel())
                {
                    // The lists fill as the user's selections run the cascade; the pass is selected alone.
                    select(component(base + "_LIST"), NAME);
                    // Node and operation have no name, so their labels in a real panel are just
                    // the number with its dot and space.
                    select(component(base + "_NODE_LIST"), "00. ");
                    select(component(base + "_NODE_OP_LIST"), "00. ");
                    // The label comes from the panel's own function, given the position and the
                    // total of eight passes, so the number is formatted just as it is in the list.
                    const std::string label = text(CompositorInterfaceCallbacks::listLabel(at, SECOND_COMPUTE_PASS + 1, ""));
                    ASSERT_TRUE(as<qvWinUi::ListBox>(base + "_OP_PASS_LIST")->setSelected(label.c_str()));
                    return;
                }
                // The second character tells the lists apart: "_LIST" has an L there and selects
                // the compositor by name, the other two have an N and select their entry "0".
                for (const char* list : {"_LIST", "_NODE_LIST", "_NODE_OP_LIST"})
                    ASSERT_TRUE(as<qvWinUi::ListBox>(base + list)->setSelected(list[1] == 'L' ? NAME : "0"));
                ASSERT_TRUE(as<qvWinUi::ListBox>(base + "_OP_PASS_LIST")->setSelected(std::to_string(at).c_str()));
            }

            // The pass list loses its selection, as after the selected pass was erased.
            void deselectPass()
            {
                auto* passes = as<qvWinUi::ListBox>(std::string(PASS_PANEL) + "_OP_PASS_LIST");
                // With nothing selected there is nothing to undo, so the helper can be called
                // repeatedly.
                if (qvWinUi::ListBox::Item* selected = passes->getCurrentSelection())
                {
                    // The label is copied because the item that holds it is about to be deleted.
                    // The deletion returns the item's data, which goes straight into a new entry
                    // with the same label; the entry is back, but unselected.
                    const qvMemory::String label(selected->getLabel());
                    passes->insertItem(label, passes->deleteItem(label));
                }
                ASSERT_EQ(passes->getCurrentSelection(), nullptr);
            }

            // Finds a component of whatever type by suffix, in the first panel unless another base
            // name is given.
            qvWinUi::Component* part(const char* suffix, const std::string& base = PASS_PANEL) const
            {
                return component(base + suffix);
            }
            qvWinUi::CheckBox* box(const char* suffix, const std::string& base = PASS_PANEL) const
            {
                return as<qvWinUi::CheckBox>(base + suffix);
            }
            std::string shown(const char* suffix) const { return text(part(suffix)->getLabel()); }

            // As the user's click: the box's state toggles, then its callback runs.
            void toggle(const char* suffix, const std::string& base = PASS_PANEL)
            {
                qvWinUi::CheckBox* check = box(suffix, base);
                ASSERT_NE(check, nullptr) << suffix;
                // The state changes before the callback runs, because the callback takes the box's
                // current state as what the user wants.
                check->setChecked(!check->isChecked());
                ASSERT_TRUE(bool(check->getCheckCallback())) << suffix;
                // The box passes itself in. The kind boxes share one callback, which reads its
                // kind from the component it receives.
                check->getCheckCallback()(check);
            }
            // Fails the test if the button is missing or unbound, so a test that expects no
            // request cannot pass merely because nothing was connected.
            void press(const char* suffix, const std::string& base = PASS_PANEL)
            {
                auto* button = as<qvWinUi::Button>(base + suffix);
                ASSERT_NE(button, nullptr) << suffix;
                ASSERT_TRUE(bool(button->getButtonClickCallback())) << suffix;
                button->getButtonClickCallback()(button);
            }
            // Only changes the text. Nothing is posted until the button belonging to the edit is
            // pressed and its callback reads the text.
            void type(const char* suffix, const char* typed) { part(suffix)->setLabel(typed); }

            // Collects the ticked boxes in the order of PASS_WINDOW_KINDS. Comparing the whole
            // list catches a second box left ticked as well as a missing tick.
            std::vector<std::string> tickedKinds() const
            {
                std::vector<std::string> ticked;
                for (const PassWindowKind& kind : PASS_WINDOW_KINDS)
                    if (box(kind.check)->isChecked())
                        ticked.emplace_back(kind.check);
                return ticked;
            }
            // Works like tickedKinds but for the windows, so an old window that stayed open beside
            // the new one makes the comparison fail.
            std::vector<std::string> visibleWindows() const
            {
                std::vector<std::string> visible;
                for (const PassWindowKind& kind : PASS_WINDOW_KINDS)
                    if (part(kind.window)->getVisibility())
                        visible.emplace_back(kind.window);
                return visible;
            }

            // The choosers are found by their own names without a panel's base name, so panels
            // share them. The window's data points to its manipulator; a missing window gives
            // null.
            static PopupListManipulator* chooser(const char* name)
            {
                qvWinUi::Component* window = qvWinUi::MainSystem::getInstance()->getComponentManager()->get(name);
                return window != nullptr ? static_cast<PopupListManipulator*>(window->getData()) : nullptr;
            }
            // The chooser's entry selected and its "Ok" pressed.
            static void confirm(const char* name, const char* entry)
            {
                // Asserts the chooser exists, then adds the entry if the list lacks it. A test can
                // therefore confirm a name the chooser did not offer, such as "before".
                PopupListManipulator* popup = chooser(name);
                ASSERT_NE(popup, nullptr);
                auto* list = static_cast<qvWinUi::ListBox*>(popup->list);
                if (list->getItemFromLabel(entry) == nullptr)
                    list->insertItem(entry, nullptr);
                ASSERT_TRUE(list->setSelected(entry));
                PopupListCreator::onOk(popup);
            }

            static qvGraphics::Pass* enginePass(uint32_t at)
            {
                // This is the renderer's pass, so it shows a change only after runBothSides has
                // carried the request over.
                return compositors()->get(NAME)->getNode(0)->getOperations(0)->getPass(at);
            }
            static PassUiData& storedPass(uint32_t at)
            {
                // This is the editor's own description, which the refresh functions read. Writing
                // to it directly posts no request.
                return *tracker()->find(NAME)->nodes.at(0)->operations.at(0)->passes.at(at);
            }
        };

        TEST_P(CompositorPassWindows, EveryBoundComponentHasItsCallbackAndTheIntervalRowsNone)
        {
            // Each callback found adds 1, as a bool converts to 0 or 1.
            size_t bound = 0;
            for (const PassWindowKind& kind : PASS_WINDOW_KINDS)
                bound += bool(box(kind.check)->getCheckCallback());
            for (const PassSettingRow& row : passSettingRows())
            {
                qvWinUi::Component* trigger = part(row.trigger);
                ASSERT_NE(trigger, nullptr) << row.trigger;
                // A row with onCheck has a check box as its trigger, otherwise the trigger is a
                // button. The casts rest on that distinction.
                bound += row.onCheck != nullptr ? bool(static_cast<qvWinUi::CheckBox*>(trigger)->getCheckCallback())
                                                : bool(static_cast<qvWinUi::Button*>(trigger)->getButtonClickCallback());
            }
            // Seven kind boxes plus 33 setting rows: 23 choosers, 5 check values and 5 buttons
            // that send typed values. A new row in the table changes this number and the 39 in the
            // test for missing components.
            EXPECT_EQ(bound, 40u);
            // The interval controls exist in the windows but have no behaviour bound to them, so
            // clicking them does nothing.
            for (const char* inert : {"_MONO_RQ_INTERVAL_BUTTON", "_SCENE_RQ_INTERVAL_BUTTON"})
                EXPECT_FALSE(bool(as<qvWinUi::Button>(std::string(PASS_PANEL) + inert)->getButtonClickCallback()));
            for (const char* inert : {"_MONO_RQ_CHECK", "_MONO_RQ_SPECIAL_CHECK", "_SCENE_RQ_CHECK", "_SCENE_RQ_SPECIAL_CHECK"})
                EXPECT_FALSE(bool(box(inert)->getCheckCallback())) << inert;
        }

        // The second panel has nothing selected: none of its controls may act on the first panel's pass.
        TEST_P(CompositorPassWindows, APanelsBindingsReadAndChangeOnlyItsOwnComponents)
        {
            // Opened second and left without a selection, so a request after its clicks could only
            // come from reading the first panel's lists.
            makePanel(OTHER_PASS_PANEL);
            selectPass(passPositionOf(qvGraphics::PASS_CLEAR_TARGETS));
            // Ticks the first panel's boxes from the stored clear pass, which gives the later
            // checks a known state to find unchanged.
            CompositorPassInterfaceCallbacks::refreshPass(&storedPass(0), PASS_PANEL);
            toggle("_PASS_COMPUTE_CHECK", OTHER_PASS_PANEL);
            toggle("_CLEAR_COLOR_CHECK", OTHER_PASS_PANEL);
            // A different number from the one typed into the first panel below, so reading the
            // wrong edit would show in the result.
            as<qvWinUi::Component>(std::string(OTHER_PASS_PANEL) + "_CLEAR_INDEX_EDIT")->setLabel("5");
            press("_CLEAR_INDEX_BUTTON", OTHER_PASS_PANEL);
            press("_COMPUTE_SHADER_BUTTON", OTHER_PASS_PANEL);
            EXPECT_EQ(pendingRequests(), 0u);
            // The second panel undoes its own click because its address is incomplete; the first
            // panel's ticks, checked next, must not be touched by that.
            EXPECT_FALSE(box("_PASS_COMPUTE_CHECK", OTHER_PASS_PANEL)->isChecked());
            EXPECT_EQ(tickedKinds(), std::vector<std::string>{"_PASS_CLEAR_CHECK"});
            EXPECT_TRUE(box("_CLEAR_COLOR_CHECK")->isChecked());

            // And the first panel's clicks post for its own selection.
            type("_CLEAR_INDEX_EDIT", "2");
            // The result must be 2, from this panel's edit, and not the 5 still standing in the
            // other one.
            press("_CLEAR_INDEX_BUTTON");
            runBothSides();
            EXPECT_EQ(static_cast<qvGraphics::ClearTargetsPass*>(enginePass(0))->getColorTargetIndex(), 2u);
        }

        TEST_P(CompositorPassWindows, AMissingComponentIsLoggedAndTheOthersAreStillBound)
        {
            // A number no panel here has, so the only components under this name are the two made
            // by hand below.
            const std::string base = "EDITOR_COMPOSITOR_9";
            components()->createOrRetrieve(qvMemory::StringView("EDITOR_COMPOSITOR_9_POST_BACK"), qvWinUi::CHECK_BOX);
            // A button where a check box belongs is no check box.
            components()->createOrRetrieve(qvMemory::StringView("EDITOR_COMPOSITOR_9_MONO_TRANSPARENT"), qvWinUi::BUTTON);
            CompositorPassInterfaceCreator::bindCallbacks(qvMemory::String(base.c_str()));
            EXPECT_TRUE(bool(box("_POST_BACK", base)->getCheckCallback()));
            const std::vector<std::string> lines = history();
            // Of the 40 components to bind only "_POST_BACK" is usable, which leaves 39 messages.
            // The button made under the check box's name counts among them.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.find("its callback is not bound") != std::string::npos; }),
                      39);
            // The message has to give the expected type and the full name, since a component does
            // exist under that name and only its type is wrong.
            EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& line) {
                                       return line.find("no check box 'EDITOR_COMPOSITOR_9_MONO_TRANSPARENT'") !=
                                              std::string::npos;
                                   }),
                      lines.end());
        }

        // Covers three cases in turn: no selection, the kind the pass already has, and a new kind.
        // Only the last one may post a request.
        TEST_P(CompositorPassWindows, AKindBoxAsksForItsUserDataKindOnlyWithACompleteAddressAndANewKind)
        {
            // Nothing selected: the click is undone.
            toggle("_PASS_SCENE_CHECK");
            EXPECT_FALSE(box("_PASS_SCENE_CHECK")->isChecked());
            EXPECT_EQ(pendingRequests(), 0u);

            selectPass(passPositionOf(qvGraphics::PASS_CLEAR_TARGETS));
            CompositorPassInterfaceCallbacks::refreshPass(&storedPass(0), PASS_PANEL);
            // The ticked kind cannot be switched off.
            toggle("_PASS_CLEAR_CHECK");
            // The click turned the box off and the callback turned it on again. A pass has one
            // kind at any time, so a kind is left only by choosing another.
            EXPECT_EQ(tickedKinds(), std::vector<std::string>{"_PASS_CLEAR_CHECK"});
            EXPECT_EQ(pendingRequests(), 0u);

            toggle("_PASS_SCENE_CHECK");
            // Checked before runBothSides: the ticks move to the new box at the click itself,
            // without waiting for the reply.
            EXPECT_EQ(tickedKinds(), std::vector<std::string>{"_PASS_SCENE_CHECK"});
            EXPECT_EQ(pendingRequests(), 1u);
            runBothSides();
            // Both copies are compared, as the renderer and the editor number this kind through
            // separate enumerations.
            EXPECT_EQ(enginePass(0)->getType(), qvGraphics::PASS_RENDER_SCENE);
            EXPECT_EQ(storedPass(0).type, PASS_UI_RENDER_SCENE);

            // Continues with another pass, at position 4, while the first one is already a scene
            // pass, so the kind change has to follow the new selection.
            selectPass(passPositionOf(qvGraphics::PASS_POST_PROCESS));
            toggle("_PASS_RAYTRACING_CHECK");
            runBothSides();
            EXPECT_EQ(enginePass(4)->getType(), qvGraphics::PASS_RAYTRACING);
            EXPECT_EQ(tickedKinds(), std::vector<std::string>{"_PASS_RAYTRACING_CHECK"});
        }

        // All seven boxes run the one callback, which reads the kind from the box's data, not its name.
        TEST_P(CompositorPassWindows, EveryKindBoxPostsTheKindItsDataCarries)
        {
            selectPass(SECOND_COMPUTE_PASS);
            // Makes name and data disagree on purpose: this box is called mono but now carries the
            // instancing kind. A callback that went by the name would produce a mono pass.
            box("_PASS_MONO_CHECK")->setData(reinterpret_cast<void*>(intptr_t(qvGraphics::PASS_INSTANCING)));
            // Each entry asks for a kind different from the one before it, because an unchanged
            // kind posts nothing. The pass starts as compute, so the clear box goes first, and the
            // altered mono box follows raytracing instead of instancing.
            const std::pair<const char*, qvGraphics::PASS_TYPE> clicks[] = {
                {"_PASS_CLEAR_CHECK", qvGraphics::PASS_CLEAR_TARGETS}, {"_PASS_COMPUTE_CHECK", qvGraphics::PASS_COMPUTE},
                {"_PASS_INSTANCING_CHECK", qvGraphics::PASS_INSTANCING}, {"_PASS_POST_CHECK", qvGraphics::PASS_POST_PROCESS},
                {"_PASS_SCENE_CHECK", qvGraphics::PASS_RENDER_SCENE}, {"_PASS_RAYTRACING_CHECK", qvGraphics::PASS_RAYTRACING},
                {"_PASS_MONO_CHECK", qvGraphics::PASS_INSTANCING}};
            for (const auto& [check, kind] : clicks)
            {
                // All boxes are cleared so that toggling the chosen one turns it on, whatever the
                // previous round left ticked.
                for (const PassWindowKind& each : PASS_WINDOW_KINDS)
                    box(each.check)->setChecked(false);
                toggle(check);
                runBothSides();
                EXPECT_EQ(enginePass(SECOND_COMPUTE_PASS)->getType(), kind) << check;
                // A panel's reply refreshes the pass: the box of its new kind is the one ticked.
                const char* ticked = check;
                // In a real panel the refresh ticks by the pass's kind. After the altered mono box
                // is clicked that is "_PASS_INSTANCING_CHECK", whereas without the refresh the
                // tick stays on the box that was clicked.
                for (const PassWindowKind& each : PASS_WINDOW_KINDS)
                    if (inRealPanel() && each.passType == kind)
                        ticked = each.check;
                EXPECT_EQ(tickedKinds(), std::vector<std::string>{ticked});
            }
        }

        TEST_P(CompositorPassWindows, CheckValuesPostTheNewStateForTheSelectedPass)
        {
            const std::pair<const char*, qvGraphics::PASS_TYPE> checks[] = {
                {"_CLEAR_COLOR_CHECK", qvGraphics::PASS_CLEAR_TARGETS}, {"_CLEAR_DEPTH_CHECK", qvGraphics::PASS_CLEAR_TARGETS},
                {"_MONO_TRANSPARENT", qvGraphics::PASS_MONO_MATERIAL}, {"_POST_BACK", qvGraphics::PASS_POST_PROCESS},
                {"_SCENE_TRANSPARENT", qvGraphics::PASS_RENDER_SCENE}};
            for (const auto& [check, kind] : checks)
            {
                SCOPED_TRACE(check);
                // The setting row gives the function that reads the stored value for this box, so
                // the loop needs no code of its own for each kind.
                const PassSettingRow& row = *passSettingRowOf(check);
                const uint32_t at = passPositionOf(kind);
                // Taken from the stored pass instead of being written into the table, so the test
                // holds whichever value a new pass starts with.
                const bool before = row.shownCheck(storedPass(at));
                // Without a complete address the box keeps the click's state.
                deselectPass();
                // Puts the box into the stored state, so that the toggle is known to lead to the
                // opposite one.
                box(check)->setChecked(before);
                toggle(check);
                EXPECT_EQ(pendingRequests(), 0u);
                EXPECT_EQ(box(check)->isChecked(), !before);

                selectPass(at);
                // The round without a selection left the box flipped. Unless it is set back, the
                // next toggle would ask for the value that is already stored.
                box(check)->setChecked(before);
                toggle(check);
                EXPECT_EQ(pendingRequests(), 1u);
                runBothSides();
                EXPECT_EQ(row.shownCheck(storedPass(at)), !before);
            }
        }

        TEST_P(CompositorPassWindows, AChooserOpensOnlyForACompleteAddressAndReplacesTheConfirmHandler)
        {
            // An object of every chosen kind under one name; the shader serves raytracing passes too.
            shaderWithProgram("chosen");
            // The choices travel by name, so an object called "chosen" is created in each of the
            // managers that a chooser may draw from.
            qvGraphics::MeshManager::getInstance()->createOrRetrieve("chosen");
            qvGraphics::CameraManager::getInstance()->createOrRetrieve("chosen");
            qvGraphics::BlendStateManager::getInstance()->createOrRetrieve("chosen");
            qvGraphics::RasterStateManager::getInstance()->createOrRetrieve("chosen");
            qvGraphics::DepthStencilStateManager::getInstance()->createOrRetrieve("chosen");
            qvGraphics::RenderQueueManager::getInstance()->createOrRetrieve("chosen");
            size_t choosers = 0;
            for (const PassSettingRow& row : passSettingRows())
            {
                // Check boxes and typed values have tests of their own; only rows that open a
                // chooser are followed here.
                if (row.family != PASS_SETTING_CHOOSER)
                    continue;
                SCOPED_TRACE(row.trigger);
                ++choosers;
                deselectPass();
                PopupListManipulator* popup = chooser(row.chooser);
                ASSERT_NE(popup, nullptr);
                bool previousRan = false;
                popup->onChoice = [&previousRan](const qvMemory::StringView&) { previousRan = true; };
                // Hidden first, because an earlier round may have left the window open and the
                // visibility check would then say nothing about this press.
                popup->window->setVisibility(false);
                press(row.trigger);
                EXPECT_FALSE(popup->window->getVisibility());
                // With no pass selected the old handler must still be in place, so confirming runs
                // the recorder.
                confirm(row.chooser, "before");
                EXPECT_TRUE(previousRan);
                previousRan = false;

                // The editor's enumeration and the renderer's do not agree on raytracing and scene
                // passes, so those two are mapped by name. The other kinds are converted by value.
                const uint32_t at = passPositionOf(row.kind == PASS_UI_RAYTRACING     ? qvGraphics::PASS_RAYTRACING
                                                   : row.kind == PASS_UI_RENDER_SCENE ? qvGraphics::PASS_RENDER_SCENE
                                                                                      : qvGraphics::PASS_TYPE(row.kind));
                selectPass(at);
                press(row.trigger);
                EXPECT_TRUE(popup->window->getVisibility());
                confirm(row.chooser, "chosen");
                // The recorder staying silent proves that the handler was replaced and not merely
                // added to.
                EXPECT_FALSE(previousRan);
                EXPECT_EQ(pendingRequests(), 1u);
                runBothSides();
                // Asks for the name as it is, with no "-" standing in for an empty one, so an
                // unset name could not be mistaken for a shown one.
                EXPECT_EQ(text(row.shownText(storedPass(at), PASS_SETTING_SHOWN_NAME_AS_IS, 0)), "chosen");
            }
            // Without this count, a row missing from the table would simply be skipped and the
            // test would still pass.
            EXPECT_EQ(choosers, 23u);
        }

        TEST_P(CompositorPassWindows, TheChoiceGoesToThePassSelectedWhenItIsConfirmed)
        {
            qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve(PASS_SHADER);
            selectPass(passPositionOf(qvGraphics::PASS_COMPUTE));
            press("_COMPUTE_SHADER_BUTTON");
            // The selection moves on while the chooser is open. The handler reads the address when
            // it is confirmed, so the shader goes to position 7 and not to position 1, where the
            // chooser was opened.
            selectPass(SECOND_COMPUTE_PASS);
            confirm("SHADER_POP_UP_LIST", PASS_SHADER);
            runBothSides();
            EXPECT_EQ(static_cast<qvGraphics::ComputePass*>(enginePass(SECOND_COMPUTE_PASS))->getShader(),
                      qvGraphics::ShaderManager::getInstanceRef().get(PASS_SHADER));
            // The pass that was selected when the chooser opened still has no shader.
            EXPECT_EQ(static_cast<qvGraphics::ComputePass*>(enginePass(1))->getShader(), nullptr);
            EXPECT_FALSE(chooser("SHADER_POP_UP_LIST")->window->getVisibility());
        }

        // It opened at the screen's top left, far from the panel.
        TEST_P(CompositorPassWindows, AChooserOpensBesideTheButtonThatAskedAndWholeOnTheScreen)
        {
            selectPass(passPositionOf(qvGraphics::PASS_COMPUTE));
            press("_COMPUTE_SHADER_BUTTON");
            PopupListManipulator* popup = chooser("SHADER_POP_UP_LIST");
            ASSERT_TRUE(popup->window->getVisibility());
            const qvMaths::Rectangle button = part("_COMPUTE_SHADER_BUTTON")->getAreaInScreen();
            const qvMaths::Rectangle placed = popup->window->getAreaInScreen();
            // The distance from the button's right edge to the chooser's left edge; the next line
            // measures the other side. With a button from 100 to 130 and a chooser at 132, the gap
            // on the right is 2. If the two overlap, both values are negative and the check fails.
            const float gapRight = placed.x - (button.x + button.width);
            const float gapLeft = button.x - (placed.x + placed.width);
            EXPECT_TRUE((gapRight >= 0.f && gapRight <= 4.f) || (gapLeft >= 0.f && gapLeft <= 4.f))
                << "chooser at " << placed.x << ", button " << button.x << " to " << button.x + button.width;
            // Together with the next line this demands that the chooser's height covers the
            // button's whole height, so the two stand side by side.
            EXPECT_LE(placed.y, button.y);
            EXPECT_GE(placed.y + placed.height, button.y + button.height);
            // The exact size is checked so that a chooser near an edge is moved onto the screen
            // and not shrunk to fit.
            EXPECT_EQ(placed.width, PopupListCreator::WIDTH);
            EXPECT_EQ(placed.height, PopupListCreator::HEIGHT);
            EXPECT_GE(placed.x, 0.f);
            EXPECT_GE(placed.y, 0.f);
            // The limits assume a screen of 1920 by 1080; the lower bounds above cover the left
            // and top edges.
            EXPECT_LE(placed.x + placed.width, 1920.f);
            EXPECT_LE(placed.y + placed.height, 1080.f);
        }

        TEST_P(CompositorPassWindows, TheLastPanelToOpenAChooserReceivesTheChoice)
        {
            qvGraphics::BlendStateManager::getInstance()->createOrRetrieve(PASS_BLEND);
            makePanel(OTHER_PASS_PANEL);
            selectPass(passPositionOf(qvGraphics::PASS_MONO_MATERIAL));
            selectPass(passPositionOf(qvGraphics::PASS_RENDER_SCENE), OTHER_PASS_PANEL);
            // Both buttons open the same chooser. The second press replaces the first panel's
            // handler, though the first panel keeps its own pass selected.
            press("_MONO_BLEND_BUTTON");
            press("_SCENE_BLEND_BUTTON", OTHER_PASS_PANEL);

            // "Ok" without an entry posts nothing and leaves the chooser open.
            PopupListManipulator* popup = chooser("BLEND_POP_UP_LIST");
            auto* list = static_cast<qvWinUi::ListBox*>(popup->list);
            // Inserted but not selected, so "Ok" has an entry in the list and still no choice to
            // pass on.
            list->insertItem(PASS_BLEND, nullptr);
            PopupListCreator::onOk(popup);
            EXPECT_EQ(pendingRequests(), 0u);
            EXPECT_TRUE(popup->window->getVisibility());

            confirm("BLEND_POP_UP_LIST", PASS_BLEND);
            // One request and not two, so the first panel's handler no longer runs.
            EXPECT_EQ(pendingRequests(), 1u);
            runBothSides();
            // Both passes are read as RenderScenePass, since the blend state is reached through
            // that type for the mono pass too.
            auto* scene = static_cast<qvGraphics::RenderScenePass*>(enginePass(passPositionOf(qvGraphics::PASS_RENDER_SCENE)));
            auto* mono = static_cast<qvGraphics::RenderScenePass*>(enginePass(passPositionOf(qvGraphics::PASS_MONO_MATERIAL)));
            qvGraphics::BlendState* chosen = qvGraphics::BlendStateManager::getInstance()->get(PASS_BLEND);
            EXPECT_EQ(scene->getBlendState(), chosen);
            EXPECT_NE(mono->getBlendState(), chosen);
        }

        TEST_P(CompositorPassWindows, ClearColourTextsAreReadAsFloatsAndKeptInTheEdits)
        {
            struct ColourCase
            {
                const char* typed[4];
                qvMaths::Vector expected;
            };
            // Text that starts with no number gives 0, as does an empty edit. In " 2.5e-1x" the
            // leading space is skipped and the trailing x ignored, leaving 0.25. "1e39" is beyond
            // the range of a float and becomes its largest value, about 3.4e38, while negative
            // values pass unchanged.
            const ColourCase cases[] = {
                {{"1", "0.5", "abc", ""}, {1.f, 0.5f, 0.f, 0.f}},
                {{" 2.5e-1x", "-0.5", "1e39", "0"}, {0.25f, -0.5f, 3.4028235e38f, 0.f}},
            };
            const char* edits[] = {"_CLEAR_R_EDIT", "_CLEAR_G_EDIT", "_CLEAR_B_EDIT", "_CLEAR_A_EDIT"};
            selectPass(passPositionOf(qvGraphics::PASS_CLEAR_TARGETS));
            for (const ColourCase& colour : cases)
            {
                for (size_t at = 0; at < 4; ++at)
                    type(edits[at], colour.typed[at]);
                press("_CLEAR_COLOR_BUTTON");
                runBothSides();
                const qvMaths::Vector& cleared = static_cast<qvGraphics::ClearTargetsPass*>(enginePass(0))->getClearColor();
                EXPECT_FLOAT_EQ(cleared.x, colour.expected.x);
                EXPECT_FLOAT_EQ(cleared.y, colour.expected.y);
                EXPECT_FLOAT_EQ(cleared.z, colour.expected.z);
                EXPECT_FLOAT_EQ(cleared.w, colour.expected.w);
                // A panel's reply refreshes the pass window: the edits then show the values read.
                const float read[] = {colour.expected.x, colour.expected.y, colour.expected.z, colour.expected.w};
                // Without a panel refresh the typed text stays, even "abc". In a real panel the
                // edits are rewritten from the stored values with six decimals, so "1" becomes
                // "1.000000" and "abc" becomes "0.000000".
                for (size_t at = 0; at < 4; ++at)
                    EXPECT_EQ(shown(edits[at]), inRealPanel() ? std::to_string(double(read[at])) : colour.typed[at]);
            }
        }

        TEST_P(CompositorPassWindows, CountsFollowTheIntegerRulesAndANegativeCountIsRefused)
        {
            selectPass(passPositionOf(qvGraphics::PASS_COMPUTE));
            // Three cases in one press: digits are read up to the first other character, giving
            // 12; a number too large stops at the 32-bit maximum; an empty edit counts as 0.
            type("_COMPUTE_X_EDIT", "12abc");
            type("_COMPUTE_Y_EDIT", " 99999999999");
            type("_COMPUTE_Z_EDIT", "");
            press("_COMPUTE_THREADS_BUTTON");
            runBothSides();
            auto* compute = static_cast<qvGraphics::ComputePass*>(enginePass(1));
            EXPECT_EQ(compute->getX(), 12u);
            EXPECT_EQ(compute->getY(), 4294967295u);
            EXPECT_EQ(compute->getZ(), 0u);

            // Only z is negative, yet no request is posted at all, so x and y are not sent without
            // it.
            type("_COMPUTE_Z_EDIT", "-3");
            press("_COMPUTE_THREADS_BUTTON");
            EXPECT_EQ(pendingRequests(), 0u);
            // A refused text stays in the edit, where the user can correct it.
            EXPECT_EQ(shown("_COMPUTE_Z_EDIT"), "-3");
            EXPECT_EQ(history().back(), "[Editor] Could not set the compute pass's thread groups z: '-3' is negative.");

            selectPass(passPositionOf(qvGraphics::PASS_RAYTRACING));
            // The three sizes are valid, so the refusal below can only come from the recursion
            // depth.
            for (const char* edit : {"_RAYTRACING_WIDTH_EDIT", "_RAYTRACING_HEIGHT_EDIT", "_RAYTRACING_DEPTH_EDIT"})
                type(edit, "1920");
            type("_RAYTRACING_RECURSION_EDIT", "-1");
            press("_RAYTRACING_UPDATE_BUTTON");
            EXPECT_EQ(pendingRequests(), 0u);
            EXPECT_NE(history().back().find("maximum recursion depth: '-1'"), std::string::npos);
            // Only the refused edit is corrected; the sizes typed earlier are still there and go
            // out with this press.
            type("_RAYTRACING_RECURSION_EDIT", "2");
            press("_RAYTRACING_UPDATE_BUTTON");
            runBothSides();
            auto* raytracing = static_cast<qvGraphics::RaytracingPass*>(enginePass(6));
            EXPECT_EQ(raytracing->getWidth(), 1920u);
            EXPECT_EQ(raytracing->getMaxTraceRecursionDepth(), 2u);
        }

        TEST_P(CompositorPassWindows, ANewClearPassShowsTheRenderersDefaults)
        {
            // The stored clear pass has had only its kind set, so what appears are the values it
            // started with. Floats show six decimals, while the index shows as a plain integer.
            CompositorPassInterfaceCallbacks::refreshPass(&storedPass(0), PASS_PANEL);
            EXPECT_EQ(shown("_CLEAR_R_EDIT"), "0.200000");
            EXPECT_EQ(shown("_CLEAR_G_EDIT"), "0.400000");
            EXPECT_EQ(shown("_CLEAR_B_EDIT"), "0.100000");
            EXPECT_EQ(shown("_CLEAR_A_EDIT"), "1.000000");
            EXPECT_EQ(shown("_CLEAR_INDEX_EDIT"), "0");
            EXPECT_TRUE(box("_CLEAR_COLOR_CHECK")->isChecked());
            EXPECT_TRUE(box("_CLEAR_DEPTH_CHECK")->isChecked());
            EXPECT_EQ(visibleWindows(), std::vector<std::string>{"_CLEAR_WIN"});
            EXPECT_EQ(tickedKinds(), std::vector<std::string>{"_PASS_CLEAR_CHECK"});
        }

        TEST_P(CompositorPassWindows, EachKindShowsItsWindowAloneWithItsNames)
        {
            // Written straight into the stored descriptions. A refresh reads from there, which
            // lets the test choose values without sending requests.
            storedPass(6).settingsOf<RaytracingSettings>()->width = 1920;
            storedPass(2).settingsOf<InstancingSettings>()->camera = "seen";
            // Each entry pairs a pass position with its window and its box. Consecutive entries
            // differ in kind, so each refresh after the first has to hide a window as well as show
            // one.
            const std::pair<uint32_t, std::pair<const char*, const char*>> kinds[] = {
                {5, {"_SCENE_WIN", "_PASS_SCENE_CHECK"}},       {6, {"_RAYTRACING_WIN", "_PASS_RAYTRACING_CHECK"}},
                {0, {"_CLEAR_WIN", "_PASS_CLEAR_CHECK"}},       {1, {"_COMPUTE_WIN", "_PASS_COMPUTE_CHECK"}},
                {2, {"_INSTANCING_WIN", "_PASS_INSTANCING_CHECK"}}, {3, {"_MONO_WIN", "_PASS_MONO_CHECK"}},
                {4, {"_POST_WIN", "_PASS_POST_CHECK"}}};
            for (const auto& [at, expected] : kinds)
            {
                storedPass(at).name = ("pass " + std::to_string(at)).c_str();
                CompositorPassInterfaceCallbacks::refreshPass(&storedPass(at), PASS_PANEL);
                EXPECT_EQ(visibleWindows(), std::vector<std::string>{expected.first});
                EXPECT_EQ(tickedKinds(), std::vector<std::string>{expected.second});
                EXPECT_EQ(shown("_PASS_NAME_EDIT"), "pass " + std::to_string(at));
            }
            EXPECT_EQ(storedPass(5).type, PASS_UI_RENDER_SCENE);
            EXPECT_EQ(storedPass(6).type, PASS_UI_RAYTRACING);
            // Other kinds have been refreshed since this window was shown, and its edit still
            // holds its value: a refresh writes only into the window of its own kind.
            EXPECT_EQ(shown("_RAYTRACING_WIDTH_EDIT"), "1920");
            // A compute shader shows as it is, blank for none; the other names show "-".
            EXPECT_EQ(shown("_COMPUTE_SHADER_NAME_LABEL"), "");
            EXPECT_EQ(shown("_INSTANCING_SHADER_NAME_LABEL"), "-");
            EXPECT_EQ(shown("_INSTANCING_CAM_NAME_LABEL"), "seen");
            // The queue name is compared with the stored one as it stands, whichever queue a new
            // mono pass begins with.
            EXPECT_EQ(shown("_MONO_RQ_SPECIAL"), text(storedPass(3).settingsOf<MonoMaterialSettings>()->renderQueue));
            EXPECT_EQ(pendingRequests(), 0u);
        }

        // Every shown setting of every kind, from descriptions whose values differ from each other and from
        // the templates' texts.
        TEST_P(CompositorPassWindows, EachKindsRefreshWritesEverySettingInItsForm)
        {
            *storedPass(0).settingsOf<ClearTargetsSettings>() = {{0.5f, -0.5f, 2.f, 0.f}, 3, true, false};
            auto& compute = *storedPass(1).settingsOf<ComputeSettings>();
            // The last value is the largest 32-bit number and would show as -1 if it were
            // formatted as a signed integer.
            compute = {"cs", 1, 2, 4294967295u};
            *storedPass(2).settingsOf<InstancingSettings>() = {"m", "", "c", "b", "", "d", 17};
            // The mono settings derive from the scene settings, so the shared part is assigned
            // through a reference to the base and the shader is set separately afterwards.
            auto& mono = *storedPass(3).settingsOf<MonoMaterialSettings>();
            static_cast<RenderSceneSettings&>(mono) = {"", true, "", "mb", "mr", ""};
            mono.shader = "ms";
            *storedPass(4).settingsOf<PostProcessSettings>() = {"", "pc", "pb", true};
            *storedPass(5).settingsOf<RenderSceneSettings>() = {"sq", true, "", "sb", "", "sd"};
            *storedPass(6).settingsOf<RaytracingSettings>() = {"", "rg", 1920, 1080, 1, 2};
            // Some names are left empty to tell the two forms apart: most labels show "-" for an
            // empty name, while the mono window's queue label stays blank.
            const std::pair<uint32_t, std::vector<std::pair<const char*, const char*>>> texts[] = {
                {0,
                 {{"_CLEAR_R_EDIT", "0.500000"}, {"_CLEAR_G_EDIT", "-0.500000"}, {"_CLEAR_B_EDIT", "2.000000"},
                  {"_CLEAR_A_EDIT", "0.000000"}, {"_CLEAR_INDEX_EDIT", "3"}}},
                {1,
                 {{"_COMPUTE_SHADER_NAME_LABEL", "cs"}, {"_COMPUTE_X_EDIT", "1"}, {"_COMPUTE_Y_EDIT", "2"},
                  {"_COMPUTE_Z_EDIT", "4294967295"}}},
                {2,
                 {{"_INSTANCING_MESH_NAME_LABEL", "m"}, {"_INSTANCING_SHADER_NAME_LABEL", "-"},
                  {"_INSTANCING_CAM_NAME_LABEL", "c"}, {"_INSTANCING_BLEND_NAME_LABEL", "b"},
                  {"_INSTANCING_RASTER_NAME_LABEL", "-"}, {"_INSTANCING_DEPTH_NAME_LABEL", "d"},
                  {"_INSTANCING_NUMBER_EDIT", "17"}}},
                {3,
                 {{"_MONO_SHADER_NAME_LABEL", "ms"}, {"_MONO_RQ_SPECIAL", ""}, {"_MONO_CAM_NAME_LABEL", "-"},
                  {"_MONO_BLEND_NAME_LABEL", "mb"}, {"_MONO_RASTER_NAME_LABEL", "mr"}, {"_MONO_DEPTH_NAME_LABEL", "-"}}},
                {4, {{"_POST_SHADER_NAME_LABEL", "-"}, {"_POST_BLEND_NAME_LABEL", "pb"}, {"_POST_CAM_NAME_LABEL", "pc"}}},
                {5,
                 {{"_SCENE_RQ_SPECIAL", "sq"}, {"_SCENE_CAM_NAME_LABEL", "-"}, {"_SCENE_BLEND_NAME_LABEL", "sb"},
                  {"_SCENE_RASTER_NAME_LABEL", "-"}, {"_SCENE_DEPTH_NAME_LABEL", "sd"}}},
                {6,
                 {{"_RAYTRACING_SHADER_NAME_LABEL", "rg"}, {"_RAYTRACING_RQ_NAME_LABEL", "-"},
                  {"_RAYTRACING_WIDTH_EDIT", "1920"}, {"_RAYTRACING_HEIGHT_EDIT", "1080"},
                  {"_RAYTRACING_DEPTH_EDIT", "1"}, {"_RAYTRACING_RECURSION_EDIT", "2"}}},
            };
            for (const auto& [at, expected] : texts)
            {
                // A text that no setting produces goes in first, so a label that the refresh skips
                // cannot pass by already holding the right value.
                for (const auto& [suffix, ignored] : expected)
                    part(suffix)->setLabel("stale");
                CompositorPassInterfaceCallbacks::refreshPass(&storedPass(at), PASS_PANEL);
                for (const auto& [suffix, written] : expected)
                    EXPECT_EQ(shown(suffix), written) << suffix;
            }
            // The clear pass was given true and then false after its index, and here the colour
            // box is expected off and the depth box on: the settings list depth before colour.
            const std::pair<const char*, bool> checks[] = {
                {"_CLEAR_COLOR_CHECK", false}, {"_CLEAR_DEPTH_CHECK", true}, {"_MONO_TRANSPARENT", true},
                {"_POST_BACK", true}, {"_SCENE_TRANSPARENT", true}};
            // Each box starts in the opposite state, so a refresh that leaves it alone is noticed.
            for (const auto& [suffix, checked] : checks)
                box(suffix)->setChecked(!checked);
            // Covers positions 0 to 6, one pass of each kind. The second compute pass at 7 would
            // add nothing.
            for (uint32_t at = 0; at < 7; ++at)
                CompositorPassInterfaceCallbacks::refreshPass(&storedPass(at), PASS_PANEL);
            for (const auto& [suffix, checked] : checks)
                EXPECT_EQ(box(suffix)->isChecked(), checked) << suffix;
            EXPECT_EQ(pendingRequests(), 0u);
        }

        TEST_P(CompositorPassWindows, NoPassUnticksTheKindsAndKeepsTheWindowAndAnUnknownKindOnlyItsName)
        {
            CompositorPassInterfaceCallbacks::refreshPass(&storedPass(1), PASS_PANEL);
            type("_COMPUTE_X_EDIT", "typed");
            // Null stands for no pass selected. The ticks go, but the last window stays open with
            // its contents, including text the user has typed and not sent.
            CompositorPassInterfaceCallbacks::refreshPass(nullptr, PASS_PANEL);
            EXPECT_TRUE(tickedKinds().empty());
            EXPECT_EQ(visibleWindows(), std::vector<std::string>{"_COMPUTE_WIN"});
            EXPECT_EQ(shown("_COMPUTE_X_EDIT"), "typed");

            // Made by default and given only a name, so its type is one that no pass window
            // belongs to.
            PassUiData unknown;
            unknown.name = "unknown";
            // Ticked by hand so that the test can see whether an unknown kind clears the boxes, as
            // a null pass does. It does not: only the name edit changes.
            box("_PASS_POST_CHECK")->setChecked(true);
            CompositorPassInterfaceCallbacks::refreshPass(&unknown, PASS_PANEL);
            EXPECT_EQ(shown("_PASS_NAME_EDIT"), "unknown");
            EXPECT_EQ(tickedKinds(), std::vector<std::string>{"_PASS_POST_CHECK"});
            EXPECT_EQ(visibleWindows(), std::vector<std::string>{"_COMPUTE_WIN"});
            EXPECT_EQ(shown("_COMPUTE_X_EDIT"), "typed");
            EXPECT_EQ(pendingRequests(), 0u);
        }

        TEST_P(CompositorPassWindows, TheMonoWindowEnablesItsNamedQueueRowAndDisablesItsIntervalRow)
        {
            // Enabling is part of the refresh and not of the layout, so it is checked only once a
            // mono pass has been shown.
            CompositorPassInterfaceCallbacks::refreshPass(&storedPass(3), PASS_PANEL);
            EXPECT_TRUE(part("_MONO_RQ_SPECIAL")->isEnabled());
            EXPECT_TRUE(part("_MONO_RQ_SPECIAL_BUTTON")->isEnabled());
            for (const char* interval : {"_MONO_RQ_MIN", "_MONO_RQ_MAX", "_MONO_RQ_INTERVAL_BUTTON"})
                EXPECT_FALSE(part(interval)->isEnabled()) << interval;
            // The scene window has the same two rows, but its refresh leaves both of them enabled.
            CompositorPassInterfaceCallbacks::refreshPass(&storedPass(5), PASS_PANEL);
            for (const char* scene : {"_SCENE_RQ_MIN", "_SCENE_RQ_MAX", "_SCENE_RQ_INTERVAL_BUTTON", "_SCENE_RQ_SPECIAL_BUTTON"})
                EXPECT_TRUE(part(scene)->isEnabled()) << scene;
        }
        // Each test of the suite runs for both values, so a behaviour that holds only with or only
        // without the panel's refresh fails in one of the two runs.
        INSTANTIATE_TEST_SUITE_P(OnTheirOwnAndInThePanel, CompositorPassWindows, ::testing::Values(false, true));
    }
}
