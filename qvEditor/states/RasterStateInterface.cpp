/*
 * Supplies the rows that tell the generic panel how the raster-state controls read and write, then
 * instantiates the panel for this kind. A row joins a control's name suffix to the description
 * value it shows, the message its edit posts, or both. The suffixes must match the names that
 * follow "$basename$" in the panel's template.
 */
#include <qvEditor/states/RasterStateInterface.h>

#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelPosts.h>
#include <qvEditor/resourcePanels/TablePanelMembers.h>

#include <QuenvarGraphics/resources/StructToString.h>

namespace qvEditor
{
    namespace
    {
        using D = RasterStateUiData;
        using Names = qvGraphics::StructToString;
    }

    // Has to be declared before anything instantiates PanelRows for this kind, so it stands ahead
    // of the explicit instantiation at the end.
    template <>
    struct PanelRows<RasterStateKind>
    {
        // The cull modes are listed before the fill modes.
        static constexpr ComboControl<D> COMBOS[] = {
            {"_CULL_COMBO", listingOf<qvGraphics::CULL_MODE, &Names::getCullModeFromIndex, &Names::getCullModeString>(),
             &postComboValue<RasterStatePanel, RasterStateCullMessage>, [](const D& d) { return unsigned(d.cullMode); },
             nullptr},
            {"_FILL_COMBO", listingOf<qvGraphics::FILL_MODE, &Names::getFillModeFromIndex, &Names::getFillModeString>(),
             &postComboValue<RasterStatePanel, RasterStateFillMessage>, [](const D& d) { return unsigned(d.fillMode); },
             nullptr},
        };

        // The message and the getter in a row must concern the same setting. Every getter here
        // returns bool, so a mismatched pair would still compile.
        static constexpr CheckControl<D> CHECKS[] = {
            {"_CCW_CHECK", &postSwitch<RasterStatePanel, RasterStateCcwMessage>,
             [](const D& d) { return d.frontCounterClockwise; }},
            {"_DEPTH_CLIP_CHECK", &postSwitch<RasterStatePanel, RasterStateDepthClipMessage>,
             [](const D& d) { return d.depthClip; }},
            {"_SCISSOR_CHECK", &postSwitch<RasterStatePanel, RasterStateScissorMessage>,
             [](const D& d) { return d.scissor; }},
            {"_MS_CHECK", &postSwitch<RasterStatePanel, RasterStateMsMessage>,
             [](const D& d) { return d.multiSample; }},
            {"_AA_CHECK", &postSwitch<RasterStatePanel, RasterStateAaMessage>,
             [](const D& d) { return d.antiAliasedLine; }},
        };

        // These rows only show values; the edited text is posted by the button rows below.
        static constexpr TextControl<D> TEXTS[] = {
            {"_DEPTH_BIAS_EDIT", [](const D& d) { return writeInt32(d.depthBias); }, nullptr},
            {"_BIAS_CLAMP_EDIT", [](const D& d) { return writeFloatFixed(d.depthBiasClamp); }, nullptr},
            {"_SCALE_BIAS_EDIT", [](const D& d) { return writeFloatFixed(d.slopeScaledDepthBias); }, nullptr},
        };

        static constexpr ButtonControl<D> BUTTONS[] = {
            {"_DEPTH_BIAS_BUTTON",
             [](const qvMemory::StringView& root) {
                 // Reads the edit box beside the button, not the button itself. The parser follows
                 // the setting's type: an integer here, floats for the other two.
                 postEditValue<RasterStatePanel, RasterStateBiasMessage, int32_t, &readInt32>(root, "_DEPTH_BIAS_EDIT");
             },
             nullptr},
            {"_BIAS_CLAMP_BUTTON",
             [](const qvMemory::StringView& root) {
                 postEditValue<RasterStatePanel, RasterStateBiasClampMessage, float, &readFloat>(root,
                                                                                                 "_BIAS_CLAMP_EDIT");
             },
             nullptr},
            {"_SCALE_BIAS_BUTTON",
             [](const qvMemory::StringView& root) {
                 postEditValue<RasterStatePanel, RasterStateSlopeScaleMessage, float, &readFloat>(root,
                                                                                                  "_SCALE_BIAS_EDIT");
             },
             nullptr},
        };

        // Buttons are bound but have no value to show, and texts are shown but not bound, so each
        // order leaves one table out.
        static constexpr PANEL_TABLE BIND_ORDER[] = {PANEL_COMBOS, PANEL_CHECKS, PANEL_BUTTONS};
        static constexpr PANEL_TABLE SHOW_ORDER[] = {PANEL_COMBOS, PANEL_CHECKS, PANEL_TEXTS};
    };

    // Generates the panel's code here, where both the rows and the member definitions are visible.
    template struct TablePanel<RasterStateKind>;
}
