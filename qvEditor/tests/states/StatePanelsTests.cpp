/*
 * Drives the depth-stencil, raster and sampler panels as a user would and checks both ends: the
 * value that arrives in the renderer's object and what the panel shows once the reply is back. An
 * action on a component posts a request, runBothSides() lets the engine and the editor handle what
 * is queued, and only then are the renderer's managers and the panel read. The fixture leaves a
 * resource called "st" created and selected in each kind, and depth(), raster() and sampler() look
 * up that name. A table-driven test covers the fields one by one; the others cover number parsing,
 * saving, deleting, loading, enabling of controls and second panels.
 */
#include <qvEditor/tests/resourcePanels/ResourcePanelTestSupport.h>

#include <qvEditor/states/DepthStencilStateInterface.h>
#include <qvEditor/states/RasterStateInterface.h>
#include <qvEditor/states/SamplerInterface.h>

#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>

#include <testSupport/nullGraphics/NullGraphicsJournal.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <limits>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    // One panel of each of the depth-stencil, raster and sampler kinds, with "st" created and selected in
    // each ("EDITOR_DEPTH_0", "EDITOR_RASTER_0", "EDITOR_SAMPLER_0").
    class StatePanels : public qvEditorTests::ResourcePanelTest
    {
    protected:
        // Does more than prepare: it opens a panel per kind and creates "st" in each through the
        // user interface. If one of the opens fails, the fatal check ends SetUp and GoogleTest
        // skips the test body, but still runs TearDown.
        void SetUp() override
        {
            ResourcePanelTest::SetUp();
            // Panel numbers come from these static counters. At zero, the panels opened below
            // become number 0 and a second one opened by a test becomes number 1, as in
            // "EDITOR_SAMPLER_1_FILTER_COMBO".
            qvEditor::DepthStencilStateInterfaceCreator::resetInstanceCounter();
            qvEditor::RasterStateInterfaceCreator::resetInstanceCounter();
            qvEditor::SamplerInterfaceCreator::resetInstanceCounter();
            // The creators must be known before the open() calls that follow, which pass only a
            // container type.
            qvEditor::DepthStencilStateInterface::registerCreator();
            qvEditor::RasterStateInterface::registerCreator();
            qvEditor::SamplerInterface::registerCreator();
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_DEPTH_STENCIL), nullptr);
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_RASTER_STATE), nullptr);
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_SAMPLER), nullptr);
            // The strings are the middle part of the component names, so one loop serves the three
            // kinds. The panels must be open by now, because createIn() selects in their lists.
            for (const char* kind : {"DEPTH", "RASTER", "SAMPLER"})
                createIn(kind, "st");
        }

        // Panels first, then the trackers whose data they show, then the base fixture. Killing the
        // trackers also drops "st", so that the next SetUp can create it afresh.
        void TearDown() override
        {
            panels.clear();
            qvEditor::DepthStencilStateUiDataTracker::kill();
            qvEditor::RasterStateUiDataTracker::kill();
            qvEditor::SamplerUiDataTracker::kill();
            ResourcePanelTest::TearDown();
        }

        // Through the kind's creation window, both sides run, then selected in the kind's first panel.
        void createIn(const std::string& kind, const std::string& name)
        {
            // For kind "DEPTH" this is "EDITOR_VALIDATION_NAME_EDIT_DEPTH_CREATION". The creation
            // window's names have no panel number: there is one such window per kind, shared by
            // its panels.
            component("EDITOR_VALIDATION_NAME_EDIT_" + kind + "_CREATION")
                ->setLabel(qvMemory::StringView(name.data(), name.size()));
            click(component("EDITOR_VALIDATION_CREATE_" + kind + "_CREATION"));
            // The creation has to be handled on both sides before the next line, which looks for
            // the new name in the panel's list.
            runBothSides();
            // The new resource becomes the selected one, so a test that creates a second one must
            // select "st" again before it changes "st" through the panel.
            select(component("EDITOR_" + kind + "_0_LIST"), name);
        }

        // As the user types into an edit box.
        void type(const std::string& name, const std::string& typed)
        {
            // Changes the text alone. The tests send it with a click on the button beside the
            // edit, which is why several edits can be filled before one click.
            component(name)->setLabel(qvMemory::StringView(typed.data(), typed.size()));
        }

        // An edit box keeps its content in its label. Like shownCheck below it is static and takes
        // a component, so that it fits the read pointer of RoundTripRow.
        static std::string shownText(qvWinUi::Component* edit) { return text(edit->getLabel()); }
        static std::string shownCheck(qvWinUi::Component* check)
        {
            // The cast is unchecked, so the component given must really be a check box. The state
            // is returned as a word to let ticks share the text comparison used for combos and
            // edits.
            return static_cast<qvWinUi::CheckBox*>(check)->isChecked() ? "ticked" : "unticked";
        }

        // The value an entry of the combo box carries.
        uintptr_t dataOf(const std::string& combo, const std::string& label) const
        {
            // The entry is found by its label, not by its position, and the pointer attached to it
            // is read back as a number. A missing label gives uintptr_t(-1) and not 0, because 0
            // is a real value here: "FILTER_MIN_MAG_MIP_POINT" carries it.
            auto* entry = as<qvWinUi::ComboBox>(combo)->getEntryPerLabel(qvMemory::StringView(label.data(), label.size()));
            return entry != nullptr ? uintptr_t(entry->getAttachedData()) : uintptr_t(-1);
        }

        // Counts the journal's calls that begin with "load " and whose last word is the name. The
        // space put before the name stops partial matches: for "st", a call ending in " st" counts
        // and one ending in "first" does not.
        static size_t loadsOf(const std::string& name)
        {
            const auto& calls = qvTestSupport::NullGraphicsJournal::instance().calls;
            return size_t(std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
                // The length test comes before the subtraction below, which is unsigned and would
                // wrap round for a call shorter than the name. With a call of 9 characters and
                // "st", the comparison starts at 9 - 2 - 1 = 6, the place of the space.
                return call.rfind("load ", 0) == 0 && call.size() > name.size() &&
                       call.compare(call.size() - name.size() - 1, std::string::npos, " " + name) == 0;
            }));
        }

        bool enabled(const std::string& name) const { return component(name)->isEnabled(); }

        // These three read the renderer's own object, not the editor's copy. They look "st" up
        // again on each call, so they follow its deletion: the result is then null, and a test
        // that goes on to use it must know that the resource still exists.
        static qvGraphics::DepthStencilState* depth() { return qvGraphics::DepthStencilStateManager::getInstance()->get("st"); }
        static qvGraphics::RasterState* raster() { return qvGraphics::RasterStateManager::getInstance()->get("st"); }
        static qvGraphics::Sampler* sampler() { return qvGraphics::SamplerManager::getInstance()->get("st"); }
    };

    // A user's change on a panel, the renderer's value it must give, and what the panel shows after the
    // reply.
    struct RoundTripRow
    {
        // Names the row in the trace of a failed check and plays no part in the action.
        const char* change;
        std::function<void(StatePanels&)> act;
        // Returns double whatever the getter gives. Booleans, enumerators, integers and floats
        // convert to it, which lets one comparison serve the whole table: a ticked box is 1,
        // "COMPARISON_LESS_EQUAL" is 4.
        std::function<double()> engine;
        double expected;
        // The text expected on the panel, which may differ from what was typed: 300 typed as a
        // stencil mask is shown as "255", and 0.5 typed as a bias clamp as "0.500000".
        const char* shown;
        // Full name of the component to read back. An action may fill several edits, so this says
        // which of them is looked at.
        std::string shownPart;
        // A plain function pointer, so only static readers fit: shownEntry for combos, shownCheck
        // for boxes and shownText for edits.
        std::string (*read)(qvWinUi::Component*);
    };

    // Adds builders for the table's actions. They return a function and do nothing themselves,
    // since the table is built in full before its first row runs; acting at once would send the
    // changes together and out of step with the checks.
    class StatePanelsRoundTrip : public StatePanels
    {
    protected:
        // Choose the entry in the combo box, tick the box, or type into the edit and press the button.
        std::function<void(StatePanels&)> chooseIn(std::string combo, std::string label)
        {
            // The strings are captured by value because the arguments of the builder are gone by
            // the time the row runs. The component is looked up by name at that moment too, not
            // when the table is built.
            return [this, combo, label](StatePanels&) { choose(component(combo), label); };
        }
        std::function<void(StatePanels&)> tickIn(std::string check, bool checked = true)
        {
            // The state to reach is captured as well. The table uses false once, for the depth
            // clip, and expects 0 in the renderer and "unticked" on the panel.
            return [this, check, checked](StatePanels&) { tick(component(check), checked); };
        }
        // Takes a list of edits because some buttons send several at once: "_LOD_LEVELS_OK" goes
        // with a minimum and a maximum, "_BORDER_OK" with four colour parts.
        std::function<void(StatePanels&)> typeAndPress(std::vector<std::pair<std::string, std::string>> edits,
                                                       std::string button)
        {
            return [this, edits, button](StatePanels&) {
                for (const auto& edit : edits)
                    type(edit.first, edit.second);
                // Clicked once, after the loop, so that the request is made from the complete set
                // of edits.
                click(component(button));
            };
        }
    };

    // Runs one change per row on the same three "st" objects, so the rows build on each other and
    // their order counts. Raster floats come back with six decimals, "-1.250000", while the
    // sampler's come back short, "0.5", so the expected text has to follow the kind of the panel.
    TEST_F(StatePanelsRoundTrip, EveryFieldReachesTheRendererAndIsShownAfterTheReply)
    {
        // Static members, so these are ordinary function pointers of the type that
        // RoundTripRow::read wants.
        auto combo = &StatePanels::shownEntry;
        auto check = &StatePanels::shownCheck;
        auto edit = &StatePanels::shownText;
        // Prefixes of the component names. The last row packs three colour parts into one number:
        // 0.25 + 0 * 10 + 0.75 = 1. Green is weighted by 10 to make a stray value stand out, and
        // blue is left for the check after the loop.
        const std::string D = "EDITOR_DEPTH_0", R = "EDITOR_RASTER_0", S = "EDITOR_SAMPLER_0";
        // Switches first: the depth and stencil controls are editable only once their switch is on.
        const std::vector<RoundTripRow> rows = {
            {"depth enable", tickIn(D + "_DEPTH_ENABLE_CHECK"), [] { return depth()->getDepthEnabled(); }, 1, "ticked",
             D + "_DEPTH_ENABLE_CHECK", check},
            {"stencil enable", tickIn(D + "_STENCIL_ENABLE_CHECK"), [] { return depth()->getStencilEnabled(); }, 1,
             "ticked", D + "_STENCIL_ENABLE_CHECK", check},
            {"depth write mask", chooseIn(D + "_DEPTH_MASK_COMBO", "DEPTH_WRITE_MASK_ZERO"),
             [] { return depth()->getDepthWriteMask(); }, 0, "DEPTH_WRITE_MASK_ZERO", D + "_DEPTH_MASK_COMBO", combo},
            {"depth function", chooseIn(D + "_DEPTH_FUNCTION_COMBO", "COMPARISON_LESS_EQUAL"),
             [] { return depth()->getDepthFunc(); }, 4, "COMPARISON_LESS_EQUAL", D + "_DEPTH_FUNCTION_COMBO", combo},
            {"stencil read mask", typeAndPress({{D + "_STENCIL_R_MASK_EDIT", "300"}}, D + "_STENCIL_R_MASK_BUTTON"),
             [] { return depth()->getStencilReadMask(); }, 255, "255", D + "_STENCIL_R_MASK_EDIT", edit},
            {"stencil write mask", typeAndPress({{D + "_STENCIL_W_MASK_EDIT", "17"}}, D + "_STENCIL_W_MASK_BUTTON"),
             [] { return depth()->getStencilWriteMask(); }, 17, "17", D + "_STENCIL_W_MASK_EDIT", edit},
            {"front fail", chooseIn(D + "_STENCIL_F_FAIL2_COMBO", "STENCIL_OP_ZERO"),
             [] { return depth()->getFrontFaceFailOp(); }, 2, "STENCIL_OP_ZERO", D + "_STENCIL_F_FAIL2_COMBO", combo},
            {"front depth fail", chooseIn(D + "_STENCIL_F_FAIL1_COMBO", "STENCIL_OP_INCR_SAT"),
             [] { return depth()->getFrontFaceDepthFailOp(); }, 4, "STENCIL_OP_INCR_SAT", D + "_STENCIL_F_FAIL1_COMBO",
             combo},
            {"front pass", chooseIn(D + "_STENCIL_F_PASS_COMBO", "STENCIL_OP_DECR_SAT"),
             [] { return depth()->getFrontFacePassOp(); }, 5, "STENCIL_OP_DECR_SAT", D + "_STENCIL_F_PASS_COMBO", combo},
            {"front function", chooseIn(D + "_STENCIL_F_FUNCTION_COMBO", "COMPARISON_GREATER"),
             [] { return depth()->getFrontFaceFunc(); }, 5, "COMPARISON_GREATER", D + "_STENCIL_F_FUNCTION_COMBO", combo},
            {"back fail", chooseIn(D + "_STENCIL_B_FAIL2_COMBO", "STENCIL_OP_INVERT"),
             [] { return depth()->getBackFaceFailOp(); }, 6, "STENCIL_OP_INVERT", D + "_STENCIL_B_FAIL2_COMBO", combo},
            {"back depth fail", chooseIn(D + "_STENCIL_B_FAIL1_COMBO", "STENCIL_OP_INCR"),
             [] { return depth()->getBackFaceDepthFailOp(); }, 7, "STENCIL_OP_INCR", D + "_STENCIL_B_FAIL1_COMBO", combo},
            {"back pass", chooseIn(D + "_STENCIL_B_PASS_COMBO", "STENCIL_OP_DECR"),
             [] { return depth()->getBackFacePassOp(); }, 8, "STENCIL_OP_DECR", D + "_STENCIL_B_PASS_COMBO", combo},
            {"back function", chooseIn(D + "_STENCIL_B_FUNCTION_COMBO", "COMPARISON_NOT_EQUAL"),
             [] { return depth()->getBackFaceFunc(); }, 6, "COMPARISON_NOT_EQUAL", D + "_STENCIL_B_FUNCTION_COMBO", combo},

            {"fill", chooseIn(R + "_FILL_COMBO", "FILL_WIREFRAME"), [] { return raster()->getFillMode(); }, 2,
             "FILL_WIREFRAME", R + "_FILL_COMBO", combo},
            {"cull", chooseIn(R + "_CULL_COMBO", "CULL_FRONT"), [] { return raster()->getCullMode(); }, 2, "CULL_FRONT",
             R + "_CULL_COMBO", combo},
            {"counter clockwise", tickIn(R + "_CCW_CHECK"), [] { return raster()->getFrontCounterClockwise(); }, 1,
             "ticked", R + "_CCW_CHECK", check},
            {"depth bias", typeAndPress({{R + "_DEPTH_BIAS_EDIT", "-3"}}, R + "_DEPTH_BIAS_BUTTON"),
             [] { return raster()->getDepthBias(); }, -3, "-3", R + "_DEPTH_BIAS_EDIT", edit},
            {"bias clamp", typeAndPress({{R + "_BIAS_CLAMP_EDIT", "0.5"}}, R + "_BIAS_CLAMP_BUTTON"),
             [] { return raster()->getDepthBiasClamp(); }, 0.5, "0.500000", R + "_BIAS_CLAMP_EDIT", edit},
            {"slope scale", typeAndPress({{R + "_SCALE_BIAS_EDIT", "-1.25"}}, R + "_SCALE_BIAS_BUTTON"),
             [] { return raster()->getSlopeScaledDepthBias(); }, -1.25, "-1.250000", R + "_SCALE_BIAS_EDIT", edit},
            {"depth clip", tickIn(R + "_DEPTH_CLIP_CHECK", false), [] { return raster()->getDepthClip(); }, 0,
             "unticked", R + "_DEPTH_CLIP_CHECK", check},
            {"scissor", tickIn(R + "_SCISSOR_CHECK"), [] { return raster()->getScissor(); }, 1, "ticked",
             R + "_SCISSOR_CHECK", check},
            {"multi-sampling", tickIn(R + "_MS_CHECK"), [] { return raster()->getMultiSample(); }, 1, "ticked",
             R + "_MS_CHECK", check},
            {"line anti-aliasing", tickIn(R + "_AA_CHECK"), [] { return raster()->getAntiAliasedLine(); }, 1, "ticked",
             R + "_AA_CHECK", check},

            {"filter", chooseIn(S + "_FILTER_COMBO", "FILTER_MAXIMUM_ANISOTROPIC"), [] { return sampler()->getFilter(); },
             469, "FILTER_MAXIMUM_ANISOTROPIC", S + "_FILTER_COMBO", combo},
            {"address U", chooseIn(S + "_ADDRESS_COMBO_U", "TEXTURE_ADDRESS_CLAMP"),
             [] { return sampler()->getAddressModeU(); }, 3, "TEXTURE_ADDRESS_CLAMP", S + "_ADDRESS_COMBO_U", combo},
            {"address V", chooseIn(S + "_ADDRESS_COMBO_V", "TEXTURE_ADDRESS_BORDER"),
             [] { return sampler()->getAddressModeV(); }, 4, "TEXTURE_ADDRESS_BORDER", S + "_ADDRESS_COMBO_V", combo},
            {"address W", chooseIn(S + "_ADDRESS_COMBO_W", "TEXTURE_ADDRESS_MIRROR_ONCE"),
             [] { return sampler()->getAddressModeW(); }, 5, "TEXTURE_ADDRESS_MIRROR_ONCE", S + "_ADDRESS_COMBO_W", combo},
            {"anisotropy", chooseIn(S + "_LOD_ANI_COMBO", "08"), [] { return sampler()->getMaxAnisotropy(); }, 8, "08",
             S + "_LOD_ANI_COMBO", combo},
            {"bias", typeAndPress({{S + "_LOD_BIAS_EDIT", "0.5"}}, S + "_LOD_BIAS_OK"),
             [] { return sampler()->getMipLodBias(); }, 0.5, "0.5", S + "_LOD_BIAS_EDIT", edit},
            {"LOD levels", typeAndPress({{S + "_LOD_LEVELS_MIN_EDIT", "0"}, {S + "_LOD_LEVELS_MAX_EDIT", "3.40282e+38"}},
                                        S + "_LOD_LEVELS_OK"),
             [] { return sampler()->getMaxLod(); }, double(3.40282e+38f), "3.40282e+38", S + "_LOD_LEVELS_MAX_EDIT", edit},
            {"comparison", chooseIn(S + "_COMP_COMBO", "COMPARISON_LESS"), [] { return sampler()->getComparisonFunc(); },
             2, "COMPARISON_LESS", S + "_COMP_COMBO", combo},
            {"border colour",
             typeAndPress({{S + "_BORDER_EDIT_R", "0.25"}, {S + "_BORDER_EDIT_G", ""}, {S + "_BORDER_EDIT_B", "1"},
                           {S + "_BORDER_EDIT_A", "0.75"}},
                          S + "_BORDER_OK"),
             [] { return sampler()->getBorderColorR() + sampler()->getBorderColorG() * 10 + sampler()->getBorderColorA(); },
             1.0, "0", S + "_BORDER_EDIT_G", edit},
        };
        // A row goes through act, both sides, the renderer, the panel and the queue. The checks
        // inside are non-fatal, so a wrong row is reported and the rest still run.
        for (const RoundTripRow& row : rows)
        {
            SCOPED_TRACE(row.change);
            row.act(*this);
            // Before this the change is only a queued request. Afterwards the renderer has the
            // value and the panel has had its reply.
            runBothSides();
            EXPECT_DOUBLE_EQ(row.engine(), row.expected);
            // Reads the panel after the reply, so for typed values it sees what came back and not
            // what was typed. The mask row shows the difference: "300" goes in, "255" is read.
            EXPECT_EQ(row.read(component(row.shownPart)), row.shown);
            // One pass must settle a change. A request still queued here would mean that
            // refreshing the panel had posted a new one, and it would leak into the next row.
            EXPECT_EQ(pendingRequests(), 0u);
        }
        // The other halves of the two rows that send several edits at once: the table looked at
        // the maximum level and at red, green and alpha, so the minimum and blue are read here.
        EXPECT_FLOAT_EQ(sampler()->getMinLod(), 0.f);
        EXPECT_FLOAT_EQ(sampler()->getBorderColorB(), 1.f);
    }

    // Two separate things: creating a sampler loads it exactly once on the graphics side, and the
    // combos offer the renderer's values under the right labels. The end of the test covers an
    // entry whose value is 0.
    TEST_F(StatePanels, TheSamplerCreateLoadsItAndItsCombosListTheRenderersTables)
    {
        // This load comes from the creation in SetUp.
        EXPECT_EQ(loadsOf("st"), 1u);
        createIn("SAMPLER", "s2");
        EXPECT_EQ(loadsOf("s2"), 1u);
        const std::string S = "EDITOR_SAMPLER_0";
        // The count guards against an entry added or lost, and the two lookups below it against
        // labels paired with the wrong value.
        EXPECT_EQ(as<qvWinUi::ComboBox>(S + "_FILTER_COMBO")->getEntryCount(), 36u);
        EXPECT_EQ(dataOf(S + "_FILTER_COMBO", "FILTER_MIN_MAG_MIP_POINT"), 0u);
        EXPECT_EQ(dataOf(S + "_FILTER_COMBO", "FILTER_MAXIMUM_ANISOTROPIC"), 469u);
        // Listed as label and value, and not in numeric order: clamp is 3 and mirror is 2. The
        // check goes by label, so it holds wherever the entries stand in the combo.
        const std::pair<const char*, uintptr_t> modes[] = {{"TEXTURE_ADDRESS_WRAP", 1}, {"TEXTURE_ADDRESS_BORDER", 4},
                                                           {"TEXTURE_ADDRESS_CLAMP", 3}, {"TEXTURE_ADDRESS_MIRROR", 2},
                                                           {"TEXTURE_ADDRESS_MIRROR_ONCE", 5}};
        // The three axes have separate combos filled with the same five modes, so a mistake in
        // just one of them is caught; the message names the axis and the mode.
        for (const char* axis : {"_ADDRESS_COMBO_U", "_ADDRESS_COMBO_V", "_ADDRESS_COMBO_W"})
        {
            EXPECT_EQ(as<qvWinUi::ComboBox>(S + axis)->getEntryCount(), 5u);
            for (const auto& mode : modes)
                EXPECT_EQ(dataOf(S + axis, mode.first), mode.second) << axis << " " << mode.first;
        }
        EXPECT_EQ(as<qvWinUi::ComboBox>(S + "_LOD_ANI_COMBO")->getEntryCount(), 16u);
        // The labels are padded to two digits but the values are plain numbers: "01" carries 1. A
        // lookup with "1" would find no such label and give uintptr_t(-1).
        EXPECT_EQ(dataOf(S + "_LOD_ANI_COMBO", "01"), 1u);
        EXPECT_EQ(dataOf(S + "_LOD_ANI_COMBO", "16"), 16u);
        EXPECT_EQ(dataOf(S + "_COMP_COMBO", "COMPARISON_ALWAYS"), 8u);

        // The value-0 filter is shown right after another one was.
        select(component(S + "_LIST"), "st");
        // Gives "st" a filter with a value other than 0, then "s2" the one that carries 0. Going
        // from the first to the second is the case that matters: code that took 0 for no value
        // would leave the previous entry showing.
        choose(component(S + "_FILTER_COMBO"), "FILTER_ANISOTROPIC");
        // The change is completed while its sampler is still selected, before the selection moves
        // on.
        runBothSides();
        select(component(S + "_LIST"), "s2");
        choose(component(S + "_FILTER_COMBO"), "FILTER_MIN_MAG_MIP_POINT");
        runBothSides();
        select(component(S + "_LIST"), "st");
        EXPECT_EQ(shownEntry(component(S + "_FILTER_COMBO")), "FILTER_ANISOTROPIC");
        select(component(S + "_LIST"), "s2");
        EXPECT_EQ(shownEntry(component(S + "_FILTER_COMBO")), "FILTER_MIN_MAG_MIP_POINT");
        // The renderer's "st" still has its own filter, so the choice made with "s2" selected went
        // to "s2" alone.
        EXPECT_EQ(sampler()->getFilter(), qvGraphics::FILTER_ANISOTROPIC);
    }

    // Covers a pair of levels that is not sent, a bias that is, and a panel without a selection.
    // The queue is read directly after the clicks where nothing may be posted, as running both
    // sides would empty it and hide a request.
    TEST_F(StatePanels, TheSamplersNumberButtonsPostWhatTheirEditsHold)
    {
        const std::string S = "EDITOR_SAMPLER_0";
        // Set on the renderer's object directly, to start from known levels without a request of
        // its own.
        sampler()->setLod(0.f, 0.f);
        type(S + "_LOD_LEVELS_MIN_EDIT", "2");
        type(S + "_LOD_LEVELS_MAX_EDIT", "");
        click(component(S + "_LOD_LEVELS_OK"));
        // A minimum of 2 with nothing typed as the maximum is not posted at all, unlike the empty
        // bias below, which goes out as 0.
        EXPECT_EQ(pendingRequests(), 0u);
        type(S + "_LOD_BIAS_EDIT", "");
        click(component(S + "_LOD_BIAS_OK"));
        runBothSides();
        EXPECT_FLOAT_EQ(sampler()->getMipLodBias(), 0.f);
        // The edit was left empty and now shows "0", so the text comes from the reply.
        EXPECT_EQ(shownText(component(S + "_LOD_BIAS_EDIT")), "0");
        // A second panel, with nothing selected, posts nothing.
        ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_SAMPLER), nullptr);
        // This is panel 1. Its list has no selection although panel 0 has "st" selected, so the
        // selection belongs to a panel and not to the kind.
        click(component("EDITOR_SAMPLER_1_LOD_BIAS_OK"));
        choose(component("EDITOR_SAMPLER_1_FILTER_COMBO"), "FILTER_ANISOTROPIC");
        EXPECT_EQ(pendingRequests(), 0u);
    }

    // The order is the point of this test: the line with the path is logged during the click,
    // while the line about the saved file follows when both sides have run.
    TEST_F(StatePanels, TheSamplerSaveCompletesTheExtensionAndLogsThePathFirst)
    {
        // A reference to the journal's own list, not a copy, since the file dialog takes its
        // answers from there. An answer must be queued before the click that opens the dialog.
        auto& answers = qvTestSupport::UiJournal::instance().fileDialogAnswers;
        // Chosen name and resulting name. The extension is added unless the name already ends in
        // it, and the comparison respects case: "x.qvsa" stays as it is, "x.QVSA" becomes
        // "x.QVSA.qvsa".
        const struct
        {
            std::string chosen;
            std::string saved;
        } cases[] = {{"b", "b.qvsa"}, {"x.qvsa", "x.qvsa"}, {"x.QVSA", "x.QVSA.qvsa"}};
        for (const auto& row : cases)
        {
            SCOPED_TRACE(row.chosen);
            answers.push_back(absolute(row.chosen));
            click(component("EDITOR_SAMPLER_0_SAVE_BUTTON"));
            // Taken between the click and runBothSides(), so it holds what the click alone has
            // logged.
            const std::vector<std::string> before = history();
            ASSERT_FALSE(before.empty());
            EXPECT_EQ(before.back(), "[Save] Saving Sampler file : " + absolute(row.saved));
            runBothSides();
            // This line gives the bare file name, where the one logged at the click gave the
            // absolute path.
            EXPECT_EQ(history().back(), "[Editor] Saved sampler 'st' to " + row.saved + ".");
            // Opens the file to prove that it was written under the completed name; a log line
            // alone would not show that.
            EXPECT_TRUE(std::ifstream(absolute(row.saved)).good());
        }
        // A cancelled dialog posts and logs nothing.
        const size_t lines = history().size();
        // This empty answer is the cancelled dialog. The line count taken just before makes the
        // check independent of how much the three saves have logged.
        answers.push_back("");
        click(component("EDITOR_SAMPLER_0_SAVE_BUTTON"));
        EXPECT_EQ(pendingRequests(), 0u);
        EXPECT_EQ(history().size(), lines);
    }

    // Follows one deletion from the question to the emptied panel. The question is recorded by the
    // fixture, and the test gives no answer of its own before the sampler is gone.
    TEST_F(StatePanels, TheSamplerDeleteAsksOnThePanelsRootAndNoneEmptiesItsEdits)
    {
        const std::string S = "EDITOR_SAMPLER_0";
        // Leaves the comparison combo on a chosen entry, to tell at the end whether it was reset
        // or kept.
        choose(component(S + "_COMP_COMBO"), "COMPARISON_GREATER");
        runBothSides();
        qvWinUi::Component* button = component(S + "_DEL");
        click(button);
        // Fatal, because the lines below index the first question and the first position.
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Deleting sampler st.\nAre you sure ?");
        // The popup is placed relative to the root window, with the button's position in its
        // parent as the offset. The raster panel, checked at the end, uses the button itself as
        // the reference.
        EXPECT_EQ(positions[0].relativeTo, component(S));
        EXPECT_EQ(positions[0].offset.x, button->getPositionInParent().x);
        EXPECT_EQ(positions[0].offset.y, button->getPositionInParent().y);
        EXPECT_EQ(positions[0].popupAnchor, qvWinUi::BOTTOM_LEFT);
        EXPECT_EQ(positions[0].targetAnchor, qvWinUi::TOP_LEFT);
        runBothSides();
        // The lookup by name finds nothing any more, so sampler() must not be dereferenced from
        // here on.
        EXPECT_EQ(sampler(), nullptr);
        // With no sampler selected the name and number edits go blank, the border colour's four
        // included.
        for (const char* edit : {"_NAME_EDIT", "_LOD_BIAS_EDIT", "_LOD_LEVELS_MIN_EDIT", "_LOD_LEVELS_MAX_EDIT",
                                 "_BORDER_EDIT_R", "_BORDER_EDIT_G", "_BORDER_EDIT_B", "_BORDER_EDIT_A"})
            EXPECT_EQ(shownText(component(S + edit)), "") << edit;
        // A combo is not reset like the edits: it still shows the entry of the deleted sampler,
        // which therefore says nothing about a current one.
        EXPECT_EQ(shownEntry(component(S + "_COMP_COMBO")), "COMPARISON_GREATER");
        // The other kinds keep the quoted question over their button.
        click(component("EDITOR_RASTER_0_DEL"));
        ASSERT_EQ(questions.size(), 2u);
        // The two wordings differ on purpose in the checks: the name is in quotes here and bare in
        // the sampler's question, so the texts can't be shared between the kinds.
        EXPECT_EQ(questions[1], "Deleting Raster State 'st'.\nAre you sure ?");
        EXPECT_EQ(positions[1].relativeTo, component("EDITOR_RASTER_0_DEL"));
    }

    // The typed text becomes an integer, is capped at 255, then cut to 8 bits, in that order. 300
    // is capped to 255, where cutting alone would give 44. -1 is under the cap, and its low 8 bits
    // are 255.
    TEST_F(StatePanels, TheStencilMasksAreReadAsAtoiCappedAndCut)
    {
        const std::string D = "EDITOR_DEPTH_0";
        // The mask edits and their buttons are enabled only once the stencil switch is on, and
        // this takes a full round trip.
        tick(component(D + "_STENCIL_ENABLE_CHECK"), true);
        runBothSides();
        // Typed text and resulting mask. The last one is too large for a 32-bit integer and is
        // expected to end at the cap as well.
        const std::pair<const char*, unsigned> masks[] = {{"300", 255}, {"17", 17}, {"", 0}, {"-1", 255},
                                                          {"99999999999", 255}};
        for (const auto& mask : masks)
        {
            SCOPED_TRACE(mask.first);
            type(D + "_STENCIL_R_MASK_EDIT", mask.first);
            click(component(D + "_STENCIL_R_MASK_BUTTON"));
            runBothSides();
            // Widened to unsigned so that a failed check prints a number, whatever the width of
            // the getter's type.
            EXPECT_EQ(unsigned(depth()->getStencilReadMask()), mask.second);
            // The panel shows the resulting mask and not the typed text: after "-1" the edit reads
            // "255".
            EXPECT_EQ(shownText(component(D + "_STENCIL_R_MASK_EDIT")), std::to_string(mask.second));
        }
    }

    // Switches depth and stencil on, then off, and checks the enabled state of the controls that
    // depend on them: two for depth, twelve for stencil.
    TEST_F(StatePanels, TheDepthControlsFollowTheirSwitchesOnceTheReplyIsBack)
    {
        const std::string D = "EDITOR_DEPTH_0";
        const char* const depthControls[] = {"_DEPTH_MASK_COMBO", "_DEPTH_FUNCTION_COMBO"};
        const char* const stencilControls[] = {
            "_STENCIL_R_MASK_EDIT",   "_STENCIL_W_MASK_EDIT",      "_STENCIL_R_MASK_BUTTON", "_STENCIL_W_MASK_BUTTON",
            "_STENCIL_F_FAIL2_COMBO", "_STENCIL_F_FAIL1_COMBO",    "_STENCIL_F_PASS_COMBO",  "_STENCIL_F_FUNCTION_COMBO",
            "_STENCIL_B_FAIL2_COMBO", "_STENCIL_B_FAIL1_COMBO",    "_STENCIL_B_PASS_COMBO",  "_STENCIL_B_FUNCTION_COMBO"};
        // Takes the two switches separately because the two groups of controls follow different
        // boxes. The suffix goes into the message, as the loops would otherwise hide which control
        // failed.
        auto expectEnabled = [&](bool depthOn, bool stencilOn) {
            for (const char* control : depthControls)
                EXPECT_EQ(enabled(D + control), depthOn) << control;
            for (const char* control : stencilControls)
                EXPECT_EQ(enabled(D + control), stencilOn) << control;
        };
        // Shown as the program shows it, so that enabling reaches the back-end.
        component(D)->loadWithChildren();
        for (bool on : {true, false})
        {
            SCOPED_TRACE(on);
            // Puts the renderer on the opposite state first, so that the ticks below ask for a
            // real change in both passes.
            depth()->setDepthEnabled(!on);
            depth()->setStencilEnabled(!on);
            select(component(D + "_LIST"), "st");
            tick(component(D + "_STENCIL_ENABLE_CHECK"), on);
            // Both ticks are queued before one run, so the two replies arrive together and the
            // final state has to be right for both groups.
            tick(component(D + "_DEPTH_ENABLE_CHECK"), on);
            // Nothing changes before the reply.
            runBothSides();
            expectEnabled(on, on);
        }
        // With none every field control is editable, the boxes unticked, the edits empty.
        qvEditor::DepthStencilStateInterfaceCallbacks::refresh(nullptr, "EDITOR_DEPTH_0");
        expectEnabled(true, true);
        EXPECT_EQ(shownCheck(component(D + "_DEPTH_ENABLE_CHECK")), "unticked");
        EXPECT_EQ(shownText(component(D + "_NAME_EDIT")), "");
        EXPECT_EQ(shownText(component(D + "_STENCIL_W_MASK_EDIT")), "");
    }

    // The mask "DEPTH_WRITE_MASK_ZERO" carries the value 0, which is easily mistaken for no value.
    // The test moves from a state showing "DEPTH_WRITE_MASK_ALL" to one holding 0 and expects the
    // combo to follow.
    TEST_F(StatePanels, AWriteMaskOfZeroIsShownAfterOneOfAll)
    {
        const std::string D = "EDITOR_DEPTH_0";
        createIn("DEPTH", "zero");
        // createIn() left "zero" selected, so this tick and the choice below apply to it and not
        // to "st".
        tick(component(D + "_DEPTH_ENABLE_CHECK"), true);
        runBothSides();
        choose(component(D + "_DEPTH_MASK_COMBO"), "DEPTH_WRITE_MASK_ZERO");
        runBothSides();
        select(component(D + "_LIST"), "st");
        choose(component(D + "_DEPTH_MASK_COMBO"), "DEPTH_WRITE_MASK_ALL");
        runBothSides();
        // Confirms that the combo really shows the other entry before the switch back; otherwise
        // the last check could pass without the combo having changed.
        EXPECT_EQ(shownEntry(component(D + "_DEPTH_MASK_COMBO")), "DEPTH_WRITE_MASK_ALL");
        select(component(D + "_LIST"), "zero");
        EXPECT_EQ(shownEntry(component(D + "_DEPTH_MASK_COMBO")), "DEPTH_WRITE_MASK_ZERO");
    }

    // Opens a second panel of two kinds next to the ones from SetUp. A new panel has a number of
    // its own and nothing selected, but shares the creation window of its kind.
    TEST_F(StatePanels, ANewDepthPanelShowsTheFirstEntriesAndNoSecondCreationWindow)
    {
        // The pointer is kept to compare it after the second panel is open: the same address means
        // that the window was neither built again nor replaced.
        qvWinUi::Component* creation = component("EDITOR_VALIDATION_RASTER_CREATION");
        ASSERT_NE(creation, nullptr);
        ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_DEPTH_STENCIL), nullptr);
        ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_RASTER_STATE), nullptr);
        EXPECT_NE(component("EDITOR_RASTER_1"), nullptr);
        EXPECT_EQ(component("EDITOR_VALIDATION_RASTER_CREATION"), creation);
        // One raster panel from SetUp and one from this test; the counters are kept per kind, so
        // the depth panels don't add to it.
        EXPECT_EQ(qvEditor::RasterStateInterfaceCreator::getInstanceCounter(), 2u);
        // With nothing selected these combos stand on their first entries, which are not values of
        // "st" or of another state.
        EXPECT_EQ(shownEntry(component("EDITOR_DEPTH_1_DEPTH_MASK_COMBO")), "DEPTH_WRITE_MASK_ZERO");
        EXPECT_EQ(shownEntry(component("EDITOR_DEPTH_1_DEPTH_FUNCTION_COMBO")), "COMPARISON_NEVER");
        EXPECT_EQ(shownEntry(component("EDITOR_DEPTH_1_STENCIL_B_PASS_COMBO")), "STENCIL_OP_KEEP");
        // The raster panel was opened last, so it is at the back of the list.
        EXPECT_EQ(text(panels.back()->getTitle()), "Raster States");
        // The cull modes come first, as listed, each with its value.
        EXPECT_EQ(dataOf("EDITOR_RASTER_1_CULL_COMBO", "CULL_NONE"), 1u);
        EXPECT_EQ(dataOf("EDITOR_RASTER_1_CULL_COMBO", "CULL_BACK"), 3u);
        EXPECT_EQ(dataOf("EDITOR_RASTER_1_FILL_COMBO", "FILL_SOLID"), 3u);
        EXPECT_EQ(shownEntry(component("EDITOR_RASTER_1_CULL_COMBO")), "CULL_NONE");
    }

    // Shows how loose input is read: reading stops at the first character that does not belong to
    // the number, and text without a number gives 0. So "2.9" as the integer depth bias becomes 2,
    // and "1.5abc" as the clamp becomes 1.5.
    TEST_F(StatePanels, TheRasterNumbersAreReadByTheCConversions)
    {
        const std::string R = "EDITOR_RASTER_0";
        const struct
        {
            const char* edit;
            const char* button;
            const char* typed;
            double sent;
        } cases[] = {{"_DEPTH_BIAS_EDIT", "_DEPTH_BIAS_BUTTON", "2.9", 2},
                     {"_DEPTH_BIAS_EDIT", "_DEPTH_BIAS_BUTTON", "", 0},
                     {"_BIAS_CLAMP_EDIT", "_BIAS_CLAMP_BUTTON", "1.5abc", 1.5},
                     {"_SCALE_BIAS_EDIT", "_SCALE_BIAS_BUTTON", "", 0}};
        for (const auto& row : cases)
        {
            SCOPED_TRACE(row.typed);
            // Puts the three values on 7 before a case, which none of the cases expects. A result
            // of 0 then proves that the request arrived, and is not just the value that was there
            // before.
            raster()->setDepthBias(7);
            raster()->setDepthBiasClamp(7.f);
            raster()->setSlopeScaledDepthBias(7.f);
            type(R + row.edit, row.typed);
            click(component(R + row.button));
            runBothSides();
            // Picks the getter that belongs to the edit of this row; the integer bias is widened
            // to double so that the three share one check.
            const double engine = std::string(row.edit) == "_DEPTH_BIAS_EDIT"   ? raster()->getDepthBias()
                                  : std::string(row.edit) == "_BIAS_CLAMP_EDIT" ? raster()->getDepthBiasClamp()
                                                                                : raster()->getSlopeScaledDepthBias();
            EXPECT_DOUBLE_EQ(engine, row.sent);
        }
    }

    // Posts load messages directly to the engine instead of going through a panel's button. It
    // covers the order of the log lines, the refresh after a repeated load, and a file that is
    // refused.
    TEST_F(StatePanels, LoadsAddInFileOrderAndRefreshThePanelsShowingALoadedName)
    {
        // The message is built from a view on this string, so the string has to stay alive until
        // both sides have run.
        const std::string path = fixture("threeDepthStencilStates.qvds");
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(
            new qvEditor::LoadDepthStencilStateDeclMessage(qvMemory::StringView(path.data(), path.size())));
        runBothSides();
        // Picks out the load lines, since the history also holds what SetUp has logged.
        std::vector<std::string> loaded;
        for (const std::string& line : history())
            if (line.find("Depth stencil state loaded : ") != std::string::npos)
                loaded.push_back(line);
        // The order is that of the file and not alphabetical, which would put "outline" before
        // "overlay".
        EXPECT_EQ(loaded, (std::vector<std::string>{"[Editor] Depth stencil state loaded : opaque.",
                                                    "[Editor] Depth stencil state loaded : overlay.",
                                                    "[Editor] Depth stencil state loaded : outline."}));
        // Changed behind the panel's back, then loaded again: the panel showing it refreshes.
        select(component("EDITOR_DEPTH_0_LIST"), "outline");
        // The value from the file, noted before the editor's copy is altered.
        EXPECT_EQ(shownText(component("EDITOR_DEPTH_0_STENCIL_R_MASK_EDIT")), "15");
        // Changes the tracker's copy without a message, so the panel is not told. If the second
        // load did not write the file's value back, a refresh would show 3.
        qvEditor::DepthStencilStateUiDataTracker::getInstance()->find("outline")->stencilReadMask = 3;
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(
            new qvEditor::LoadDepthStencilStateDeclMessage(qvMemory::StringView(path.data(), path.size())));
        runBothSides();
        // Nothing was selected again in between, so the text comes from the refresh that the load
        // itself caused.
        EXPECT_EQ(shownText(component("EDITOR_DEPTH_0_STENCIL_R_MASK_EDIT")), "15");
        // "st" and the three loaded states. The second load replaced the names that were already
        // there and added no duplicates.
        EXPECT_EQ(labels(component("EDITOR_DEPTH_0_LIST")).size(), 4u);

        // A sampler file without a name gives the loader's line and changes nothing.
        const size_t samplers = labels(component("EDITOR_SAMPLER_0_LIST")).size();
        // Counting the entries just before makes the last check compare with the real list instead
        // of a fixed number.
        const std::string broken = fixture("noName.qvsa");
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(
            new qvEditor::LoadSamplerDeclMessage(qvMemory::StringView(broken.data(), broken.size())));
        runBothSides();
        const std::vector<std::string> lines = history();
        // Searched for in the whole history, because the loader's line need not be the last one.
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "[Editor] Sampler Declaration entry incomplete. There is no name field."),
                  lines.end());
        EXPECT_EQ(labels(component("EDITOR_SAMPLER_0_LIST")).size(), samplers);
    }
}
