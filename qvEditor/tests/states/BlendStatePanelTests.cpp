/*
 * Operates the blend state panel through its own components and follows each edit along its path:
 * the component posts a request, the engine side applies it to the renderer's state, and the reply
 * updates the tracker's description and the panels that show it. Until runBothSides() is called
 * the request only waits, which is why tests look at pendingRequests() first and at the results
 * afterwards. Log lines are read from the end of history(). Further tests cover the expanded
 * templates, the creation window shared by the panels, and requests posted directly to the engine
 * to reach cases the panel itself would stop.
 */
#include "BlendStateTestSupport.h"
#include <qvEditor/tests/resourcePanels/PanelTemplateChecker.h>

#include <qvEditor/states/BlendStateKind.h>

#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    using Panel = qvEditorTests::BlendStatePanelTest;

    // The seven combos of one target. The names end in an underscore because the target's number
    // is appended: "_SRC_EDIT_" for target 3 is "_SRC_EDIT_3".
    const char* const COMBOS[] = {"_SRC_EDIT_",    "_DEST_EDIT_",   "_OP_EDIT_",    "_SRC_A_EDIT_",
                                  "_DEST_A_EDIT_", "_OP_A_EDIT_", "_W_MASK_EDIT_"};

    // Opens panel 0 for each test; a test that needs a second panel opens it itself. The assertion
    // in SetUp() keeps the test body from running without a panel.
    class BlendStatePanel : public Panel
    {
    protected:
        void SetUp() override
        {
            Panel::SetUp();
            ASSERT_NE(openBlend(), nullptr);
        }

        // The panel shown as the program shows it, so that enabling and focus reach the back-end.
        void loadPanel(int panel = 0) { part("", panel)->loadWithChildren(); }

        // The state has to exist in the list before it can be selected, so creation comes first.
        // Selecting is what makes the panel show it and lets the edits act on it.
        void createAndSelect(const std::string& name, int panel = 0)
        {
            createState(name);
            select(part("_LIST", panel), name);
        }

        // Asks the renderer, not the tracker; null means that the engine has no state of that
        // name.
        qvGraphics::BlendState* state(const char* name) { return states()->get(name); }
    };

    // Checks two templates: the main window, expanded once, and the block of a render target,
    // expanded eight times with the target's number in place of $id$.
    TEST_F(BlendStatePanel, TheMainAndTargetTemplatesAreExpandedAsDescribed)
    {
        using Row = qvEditorTests::TemplateComponentRow;
        const std::string root = "EDITOR_BLEND_0";
        EXPECT_EQ(text(panels[0]->getTitle()), "Blend States");
        EXPECT_EQ(part("")->getComponentType(), qvWinUi::WINDOW);
        EXPECT_EQ(text(part("")->getLabel()), "Blend States");
        EXPECT_EQ(part("_LIST")->getData(), part(""));
        // After suffix, type, label and parent come column, row, column span and row span. The
        // list group takes the left column over all three rows, and the other groups share the two
        // columns beside it.
        const std::vector<Row> main = {
            {"_LIST_GROUP", qvWinUi::GROUP_BOX, "Existing Resources", "", 0, 0, 1, 3},
            {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
            {"_ADD", qvWinUi::BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
            {"_DEL", qvWinUi::BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
            {"_NAME_GROUP", qvWinUi::GROUP_BOX, "Naming", "", 1, 0, 1, 1},
            {"_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_NAME_GROUP", 0, 0, 1, 1},
            {"_NAME_OK", qvWinUi::BUTTON, "Change", "_NAME_GROUP", 1, 0, 1, 1},
            {"_SAVE_GROUP", qvWinUi::GROUP_BOX, "Saving", "", 2, 0, 1, 1},
            {"_SAVE", qvWinUi::BUTTON, "Save", "_SAVE_GROUP", 0, 0, 1, 1},
            {"_GLOBAL_GROUP", qvWinUi::GROUP_BOX, "General", "", 1, 1, 2, 1},
            {"_A_COVERAGE_CHECK", qvWinUi::CHECK_BOX, "Alpha To Coverage", "_GLOBAL_GROUP", 0, 0, 1, 1},
            {"_INDEPENDENT_CHECK", qvWinUi::CHECK_BOX, "Independent Blend", "_GLOBAL_GROUP", 1, 0, 1, 1},
            {"_TARGETS_WIN", qvWinUi::WINDOW, "", "", 1, 2, 2, 1},
        };
        qvEditorTests::checkTemplateComponents(root, main);
        // The pairs are index and size, for columns and then for rows. Column 1 and row 2 of the
        // main grid are not listed; the targets window lies in that row and spans columns 1 and 2.
        qvEditorTests::checkTemplateGrids(root, {
                                                    {"", 3, 3, 2.f, 2.f, {{0, 200.f}, {2, 100.f}}, {{0, 65.f}, {1, 65.f}}},
                                                    {"_LIST_GROUP", 2, 2, 2.f, 2.f, {}, {{1, 30.f}}},
                                                    {"_NAME_GROUP", 2, 1, 2.f, 2.f, {{1, 100.f}}, {}},
                                                    {"_SAVE_GROUP", 1, 1, 2.f, 2.f, {}, {}},
                                                    {"_GLOBAL_GROUP", 2, 1, 0.f, 0.f, {}, {}},
                                                    {"_TARGETS_WIN", 4, 2, 2.f, 2.f, {}, {}},
                                                });
        // One target: the enable box in row 0, then seven rows with a label in column 0 and its
        // combo in column 1, which makes the eight rows of the grid. The first row has a null
        // parent and zeros for its place, because the place depends on the target's number and is
        // compared separately in the loop below.
        const std::vector<Row> target = {
            {"_TARGET_$id$", qvWinUi::GROUP_BOX, "Target $id$", nullptr, 0, 0, 0, 0},
            {"_TARGET_ENABLE_$id$", qvWinUi::CHECK_BOX, "Enable", "_TARGET_$id$", 1, 0, 1, 1},
            {"_SRC_LABEL_$id$", qvWinUi::STATIC, "Blend Src :", "_TARGET_$id$", 0, 1, 1, 1},
            {"_SRC_EDIT_$id$", qvWinUi::COMBO_BOX, "", "_TARGET_$id$", 1, 1, 1, 1},
            {"_DEST_LABEL_$id$", qvWinUi::STATIC, "Blend Dest :", "_TARGET_$id$", 0, 2, 1, 1},
            {"_DEST_EDIT_$id$", qvWinUi::COMBO_BOX, "", "_TARGET_$id$", 1, 2, 1, 1},
            {"_OP_LABEL_$id$", qvWinUi::STATIC, "Blend Op :", "_TARGET_$id$", 0, 3, 1, 1},
            {"_OP_EDIT_$id$", qvWinUi::COMBO_BOX, "", "_TARGET_$id$", 1, 3, 1, 1},
            {"_SRC_A_LABEL_$id$", qvWinUi::STATIC, "Blend Src Alpha :", "_TARGET_$id$", 0, 4, 1, 1},
            {"_SRC_A_EDIT_$id$", qvWinUi::COMBO_BOX, "", "_TARGET_$id$", 1, 4, 1, 1},
            {"_DEST_A_LABEL_$id$", qvWinUi::STATIC, "Blend Dest Alpha :", "_TARGET_$id$", 0, 5, 1, 1},
            {"_DEST_A_EDIT_$id$", qvWinUi::COMBO_BOX, "", "_TARGET_$id$", 1, 5, 1, 1},
            {"_OP_A_LABEL_$id$", qvWinUi::STATIC, "Blend Op Alpha :", "_TARGET_$id$", 0, 6, 1, 1},
            {"_OP_A_EDIT_$id$", qvWinUi::COMBO_BOX, "", "_TARGET_$id$", 1, 6, 1, 1},
            {"_W_MASK_LABEL_$id$", qvWinUi::STATIC, "Write Mask :", "_TARGET_$id$", 0, 7, 1, 1},
            {"_W_MASK_EDIT_$id$", qvWinUi::COMBO_BOX, "", "_TARGET_$id$", 1, 7, 1, 1},
        };
        // Target 5, for example, belongs in column 5 % 4 = 1 and row 5 / 4 = 1 of the targets
        // window, whose grid has four columns and two rows.
        for (int id = 0; id < 8; ++id)
        {
            SCOPED_TRACE(id);
            qvEditorTests::checkTemplateComponents(root, target, std::to_string(id));
            qvEditorTests::checkTemplateGrids(root, {{"_TARGET_$id$", 2, 8, 2.f, 2.f, {{0, 100.f}}, {}}},
                                              std::to_string(id));
            // The targets window places target n at column n mod 4, row n div 4.
            qvEditorTests::checkTemplateComponents(
                root, {{"_TARGET_$id$", qvWinUi::GROUP_BOX, "Target $id$", "_TARGETS_WIN", uint32_t(id % 4),
                        uint32_t(id / 4), 1, 1}},
                std::to_string(id));
        }
    }

    // The panel counter only rises, so the name of a closed panel does not come back while the
    // program runs. The shared window must outlast the panels, including the one that built it.
    TEST_F(BlendStatePanel, OnlyTheFirstPanelBuildsTheSharedWindowAndNumbersAreNotGivenBack)
    {
        qvWinUi::Component* window = creation("EDITOR_VALIDATION_");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(text(window->getLabel()), "Blend State Creation");
        auto* explorer = as<qvWinUi::FileExplorer>("EDITOR_BLEND_EXPLO");
        ASSERT_NE(explorer, nullptr);
        // Asserted because filter 0 is read right after.
        ASSERT_EQ(explorer->getFilterCount(), 1u);
        EXPECT_EQ(text(explorer->getFilter(0).label), "Blend state Decl Files");
        EXPECT_EQ(text(explorer->getFilter(0).extension), "qvbs");
        EXPECT_TRUE(explorer->getFollowSelfDir());
        // The blend state's explorer alone stays outside its creation window.
        EXPECT_NE(explorer->getParentComponent(), window);

        qvEditor::Interface* second = openBlend();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(text(second->getRoot()->getComponentName()), "EDITOR_BLEND_1");
        EXPECT_EQ(creation("EDITOR_VALIDATION_"), window);
        // Still one filter: opening the second panel did not set the explorer up again.
        EXPECT_EQ(explorer->getFilterCount(), 1u);

        // Both panels are closed, the builder of the shared window last, so that none is open when
        // the third is made. The third is still numbered 2, and it finds the same window as
        // before.
        close(second);
        close(panels[0].get());
        EXPECT_EQ(part("", 0), nullptr);
        qvEditor::Interface* third = openBlend();
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(text(third->getRoot()->getComponentName()), "EDITOR_BLEND_2");
        EXPECT_EQ(creation("EDITOR_VALIDATION_"), window);
    }

    // Follows one creation to all the places it must reach, then tries the same name twice more:
    // as a request to the engine and as a reply to the panels.
    TEST_F(BlendStatePanel, CreatingFromTheCreationWindowReachesTheListThePickerAndTheLog)
    {
        loadPanel();
        // Gives the button a known area away from the origin, so that the position of the window
        // can be told from a default of zero.
        part("_ADD")->setAreaInParent(qvMaths::Rectangle(40.f, 600.f, 30.f, 20.f));
        click(part("_ADD"));
        qvWinUi::Component* window = creation("EDITOR_VALIDATION_");
        EXPECT_TRUE(window->getVisibility());
        const qvMaths::Point button = part("_ADD")->getPositionInScreen();
        const qvMaths::Point placed = window->getPositionInScreen();
        EXPECT_EQ(placed.x, button.x);
        // Guards the next comparison: with an unplaced button at 0 the height check would say
        // little.
        EXPECT_NE(button.y, 0.f);
        // The window opens above the button, by its own height and 32 more. For a window 100 high
        // and a button at y 600 that gives 600 - 132 = 468.
        EXPECT_EQ(placed.y, button.y - (window->getHeight() + 32.f));
        // The keyboard focus goes to the name edit exactly once, so a name can be typed at once.
        // The call reaches the back-end's journal because the panel was loaded first.
        EXPECT_EQ(qvTestSupport::UiJournal::instance().count("setFocus EDITOR_VALIDATION_NAME_EDIT_BLEND_CREATION"), 1u);

        createState("bs1");
        EXPECT_NE(state("bs1"), nullptr);
        // Asserted, because the item found by this label is dereferenced below.
        ASSERT_EQ(labels(part("_LIST")), std::vector<std::string>{"bs1"});
        auto* item = static_cast<qvWinUi::ListBox*>(part("_LIST"))->getItemFromLabel("bs1");
        // The item's data is the tracker's own record, in the panel's list as in the picker. A
        // record must therefore keep its address for as long as an item refers to it.
        EXPECT_EQ(item->getAttachedData(), tracker()->find("bs1"));
        ASSERT_EQ(labels(chooser()), std::vector<std::string>{"bs1"});
        EXPECT_EQ(static_cast<qvWinUi::ListBox*>(chooser())->getItemFromLabel("bs1")->getAttachedData(), tracker()->find("bs1"));
        EXPECT_EQ(history().back(), "[Editor] Blend state created : bs1.");
        // A successful creation empties both edits and hides the window, so the next opening
        // starts blank.
        EXPECT_EQ(text(creation("EDITOR_VALIDATION_NAME_EDIT_")->getLabel()), "");
        EXPECT_EQ(text(creation("EDITOR_VALIDATION_LOAD_EDIT_")->getLabel()), "");
        EXPECT_FALSE(window->getVisibility());

        // The engine holds the name: no reply, no line.
        const size_t lines = history().size();
        createState("bs1");
        EXPECT_EQ(history().size(), lines);
        EXPECT_EQ(tracker()->getCount(), 1u);

        // A reply for a listed name, as project loading posts one, changes nothing but the log.
        auto description = std::make_unique<qvEditor::BlendStateUiData>();
        // The description is a copy of the engine's state with one field changed. If the reply
        // were taken over although the name is listed, that field would show it.
        description->fillFromEngine(state("bs1"));
        description->alphaToCoverage = true;
        qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditor::CreateBlendStateMessage(std::move(description)));
        runBothSides();
        EXPECT_EQ(history().back(), "[Editor] Blend state already existant : bs1.");
        // The stored record kept its value: the reply with the changed field was logged and then
        // dropped.
        EXPECT_FALSE(tracker()->find("bs1")->alphaToCoverage);
        EXPECT_EQ(labels(part("_LIST")).size(), 1u);
    }

    // Tries each action while something it needs is absent. Requests pile up until both sides run,
    // so one look at the queue covers all the clicks before it.
    TEST_F(BlendStatePanel, NothingIsPostedWithoutANameAPathASelectionOrADialogAnswer)
    {
        // The name and path edits are still empty. No answer has been queued for the file dialog
        // either, so the search button must leave the path edit as it is.
        click(creation("EDITOR_VALIDATION_CREATE_"));
        click(creation("EDITOR_VALIDATION_LOAD_"));
        click(creation("EDITOR_VALIDATION_LOAD_SEARCH_"));
        EXPECT_EQ(text(creation("EDITOR_VALIDATION_LOAD_EDIT_")->getLabel()), "");
        // Nothing is selected yet. Deleting must not even ask its question, which is checked
        // below.
        for (const char* suffix : {"_DEL", "_NAME_OK", "_SAVE"})
            click(part(suffix));
        // Field edits need a selected state too, as it supplies the name that goes into the
        // request.
        tick(part("_A_COVERAGE_CHECK"), true);
        choose(targetPart("_SRC_EDIT_", 0), "BLEND_SRC_ALPHA");
        EXPECT_EQ(pendingRequests(), 0u);
        EXPECT_TRUE(questions.empty());

        // From here on a state is selected, so the remaining refusals rest on the empty name, the
        // cancelled dialog and the answer no.
        createState("bs1");
        select(part("_LIST"), "bs1");
        part("_NAME_EDIT")->setLabel("");
        click(part("_NAME_OK"));
        // A cancelled save dialog.
        click(part("_SAVE"));
        answerYes = false;
        click(part("_DEL"));
        // Only the last click asked; the delete click made earlier without a selection added no
        // question.
        EXPECT_EQ(questions.size(), 1u);
        EXPECT_EQ(pendingRequests(), 0u);
    }

    // Each edit of the creation window has its own meaning for the Enter key, with the same effect
    // as the button beside it.
    TEST_F(BlendStatePanel, EnterInTheNameEditCreatesAndInThePathEditLoads)
    {
        creation("EDITOR_VALIDATION_NAME_EDIT_")->setLabel("bs1");
        // 13 is the Enter key. Its neighbour 12 is tried first to show that other keys post
        // nothing.
        key(creation("EDITOR_VALIDATION_NAME_EDIT_"), 12);
        EXPECT_EQ(pendingRequests(), 0u);
        key(creation("EDITOR_VALIDATION_NAME_EDIT_"), 13);
        runBothSides();
        EXPECT_NE(tracker()->find("bs1"), nullptr);

        const std::string path = fixture("twoBlendStates.qvbs");
        creation("EDITOR_VALIDATION_LOAD_EDIT_")->setLabel(qvMemory::StringView(path.data(), path.size()));
        key(creation("EDITOR_VALIDATION_LOAD_EDIT_"), 13);
        // The path edit is emptied as soon as the request is posted, before the engine has read
        // the file.
        EXPECT_EQ(text(creation("EDITOR_VALIDATION_LOAD_EDIT_")->getLabel()), "");
        runBothSides();
        // The labels come in alphabetical order: "bs1" was there first, yet it stands between the
        // two loaded states.
        EXPECT_EQ(labels(part("_LIST")), (std::vector<std::string>{"additive", "bs1", "premultiplied"}));
    }

    // Each field callback's round trip: the renderer's getter and the description agree afterwards.
    TEST_F(BlendStatePanel, EveryFieldReachesTheRendererAndTheDescription)
    {
        // All cases below run on this one state, one after the other, so each starts from what the
        // earlier ones left.
        createAndSelect("bs1");
        // Switched on beforehand so that the case which unticks it makes a real change. Otherwise
        // the expected 0 would be the value the state had from the start.
        tick(part("_INDEPENDENT_CHECK"), true);
        runBothSides();
        // One field, with the way to edit it in the panel and the way to read it on each side.
        // Both readers return unsigned, so flags, enums and masks go through the same loop.
        struct Case
        {
            const char* what;
            std::function<void()> edit;
            std::function<unsigned int(const qvGraphics::BlendState&)> engine;
            std::function<unsigned int(const qvEditor::BlendStateUiData&)> described;
            // Must be read from both sides; agreement between the sides alone would also hold if
            // neither had changed.
            unsigned int expected;
        };
        // The eight fields of a target are each tried on a different target, from 0 to 7. An edit
        // sent to the wrong target leaves the expected one unchanged and is noticed, which would
        // not be so if all cases used target 0.
        const Case cases[] = {
            {"alpha to coverage", [this] { tick(part("_A_COVERAGE_CHECK"), true); },
             [](const qvGraphics::BlendState& s) { return unsigned(s.getAlphaToCoverage()); },
             [](const qvEditor::BlendStateUiData& d) { return unsigned(d.alphaToCoverage); }, 1u},
            {"independent", [this] { tick(part("_INDEPENDENT_CHECK"), false); },
             [](const qvGraphics::BlendState& s) { return unsigned(s.getIndependentBlend()); },
             [](const qvEditor::BlendStateUiData& d) { return unsigned(d.independentBlend); }, 0u},
            {"enable 2", [this] { tick(targetPart("_TARGET_ENABLE_", 2), true); },
             [](const qvGraphics::BlendState& s) { return unsigned(s.getBlendEnabled(2)); },
             [](const qvEditor::BlendStateUiData& d) { return unsigned(d.enabled[2]); }, 1u},
            {"src 1", [this] { choose(targetPart("_SRC_EDIT_", 1), "BLEND_SRC_ALPHA"); },
             [](const qvGraphics::BlendState& s) { return unsigned(s.getSrcBlend(1)); },
             [](const qvEditor::BlendStateUiData& d) { return unsigned(d.srcBlend[1]); }, 5u},
            {"dest 4", [this] { choose(targetPart("_DEST_EDIT_", 4), "BLEND_INV_SRC_ALPHA"); },
             [](const qvGraphics::BlendState& s) { return unsigned(s.getDestBlend(4)); },
             [](const qvEditor::BlendStateUiData& d) { return unsigned(d.destBlend[4]); }, 6u},
            {"op 6", [this] { choose(targetPart("_OP_EDIT_", 6), "BLEND_OP_MIN"); },
             [](const qvGraphics::BlendState& s) { return unsigned(s.getBlendOp(6)); },
             [](const qvEditor::BlendStateUiData& d) { return unsigned(d.blendOp[6]); }, 4u},
            {"src alpha 7", [this] { choose(targetPart("_SRC_A_EDIT_", 7), "BLEND_INV_SRC1_ALPHA"); },
             [](const qvGraphics::BlendState& s) { return unsigned(s.getSrcBlendAlpha(7)); },
             [](const qvEditor::BlendStateUiData& d) { return unsigned(d.srcBlendAlpha[7]); }, 19u},
            {"dest alpha 0", [this] { choose(targetPart("_DEST_A_EDIT_", 0), "BLEND_BLEND_FACTOR"); },
             [](const qvGraphics::BlendState& s) { return unsigned(s.getDestBlendAlpha(0)); },
             [](const qvEditor::BlendStateUiData& d) { return unsigned(d.destBlendAlpha[0]); }, 14u},
            {"op alpha 5", [this] { choose(targetPart("_OP_A_EDIT_", 5), "BLEND_OP_REV_SUBTRACT"); },
             [](const qvGraphics::BlendState& s) { return unsigned(s.getBlendOpAlpha(5)); },
             [](const qvEditor::BlendStateUiData& d) { return unsigned(d.blendOpAlpha[5]); }, 3u},
            {"mask 3", [this] { choose(targetPart("_W_MASK_EDIT_", 3), "COLOR_WRITE_ENABLE_GREEN"); },
             [](const qvGraphics::BlendState& s) { return unsigned(s.getWriteMask(3)); },
             [](const qvEditor::BlendStateUiData& d) { return unsigned(d.writeMask[3]); }, 2u},
        };
        for (const Case& change : cases)
        {
            SCOPED_TRACE(change.what);
            change.edit();
            // One edit posts exactly one request. It also means that refreshing the panel after
            // the previous case posted nothing of its own.
            EXPECT_EQ(pendingRequests(), 1u);
            runBothSides();
            EXPECT_EQ(change.engine(*state("bs1")), change.expected);
            EXPECT_EQ(change.described(*tracker()->find("bs1")), change.expected);
        }
    }

    // Compares whole arrays and not one value, to catch a change that also touches the colour
    // operation or another target.
    TEST_F(BlendStatePanel, TheAlphaOperationOfOneTargetChangesAloneOnBothSides)
    {
        createAndSelect("bs1");
        // A copy, not a reference: the tracker's record is updated by the reply and would no
        // longer hold the old values.
        qvEditor::BlendStateUiData before = *tracker()->find("bs1");
        choose(targetPart("_OP_A_EDIT_", 3), "BLEND_OP_MAX");
        runBothSides();
        qvEditor::BlendStateUiData engineSide;
        engineSide.fillFromEngine(state("bs1"));
        // The old description with its one expected difference; each side is then compared with
        // it.
        before.blendOpAlpha[3] = qvGraphics::BLEND_OP_MAX;
        for (const qvEditor::BlendStateUiData* side : {&engineSide, tracker()->find("bs1")})
        {
            EXPECT_EQ(side->blendOpAlpha, before.blendOpAlpha);
            EXPECT_EQ(side->blendOp, before.blendOp);
            EXPECT_EQ(side->srcBlend, before.srcBlend);
            EXPECT_EQ(side->srcBlendAlpha, before.srcBlendAlpha);
            EXPECT_EQ(side->destBlendAlpha, before.destBlendAlpha);
            EXPECT_EQ(side->writeMask, before.writeMask);
            EXPECT_EQ(side->enabled, before.enabled);
        }
    }

    // Two panels show one state, and the edit is made in the first. The second must follow through
    // the reply, without an edit of its own.
    TEST_F(BlendStatePanel, AChangeMadeInOnePanelRefreshesTheOtherShowingTheSameState)
    {
        ASSERT_NE(openBlend(), nullptr);
        createAndSelect("bs1", 0);
        select(part("_LIST", 1), "bs1");
        tick(part("_A_COVERAGE_CHECK", 0), true);
        // Before the reply the other panel still shows the old value: it is the reply that
        // refreshes it, not the click.
        EXPECT_FALSE(static_cast<qvWinUi::CheckBox*>(part("_A_COVERAGE_CHECK", 1))->isChecked());
        runBothSides();
        EXPECT_TRUE(static_cast<qvWinUi::CheckBox*>(part("_A_COVERAGE_CHECK", 1))->isChecked());
        // Creating in the second panel reaches the first.
        createState("bs2");
        EXPECT_EQ(labels(part("_LIST", 0)), (std::vector<std::string>{"bs1", "bs2"}));
        // Setting the box in the second panel did not count as a user's tick; otherwise the panels
        // would answer each other with new requests.
        EXPECT_EQ(pendingRequests(), 0u);
    }

    // A field change can still be waiting when its state is erased. Handled late, it must find no
    // state and must not bring one into being under the old name.
    TEST_F(BlendStatePanel, AFieldChangeForAnErasedNameCreatesNothing)
    {
        createAndSelect("bs1");
        // This change is queued first, so it is applied while the state exists. The erasure
        // follows it, and the change that comes too late is posted after that.
        tick(targetPart("_TARGET_ENABLE_", 0), true);
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::EraseBlendStateMessage("bs1"));
        // Erase first, then the field change the user made before.
        auto* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        orchestrator->postToEngine(new qvEditor::BlendStateEnableMessage("bs1", true, qvEditor::SlotAddress{0}));
        runBothSides();
        // Run a second time so that anything posted during the first pass is handled before the
        // checks.
        runBothSides();
        EXPECT_EQ(state("bs1"), nullptr);
        EXPECT_EQ(tracker()->find("bs1"), nullptr);
        EXPECT_TRUE(labels(part("_LIST")).empty());
        // The name is free again: the log says created, not already existant, and blending on
        // target 0 is off, so nothing of the erased state was carried over.
        createState("bs1");
        EXPECT_EQ(history().back(), "[Editor] Blend state created : bs1.");
        EXPECT_FALSE(state("bs1")->getBlendEnabled(0));
    }

    // Deletes in two rounds, first with the answer no and then with yes. The first round must ask
    // and change nothing.
    TEST_F(BlendStatePanel, DeletingAsksAboveTheButtonAndYesRemovesTheStateEverywhere)
    {
        loadPanel();
        createAndSelect("bs1");
        // A second state that has to survive, to show that just the selected one goes.
        createState("bs2");
        // Target 0 is ticked so that its clearing after the deletion can be seen. The assertion
        // below makes sure it really was ticked.
        tick(targetPart("_TARGET_ENABLE_", 0), true);
        runBothSides();
        ASSERT_TRUE(static_cast<qvWinUi::CheckBox*>(targetPart("_TARGET_ENABLE_", 0))->isChecked());

        answerYes = false;
        click(part("_DEL"));
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Deleting Blend State 'bs1'.\nAre you sure ?");
        // The question's bottom left corner is set on the button's top left corner, so it opens
        // above the button and does not cover it.
        EXPECT_EQ(positions[0].relativeTo, part("_DEL"));
        EXPECT_EQ(positions[0].popupAnchor, qvWinUi::BOTTOM_LEFT);
        EXPECT_EQ(positions[0].targetAnchor, qvWinUi::TOP_LEFT);
        EXPECT_EQ(pendingRequests(), 0u);

        answerYes = true;
        click(part("_DEL"));
        runBothSides();
        EXPECT_EQ(state("bs1"), nullptr);
        EXPECT_EQ(labels(part("_LIST")), std::vector<std::string>{"bs2"});
        EXPECT_EQ(labels(chooser()), std::vector<std::string>{"bs2"});
        // With the shown state gone, the panel falls back to an empty name and cleared fields.
        EXPECT_EQ(text(part("_NAME_EDIT")->getLabel()), "");
        EXPECT_FALSE(static_cast<qvWinUi::CheckBox*>(targetPart("_TARGET_ENABLE_", 0))->isChecked());
        // While nothing is shown no target is locked. For "bs1" the targets 1 to 7 were not
        // editable, as independent blending was off, so they have to be enabled again here.
        for (int target = 0; target < 8; ++target)
        {
            EXPECT_TRUE(targetPart("_TARGET_ENABLE_", target)->isEnabled()) << target;
            for (const char* combo : COMBOS)
                EXPECT_TRUE(targetPart(combo, target)->isEnabled()) << combo << target;
        }
    }

    // Three outcomes of a rename: accepted, refused by the panel, and refused by the engine.
    TEST_F(BlendStatePanel, RenamingRelabelsEverywhereAndATakenNameIsRefused)
    {
        createAndSelect("bs1");
        createState("other");
        part("_NAME_EDIT")->setLabel("bs2");
        click(part("_NAME_OK"));
        runBothSides();
        EXPECT_EQ(labels(part("_LIST")), (std::vector<std::string>{"bs2", "other"}));
        // The item stays selected under its new label, so the panel goes on showing the same
        // state.
        EXPECT_EQ(text(static_cast<qvWinUi::ListBox*>(part("_LIST"))->getCurrentSelection()->getLabel()), "bs2");
        EXPECT_EQ(text(part("_NAME_EDIT")->getLabel()), "bs2");
        EXPECT_EQ(labels(chooser()), (std::vector<std::string>{"bs2", "other"}));
        EXPECT_EQ(state("bs1"), nullptr);
        ASSERT_NE(state("bs2"), nullptr);

        // Kept to compare the address later: a refused rename must not replace the state that owns
        // the name.
        qvGraphics::BlendState* other = state("other");
        part("_NAME_EDIT")->setLabel("other");
        click(part("_NAME_OK"));
        // The panel refuses by itself, as the name is in its list. No request is posted, and the
        // log line is there without running either side.
        EXPECT_EQ(pendingRequests(), 0u);
        EXPECT_EQ(history().back(), "[Editor] Could not rename blend state 'bs2' to 'other': that name is taken.");
        EXPECT_EQ(state("other"), other);
        EXPECT_NE(state("bs2"), nullptr);

        // The engine refuses a name the panels do not list yet: no reply, both sides keep their names.
        states()->createOrRetrieve("engineOnly");
        // Posted directly, since the panel knows nothing of "engineOnly" and this check belongs to
        // the engine.
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::RenameBlendStateMessage("bs2", "engineOnly"));
        runBothSides();
        EXPECT_EQ(labels(part("_LIST")), (std::vector<std::string>{"bs2", "other"}));
        EXPECT_NE(state("bs2"), nullptr);
    }

    // Saves to four targets: inside the working folder, outside it, into a folder that does not
    // exist, and under a name the engine does not know. The log gives a relative path on success
    // and the path as requested on failure.
    TEST_F(BlendStatePanel, SavingReportsTheWorkingRelativePathOrTheFailure)
    {
        createAndSelect("bs2");
        // Paths queued here are what the file dialog returns when the save button is clicked, so
        // one has to be pushed before each click.
        auto& answers = qvTestSupport::UiJournal::instance().fileDialogAnswers;
        answers.push_back(absolute("saved.qvbs"));
        click(part("_SAVE"));
        runBothSides();
        EXPECT_EQ(history().back(), "[Editor] Saved blend state 'bs2' to saved.qvbs.");
        std::ifstream saved(absolute("saved.qvbs"));
        std::stringstream content;
        content << saved.rdbuf();
        EXPECT_NE(content.str().find("\"bs2\""), std::string::npos);

        // Outside the working folder: one "../" per folder left of the working path.
        const std::string working = absolute("");
        // Places the file in the topmost folder of the working path. The search starts at 1 to
        // skip the leading slash: with "/tmp/run/a/" it stops at the slash after "tmp", and the
        // path becomes "/tmp/qvEditorOutside.qvbs".
        const std::string outside = working.substr(0, working.find('/', 1) + 1) + "qvEditorOutside.qvbs";
        // Counts the slashes of the working path that come after that folder. For "/tmp/run/a/"
        // the rest is "run/a/" with two slashes, so the log must show "../../" before the file
        // name.
        const size_t depth = std::count(working.begin() + long(outside.rfind('/')) + 1, working.end(), '/');
        answers.push_back(outside);
        click(part("_SAVE"));
        runBothSides();
        std::string up;
        for (size_t i = 0; i < depth; ++i)
            up += "../";
        EXPECT_EQ(history().back(), "[Editor] Saved blend state 'bs2' to " + up + "qvEditorOutside.qvbs.");
        // This file lies outside the working folder, so the test removes it itself.
        std::remove(outside.c_str());

        const std::string unwritable = absolute("missing/folder/x.qvbs");
        answers.push_back(unwritable);
        click(part("_SAVE"));
        runBothSides();
        EXPECT_EQ(history().back(), "[Editor] Could not save blend state 'bs2' to file '" + unwritable + "'. Aborting.");

        // Posted directly, because the panel can only save a state that is selected in its list.
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(
            new qvEditor::SaveBlendStateDeclMessage("unknown", qvMemory::StringView(absolute("u.qvbs").c_str())));
        runBothSides();
        EXPECT_EQ(history().back(), "[Editor] Could not save blend state 'unknown' to file '" + absolute("u.qvbs") +
                                        "'. Aborting.");
        // Looking for the state in order to save it must not create it.
        EXPECT_EQ(state("unknown"), nullptr);
    }

    // Loads the same file twice. The first load adds two states; the second meets them again and
    // must overwrite them in their place, without a second item in the list.
    TEST_F(BlendStatePanel, LoadingGivesOneLinePerStateAndReplacesAKnownOneInPlace)
    {
        const std::string path = fixture("twoBlendStates.qvbs");
        creation("EDITOR_VALIDATION_LOAD_EDIT_")->setLabel(qvMemory::StringView(path.data(), path.size()));
        click(creation("EDITOR_VALIDATION_LOAD_"));
        runBothSides();
        const std::vector<std::string> lines = history();
        // Asserted because the line before the last is read by index.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "[Editor] Blend state loaded : premultiplied.");
        EXPECT_EQ(lines.back(), "[Editor] Blend state loaded : additive.");
        EXPECT_EQ(tracker()->find("additive")->destBlend[0], qvGraphics::BLEND_ONE);
        EXPECT_TRUE(tracker()->find("additive")->enabled[0]);

        select(part("_LIST"), "additive");
        // The address is kept because list items point to this record. The second load has to
        // refill it, not put a new one in its place.
        qvEditor::BlendStateUiData* stored = tracker()->find("additive");
        // The engine's state edited behind the panel's back, then the file loaded again.
        state("additive")->setBlendEnabled(false, 0);
        // This edit goes the normal way, so the description takes it over too. The state now
        // differs from the file in two fields, one changed in the engine alone and one on both
        // sides.
        tick(part("_A_COVERAGE_CHECK"), true);
        runBothSides();
        // The precondition of the checks below: without it an unticked box after loading would
        // prove nothing.
        ASSERT_TRUE(stored->alphaToCoverage);
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(
            new qvEditor::LoadBlendStateDeclMessage(qvMemory::StringView(path.data(), path.size())));
        runBothSides();
        // Same address, new content: coverage is off and target 0 is enabled again, as the file
        // has them.
        EXPECT_EQ(tracker()->find("additive"), stored);
        EXPECT_FALSE(stored->alphaToCoverage);
        EXPECT_TRUE(stored->enabled[0]);
        EXPECT_EQ(labels(part("_LIST")), (std::vector<std::string>{"additive", "premultiplied"}));
        EXPECT_FALSE(static_cast<qvWinUi::CheckBox*>(part("_A_COVERAGE_CHECK"))->isChecked());
        EXPECT_TRUE(static_cast<qvWinUi::CheckBox*>(targetPart("_TARGET_ENABLE_", 0))->isChecked());
    }

    // The mask combo has entries for 1, 2, 4, 8 and 15 only. The mask 3, which is 1 | 2, has none
    // of its own and must neither be lost nor be shown as another one.
    TEST_F(BlendStatePanel, AMaskWithoutAnEntryIsShownAsItsOwnEntry)
    {
        createAndSelect("bs1");
        // Gives "bs1" a mask that does have an entry, to return to at the end.
        choose(targetPart("_W_MASK_EDIT_", 0), "COLOR_WRITE_ENABLE_BLUE");
        runBothSides();
        // Channel combinations reach the editor from the engine (a project's state, say), kept as they are.
        qvGraphics::BlendState* masked = states()->createOrRetrieve("masked");
        masked->setWriteMask(qvGraphics::COLOR_WRITE_ENABLE(3), 0);
        // A description filled from the engine and sent to the panels as a creation reply is how a
        // state made outside the panel gets into the list.
        auto description = std::make_unique<qvEditor::BlendStateUiData>();
        description->fillFromEngine(masked);
        qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditor::CreateBlendStateMessage(std::move(description)));
        runBothSides();
        EXPECT_EQ(tracker()->find("masked")->writeMask[0], 3u);
        select(part("_LIST"), "masked");
        // The value itself serves as label, and it is also the entry's data, so the shown
        // selection still yields 3.
        EXPECT_EQ(shownEntry(targetPart("_W_MASK_EDIT_", 0)), "3");
        EXPECT_EQ(static_cast<qvWinUi::ComboBox*>(targetPart("_W_MASK_EDIT_", 0))->getCurrentSelection()->getAttachedData(),
                  reinterpret_cast<void*>(uintptr_t(3)));
        select(part("_LIST"), "bs1");
        EXPECT_EQ(shownEntry(targetPart("_W_MASK_EDIT_", 0)), "COLOR_WRITE_ENABLE_BLUE");
        // Showing a state sets the combos without posting. If it did post, merely selecting
        // "masked" would send its values back to the engine.
        EXPECT_EQ(pendingRequests(), 0u);
    }

    // Checks the seven combos of all eight targets against the renderer's values and names.
    TEST_F(BlendStatePanel, CombosHoldTheRenderersListingsInOrderWithTheValuesAsData)
    {
        struct Listing
        {
            const char* combo;
            // Expected data of the entries. The number of values is also the expected number of
            // entries, and as no value occurs twice, finding each one leaves room for no other
            // entry.
            std::vector<unsigned int> values;
        };
        // The values are not contiguous: they jump from 11 to 14, so an entry's position cannot be
        // used as its value.
        const std::vector<unsigned int> factors = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19};
        const std::vector<unsigned int> operations = {1, 2, 3, 4, 5};
        const Listing listings[] = {{"_SRC_EDIT_", factors},     {"_DEST_EDIT_", factors},  {"_OP_EDIT_", operations},
                                    {"_SRC_A_EDIT_", factors},   {"_DEST_A_EDIT_", factors}, {"_OP_A_EDIT_", operations},
                                    {"_W_MASK_EDIT_", {1, 2, 4, 8, 15}}};
        for (int target = 0; target < 8; ++target)
            for (const Listing& listing : listings)
            {
                SCOPED_TRACE(std::string(listing.combo) + std::to_string(target));
                auto* combo = static_cast<qvWinUi::ComboBox*>(targetPart(listing.combo, target));
                ASSERT_EQ(combo->getEntryCount(), listing.values.size());
                for (unsigned int value : listing.values)
                {
                    // The value is stored in the data pointer itself, so the search needs the same
                    // cast and no object behind it.
                    qvWinUi::ComboBox::Entry* entry = combo->getEntryPerData(reinterpret_cast<void*>(uintptr_t(value)));
                    ASSERT_NE(entry, nullptr) << value;
                    // The list of values decides which of the renderer's naming functions applies.
                    // This works because the three lists differ: what is neither factors nor
                    // operations must be the write masks.
                    const qvMemory::StringView name =
                        listing.values == factors ? qvGraphics::StructToString::getBlendString(qvGraphics::BLEND(value))
                        : listing.values == operations
                            ? qvGraphics::StructToString::getBlendOpString(qvGraphics::BLEND_OP(value))
                            : qvGraphics::StructToString::getWriteMaskString(qvGraphics::COLOR_WRITE_ENABLE(value));
                    EXPECT_EQ(text(entry->getLabel()), text(name));
                }
            }
        EXPECT_EQ(pendingRequests(), 0u);
    }

    // Two conditions decide what can be edited. The enable box needs target 0 or independent
    // blending, and the combos need a target that is enabled as well.
    TEST_F(BlendStatePanel, TargetsAreEditableAsTheStateAllows)
    {
        loadPanel();
        createAndSelect("bs1");
        // Returns eight flags for a target, the enable box first and then the combos in the order
        // of COMBOS, so the whole state can be compared at once.
        auto editable = [this](int target) {
            std::vector<bool> found = {targetPart("_TARGET_ENABLE_", target)->isEnabled()};
            for (const char* combo : COMBOS)
                found.push_back(targetPart(combo, target)->isEnabled());
            return found;
        };
        const std::vector<bool> none(8, false);
        std::vector<bool> onlyEnable(8, false);
        onlyEnable[0] = true;
        const std::vector<bool> all(8, true);
        // A new state has independent blending and all targets off: target 0 offers its enable box
        // alone, the other targets nothing.
        EXPECT_EQ(editable(0), onlyEnable);
        for (int target = 1; target < 8; ++target)
            EXPECT_EQ(editable(target), none) << target;

        tick(part("_INDEPENDENT_CHECK"), true);
        // Only once the reply is back.
        EXPECT_EQ(editable(5), none);
        runBothSides();
        tick(targetPart("_TARGET_ENABLE_", 5), true);
        runBothSides();
        // With independent blending on, each target offers its enable box, but only target 5 has
        // been enabled and so offers its combos too.
        for (int target = 0; target < 8; ++target)
            EXPECT_EQ(editable(target), target == 5 ? all : onlyEnable) << target;
        EXPECT_EQ(pendingRequests(), 0u);
    }

    // The tracker is cleared directly, without a request or a reply. Both panels and the picker
    // must be empty as soon as the call returns, with no queue to run first.
    TEST_F(BlendStatePanel, ANewProjectEmptiesEveryPanelAndThePicker)
    {
        ASSERT_NE(openBlend(), nullptr);
        createAndSelect("bs1");
        tracker()->clear();
        EXPECT_TRUE(labels(part("_LIST", 0)).empty());
        EXPECT_TRUE(labels(part("_LIST", 1)).empty());
        EXPECT_TRUE(labels(chooser()).empty());
        EXPECT_EQ(text(part("_NAME_EDIT")->getLabel()), "");
        // The choosers' own start-up entries stay.
        EXPECT_EQ(labels(component("SAMPLER_POP_UP_LISTLISTBOX")), std::vector<std::string>{"QUENVAR_DEFAULT_SAMPLER"});
    }

    // Loads three unusable files one after the other. Their errors must reach the log, and the
    // state created before must stay the only one on both sides.
    TEST_F(BlendStatePanel, AMalformedFileLogsTheLoadersErrorsInOrderAndChangesNothing)
    {
        createState("bs1");
        // Counts the engine's states, to notice one that was created in the engine but never
        // announced to the panels.
        const size_t objects = stateCount();
        for (const std::string file : {"cutShort.qvbs", "notAnObject.qvbs", "noName.qvbs"})
        {
            SCOPED_TRACE(file);
            // Marks where the log stood, so that the lines of the earlier files are not taken for
            // those of this one.
            const size_t before = history().size();
            const std::string path = fixture(file);
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(
                new qvEditor::LoadBlendStateDeclMessage(qvMemory::StringView(path.data(), path.size())));
            runBothSides();
            // The loader's own texts, as it gives them for the file.
            const auto expected = qvGraphics::ContentLoader::loadBlendStateDeclaration(qvMemory::StringView(file.c_str()), true);
            // If the loader did return an object for the file, the checks for an unchanged list
            // would rest on a wrong assumption, so the test stops here.
            ASSERT_TRUE(expected._objects.empty());
            std::vector<std::string> shown;
            for (size_t line = before; line < history().size(); ++line)
                shown.push_back(history()[line]);
            // Only moves forward, which is what checks the order. With errors A and B and the
            // lines x, A, y, B it stops at 1, goes on from 2 and stops at 3. Other lines may stand
            // between, but B before A would run to the end and fail.
            size_t next = 0;
            for (const qvMemory::String& error : expected._errors)
            {
                const std::string wanted = "[Editor] " + text(error);
                while (next < shown.size() && shown[next] != wanted)
                    ++next;
                EXPECT_LT(next, shown.size()) << wanted;
                // Steps past the line just matched, so that the same error given twice also needs
                // two lines in the log.
                ++next;
            }
            for (const std::string& line : shown)
                EXPECT_EQ(line.find("Blend state loaded"), std::string::npos) << line;
            EXPECT_EQ(labels(part("_LIST")), std::vector<std::string>{"bs1"});
            EXPECT_EQ(labels(chooser()), std::vector<std::string>{"bs1"});
            EXPECT_EQ(tracker()->getCount(), 1u);
            EXPECT_EQ(stateCount(), objects);
        }
    }
}
