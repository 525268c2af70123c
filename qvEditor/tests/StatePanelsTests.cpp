/*
 * Drives the depth-stencil, raster and sampler panels as a user would, and checks that a change
 * goes all the way round: from the control to the renderer's state object and, with the reply,
 * back to what the panel shows. The fixture opens one panel of each kind and creates and selects a
 * state in it. A table then gives one row per change: its action works the controls, runBothSides
 * carries the request and the reply, and the renderer's value and the shown text are compared with
 * the row. The rows share the same three objects, so their changes add up.
 */
#include "ResourcePanelTestSupport.h"

#include <qvEditor/resourcePanels/DepthStencilStateInterface.h>
#include <qvEditor/resourcePanels/RasterStateInterface.h>
#include <qvEditor/resourcePanels/SamplerInterface.h>

#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>

#include <cfloat>
#include <functional>
#include <limits>

using qvEditorTests::text;

namespace
{
    // One panel of each of the depth-stencil, raster and sampler kinds, with "st" created and selected in
    // each ("EDITOR_DEPTH_0", "EDITOR_RASTER_0", "EDITOR_SAMPLER_0").
    class StatePanels : public qvEditorTests::ResourcePanelTest
    {
    protected:
        // The order counts: the base fixture, then counters and creators, then the panels, and
        // last the states, which are selected in the lists of those panels.
        void SetUp() override
        {
            ResourcePanelTest::SetUp();
            // The counter is part of the panels' component names. Starting it again gives the "_0"
            // that createIn and the table rely on, even when an earlier test has opened panels.
            qvEditor::DepthStencilStateInterfaceCreator::resetInstanceCounter();
            qvEditor::RasterStateInterfaceCreator::resetInstanceCounter();
            qvEditor::SamplerInterfaceCreator::resetInstanceCounter();
            // The creators have to be registered before the open calls below, which ask for a
            // panel by its kind.
            qvEditor::DepthStencilStateInterface::registerCreator();
            qvEditor::RasterStateInterface::registerCreator();
            qvEditor::SamplerInterface::registerCreator();
            // A failed ASSERT in SetUp makes the framework skip the test body, so the table never
            // runs on a missing panel. TearDown still runs.
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_DEPTH_STENCIL), nullptr);
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_RASTER_STATE), nullptr);
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_SAMPLER), nullptr);
            // One name can serve three times because each kind has its own manager, in which
            // depth(), raster() and sampler() look it up.
            for (const char* kind : {"DEPTH", "RASTER", "SAMPLER"})
                createIn(kind, "st");
        }

        void TearDown() override
        {
            // The panels are destroyed first, while the trackers and all that the base fixture set
            // up still exist. The base TearDown comes last, as its SetUp came first.
            panels.clear();
            qvEditor::DepthStencilStateUiDataTracker::kill();
            qvEditor::RasterStateUiDataTracker::kill();
            qvEditor::SamplerUiDataTracker::kill();
            ResourcePanelTest::TearDown();
        }

        // Through the kind's creation window, both sides run, then selected in the kind's first panel.
        void createIn(const std::string& kind, const std::string& name)
        {
            // The kind is built into the names: "DEPTH" gives
            // "EDITOR_VALIDATION_NAME_EDIT_DEPTH_CREATION" here, and "EDITOR_DEPTH_0_LIST" for the
            // list at the end.
            component("EDITOR_VALIDATION_NAME_EDIT_" + kind + "_CREATION")
                ->setLabel(qvMemory::StringView(name.data(), name.size()));
            click(component("EDITOR_VALIDATION_CREATE_" + kind + "_CREATION"));
            // The click only asks for the state. The entry can be selected once the renderer's
            // side has made it and the reply has reached the list.
            runBothSides();
            select(component("EDITOR_" + kind + "_0_LIST"), name);
        }

        // As the user types into an edit box.
        void type(const std::string& name, const std::string& typed)
        {
            // Only fills the edit. The button that sends the value is clicked separately, as in
            // typeAndPress.
            component(name)->setLabel(qvMemory::StringView(typed.data(), typed.size()));
        }

        static std::string shownText(qvWinUi::Component* edit) { return text(edit->getLabel()); }
        // Gives the tick as a word, so that check boxes can be compared in the same text column as
        // edits and combo boxes. The cast is unchecked: pass nothing but a check box.
        static std::string shownCheck(qvWinUi::Component* check)
        {
            return static_cast<qvWinUi::CheckBox*>(check)->isChecked() ? "ticked" : "unticked";
        }

        // Looked up by name on each call, so no pointer to a state is kept from one row or test to
        // the next.
        static qvGraphics::DepthStencilState* depth() { return qvGraphics::DepthStencilStateManager::getInstance()->get("st"); }
        static qvGraphics::RasterState* raster() { return qvGraphics::RasterStateManager::getInstance()->get("st"); }
        static qvGraphics::Sampler* sampler() { return qvGraphics::SamplerManager::getInstance()->get("st"); }
    };

    // A user's change on a panel, the renderer's value it must give, and what the panel shows after the
    // reply.
    struct RoundTripRow
    {
        const char* change;
        std::function<void(StatePanels&)> act;
        // Called after both sides have run, not while the table is built. Whatever the getter
        // gives, be it a flag, a mask or a float, becomes a double, so that one column fits all
        // fields.
        std::function<double()> engine;
        double expected;
        // The exact text after the reply, which can differ from the typed one: 300 typed as the
        // stencil read mask comes back as "255".
        const char* shown;
        // Full name of the component to read. Where a row fills several edits, this names just one
        // of them.
        std::string shownPart;
        // A plain function pointer, so a reader has to be a static member or a free function.
        std::string (*read)(qvWinUi::Component*);
    };

    class StatePanelsRoundTrip : public StatePanels
    {
    protected:
        // Choose the entry in the combo box, tick the box, or type into the edit and press the button.
        std::function<void(StatePanels&)> chooseIn(std::string combo, std::string label)
        {
            // The strings are captured by value, because the lambda runs long after this call's
            // parameters have gone. The component is looked up only then, when the row's turn
            // comes.
            return [this, combo, label](StatePanels&) { choose(component(combo), label); };
        }
        // Sets a given state and does not toggle: the depth clip row passes false and expects 0.
        std::function<void(StatePanels&)> tickIn(std::string check, bool checked = true)
        {
            return [this, check, checked](StatePanels&) { tick(component(check), checked); };
        }
        // Several edits can share one button, as the two LOD levels and the four border components
        // do, so all are filled before the single click sends them together.
        std::function<void(StatePanels&)> typeAndPress(std::vector<std::pair<std::string, std::string>> edits,
                                                       std::string button)
        {
            return [this, edits, button](StatePanels&) {
                for (const auto& edit : edits)
                    type(edit.first, edit.second);
                click(component(button));
            };
        }
    };

    TEST_F(StatePanelsRoundTrip, EveryFieldReachesTheRendererAndIsShownAfterTheReply)
    {
        auto combo = &StatePanels::shownEntry;
        auto check = &StatePanels::shownCheck;
        // Text is compared exactly, so the format counts: 0.5 is shown as "0.500000" for the
        // raster bias clamp but as "0.5" for the sampler bias.
        auto edit = &StatePanels::shownText;
        // The stencil read mask is capped, not cut to its low byte: 300 gives 255 and not 44. The
        // border row folds three components into one number, 0.25 + 0 * 10 + 0.75 = 1, where the
        // factor sets green apart. The largest LOD is rounded to float before it is widened,
        // because 3.40282e+38 has no exact float and the plain double literal would be a different
        // number.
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
        // The rows run in table order on the same objects. The checks are EXPECTs, so a row that
        // fails does not keep the later ones from running.
        for (const RoundTripRow& row : rows)
        {
            SCOPED_TRACE(row.change);
            row.act(*this);
            // The first comparison needs the request to have reached the renderer, the second
            // needs the reply to have reached the panel.
            runBothSides();
            // The tolerance is that of a double, far finer than a float's. It holds because typed
            // fractions such as 0.5 and -1.25 are exact in binary and lose nothing as floats.
            EXPECT_DOUBLE_EQ(row.engine(), row.expected);
            EXPECT_EQ(row.read(component(row.shownPart)), row.shown);
            // A request left open could have its reply arrive during the next row and change what
            // that row reads.
            EXPECT_EQ(pendingRequests(), 0u);
        }
        // The LOD row sends both levels but reads back just the maximum, so the minimum of 0 is
        // checked here.
        EXPECT_FLOAT_EQ(sampler()->getMinLod(), 0.f);
        // Blue is not part of the border row's sum, so its 1 is checked by itself.
        EXPECT_FLOAT_EQ(sampler()->getBorderColorB(), 1.f);
    }
}
