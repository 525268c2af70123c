/*
 * Describes the depth-stencil panel as constant tables, from which the generic TablePanel is
 * instantiated at the end. Each row names a control by suffix and supplies the functions that post
 * its edit, read its shown value or tell whether it is in use. Check boxes and combo boxes post
 * their own values, whereas the two stencil masks are typed into edit boxes and posted by a button
 * beside each. Depth rows depend on the depth switch and stencil rows on the stencil switch,
 * independently of each other.
 */
#include <qvEditor/states/DepthStencilStateInterface.h>

#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelPosts.h>
#include <qvEditor/resourcePanels/TablePanelMembers.h>

#include <QuenvarGraphics/resources/StructToString.h>

#include <algorithm>

namespace qvEditor
{
    namespace
    {
        using D = DepthStencilStateUiData;
        using Names = qvGraphics::StructToString;

        constexpr EnumListing WRITE_MASKS = listingOf<qvGraphics::DEPTH_WRITE_MASK, &Names::getDepthWriteMaskFromIndex,
                                                      &Names::getDepthWriteMaskString>();
        constexpr EnumListing FUNCTIONS = listingOf<qvGraphics::COMPARISON_FUNC, &Names::getComparisonFuncFromIndex,
                                                    &Names::getComparisonFuncString>();
        constexpr EnumListing OPERATIONS =
            listingOf<qvGraphics::STENCIL_OP, &Names::getStencilOpFromIndex, &Names::getStencilOpString>();

        // Both functions serve twice: as the value of their own check box and as the condition
        // attached to the controls that depend on it.
        bool depthOn(const D& shown) { return shown.depthEnable; }
        bool stencilOn(const D& shown) { return shown.stencilEnable; }

        // As atoi reads it (clamped to 32 bits), capped at 255, then its low 8 bits: "-1" is 255.
        unsigned char readStencilMask(const qvMemory::StringView& text)
        {
            // "300" is capped to 255; without the cap its low 8 bits would give 44. The cap leaves
            // negative numbers alone, so "-2" keeps its low 8 bits and becomes 254.
            return static_cast<unsigned char>(std::min<int32_t>(readInt32(text), 255) & 0xff);
        }
    }

    // This specialisation has to precede the instantiation of TablePanel below, which takes its
    // rows from here.
    template <>
    struct PanelRows<DepthStencilStateKind>
    {
        // The switches carry no condition of their own, since a switch that depended on itself
        // could not be turned on again.
        static constexpr CheckControl<D> CHECKS[] = {
            {"_DEPTH_ENABLE_CHECK", &postSwitch<DepthStencilStatePanel, DepthStencilStateDepthEnableMessage>, &depthOn},
            {"_STENCIL_ENABLE_CHECK", &postSwitch<DepthStencilStatePanel, DepthStencilStateStencilEnableMessage>,
             &stencilOn},
        };

        // The last entry of a row is its condition. Mind the suffixes: FAIL2 is the stencil test's
        // own failure and FAIL1 the depth test's failure, for the front (F) and back (B) faces
        // alike. Swapping them would compile, because both fields take the same operations.
        static constexpr ComboControl<D> COMBOS[] = {
            {"_DEPTH_MASK_COMBO", WRITE_MASKS,
             &postComboValue<DepthStencilStatePanel, DepthStencilStateDepthWriteMaskMessage>,
             [](const D& d) { return unsigned(d.depthWriteMask); }, &depthOn},
            {"_DEPTH_FUNCTION_COMBO", FUNCTIONS,
             &postComboValue<DepthStencilStatePanel, DepthStencilStateDepthFunctionMessage>,
             [](const D& d) { return unsigned(d.depthFunction); }, &depthOn},
            {"_STENCIL_F_FAIL2_COMBO", OPERATIONS,
             &postComboValue<DepthStencilStatePanel, DepthStencilStateStencilFrontFailMessage>,
             [](const D& d) { return unsigned(d.stencilFrontFail); }, &stencilOn},
            {"_STENCIL_F_FAIL1_COMBO", OPERATIONS,
             &postComboValue<DepthStencilStatePanel, DepthStencilStateStencilFrontDepthFailMessage>,
             [](const D& d) { return unsigned(d.stencilFrontDepthFail); }, &stencilOn},
            {"_STENCIL_F_PASS_COMBO", OPERATIONS,
             &postComboValue<DepthStencilStatePanel, DepthStencilStateStencilFrontPassMessage>,
             [](const D& d) { return unsigned(d.stencilFrontPass); }, &stencilOn},
            {"_STENCIL_F_FUNCTION_COMBO", FUNCTIONS,
             &postComboValue<DepthStencilStatePanel, DepthStencilStateStencilFrontFunctionMessage>,
             [](const D& d) { return unsigned(d.stencilFrontFunction); }, &stencilOn},
            {"_STENCIL_B_FAIL2_COMBO", OPERATIONS,
             &postComboValue<DepthStencilStatePanel, DepthStencilStateStencilBackFailMessage>,
             [](const D& d) { return unsigned(d.stencilBackFail); }, &stencilOn},
            {"_STENCIL_B_FAIL1_COMBO", OPERATIONS,
             &postComboValue<DepthStencilStatePanel, DepthStencilStateStencilBackDepthFailMessage>,
             [](const D& d) { return unsigned(d.stencilBackDepthFail); }, &stencilOn},
            {"_STENCIL_B_PASS_COMBO", OPERATIONS,
             &postComboValue<DepthStencilStatePanel, DepthStencilStateStencilBackPassMessage>,
             [](const D& d) { return unsigned(d.stencilBackPass); }, &stencilOn},
            {"_STENCIL_B_FUNCTION_COMBO", FUNCTIONS,
             &postComboValue<DepthStencilStatePanel, DepthStencilStateStencilBackFunctionMessage>,
             [](const D& d) { return unsigned(d.stencilBackFunction); }, &stencilOn},
        };

        // These rows only display the stored masks as decimal text. They have no post function;
        // typing changes nothing until the matching button is pressed.
        static constexpr TextControl<D> TEXTS[] = {
            {"_STENCIL_R_MASK_EDIT", [](const D& d) { return writeUint32(d.stencilReadMask); }, &stencilOn},
            {"_STENCIL_W_MASK_EDIT", [](const D& d) { return writeUint32(d.stencilWriteMask); }, &stencilOn},
        };

        static constexpr ButtonControl<D> BUTTONS[] = {
            {"_STENCIL_R_MASK_BUTTON",
             [](const qvMemory::StringView& root) {
                 // Reads the edit box named here, not the button, and converts its text with
                 // readStencilMask. The suffix must therefore match the row in TEXTS.
                 postEditValue<DepthStencilStatePanel, DepthStencilStateStencilReadMaskMessage, unsigned char,
                               &readStencilMask>(root, "_STENCIL_R_MASK_EDIT");
             },
             &stencilOn},
            {"_STENCIL_W_MASK_BUTTON",
             [](const qvMemory::StringView& root) {
                 postEditValue<DepthStencilStatePanel, DepthStencilStateStencilWriteMaskMessage, unsigned char,
                               &readStencilMask>(root, "_STENCIL_W_MASK_EDIT");
             },
             &stencilOn},
        };

        // PANEL_TEXTS is absent because the edit boxes have no action to bind; the buttons read
        // them when pressed. It does appear in the order for showing, since their text must follow
        // the description.
        static constexpr PANEL_TABLE BIND_ORDER[] = {PANEL_CHECKS, PANEL_COMBOS, PANEL_BUTTONS};
        static constexpr PANEL_TABLE SHOW_ORDER[] = {PANEL_CHECKS, PANEL_COMBOS, PANEL_TEXTS, PANEL_BUTTONS};
    };

    // Emits the panel's members in this translation unit, where the member definitions and the
    // rows above are both visible.
    template struct TablePanel<DepthStencilStateKind>;
}
