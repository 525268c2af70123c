/*
 * Connects the blend-state panel's controls to the UI copy of a blend state, in both directions.
 * Tables pair each control's name suffix with the function that posts its edit and the one that
 * reads its value from BlendStateUiData; the per-target table is run once for each render target.
 * Building, filling and binding prepare the controls, after which an edit leaves as a message
 * addressed to a target, or to the whole state. refresh goes the other way: it writes a
 * description into the controls and decides which of them can be edited.
 */
#include <qvEditor/states/BlendStateInterface.h>

#include <qvEditor/resourcePanels/EnumCombo.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>
#include <qvEditor/resourcePanels/PanelPosts.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>
#include <qvEditor/resourcePanels/TargetControls.h>

#include <QuenvarGraphics/resources/StructToString.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        using Callbacks = BlendStateInterfaceCallbacks;
        using Names = qvGraphics::StructToString;

        // Each listing pairs two conversions, from a list index to an enum value and from an enum
        // value to its name. Colour and alpha factors share this one.
        constexpr EnumListing FACTORS{&enumFromIndex<qvGraphics::BLEND, &Names::getBlendFromIndex>,
                                      &enumName<qvGraphics::BLEND, &Names::getBlendString>};
        constexpr EnumListing OPERATIONS{&enumFromIndex<qvGraphics::BLEND_OP, &Names::getBlendOpFromIndex>,
                                         &enumName<qvGraphics::BLEND_OP, &Names::getBlendOpString>};
        constexpr EnumListing MASKS{&enumFromIndex<qvGraphics::COLOR_WRITE_ENABLE, &Names::getWriteMaskFromIndex>,
                                    &enumName<qvGraphics::COLOR_WRITE_ENABLE, &Names::getWriteMaskString>};

        // What a target's box posts: its entry as the message's value, at the target.
        template <class Message, class Address>
        void postAtTarget(const qvMemory::StringView& rootName, qvWinUi::ComboBox* combo, Address address)
        {
            // The combo box yields a plain number, so it is converted to the enum type the message
            // carries.
            Callbacks::postForSelection<Message>(rootName, typename Message::Value(selectedEnumValue(combo)), address);
        }

        // ALPHA is a template argument so that each column gives a function with the same
        // signature, which the table can hold as a plain pointer. For example,
        // postColumn<BlendStateDestMessage, true> for target 3 posts to address {3, true}, the
        // alpha destination factor of that target.
        template <class Message, bool ALPHA>
        void postColumn(const qvMemory::StringView& rootName, qvWinUi::ComboBox* combo, unsigned int target)
        {
            postAtTarget<Message>(rootName, combo, ColumnAddress{target, ALPHA});
        }

        template <class Message>
        void postSlot(const qvMemory::StringView& rootName, qvWinUi::ComboBox* combo, unsigned int target)
        {
            postAtTarget<Message>(rootName, combo, SlotAddress{target});
        }

        // The seven combo boxes of a render target.
        const TargetComboControl<BlendStateUiData> TARGET_COMBOS[] = {
            {"_SRC_EDIT_", FACTORS, &postColumn<BlendStateSrcMessage, false>,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.srcBlend[t]); }},
            {"_DEST_EDIT_", FACTORS, &postColumn<BlendStateDestMessage, false>,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.destBlend[t]); }},
            {"_OP_EDIT_", OPERATIONS, &postColumn<BlendStateOpMessage, false>,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.blendOp[t]); }},
            {"_SRC_A_EDIT_", FACTORS, &postColumn<BlendStateSrcMessage, true>,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.srcBlendAlpha[t]); }},
            {"_DEST_A_EDIT_", FACTORS, &postColumn<BlendStateDestMessage, true>,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.destBlendAlpha[t]); }},
            {"_OP_A_EDIT_", OPERATIONS, &postColumn<BlendStateOpMessage, true>,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.blendOpAlpha[t]); }},
            {"_W_MASK_EDIT_", MASKS, &postSlot<BlendStateMaskMessage>,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.writeMask[t]); }},
        };

        // Narrowed once here because the loops and the table functions index targets as unsigned
        // int.
        constexpr unsigned int TARGETS = unsigned(BlendStateUiData::TARGETS);

        // The two switches of the whole state.
        const CheckControl<BlendStateUiData> CHECKS[] = {
            {"_A_COVERAGE_CHECK", &postSwitch<BlendStatePanel, BlendStateAlphaCoverageMessage>,
             [](const BlendStateUiData& data) { return data.alphaToCoverage; }},
            {"_INDEPENDENT_CHECK", &postSwitch<BlendStatePanel, BlendStateIndependentMessage>,
             [](const BlendStateUiData& data) { return data.independentBlend; }},
        };
    }

    // The target groups first: the main template's targets window places them.
    qvWinUi::Component* BlendStatePanel::buildComponents(const std::string& rootName)
    {
        // With root name "BLEND" and target 3, the enable box becomes "BLEND_TARGET_ENABLE_3". The
        // main template lists _TARGET_0 to _TARGET_7 literally, so a change in the number of
        // targets needs its grid changed as well.
        for (unsigned int target = 0; target < TARGETS; ++target)
            loadPanelTemplate(expandPanelTemplate(BlendStateInterfaceCreator::TARGET_TEMPLATE,
                                                  {{"$basename$", rootName}, {"$id$", std::to_string(target)}}));
        return loadFramedPanel(BlendStateInterfaceCreator::MAIN_TEMPLATE, rootName, Kind::ROW, SPACED_SAVE_GROUP);
    }

    void BlendStatePanel::fillCombos(const qvMemory::StringView& rootName)
    {
        // The seven rows of the table serve every target; only the index at the end of the control
        // name differs.
        for (unsigned int target = 0; target < TARGETS; ++target)
            fillTargetCombos(rootName, TARGET_COMBOS, target);
    }

    void BlendStatePanel::bindFields(const qvMemory::String& rootName)
    {
        bindChecks(rootName, CHECKS);
        for (unsigned int target = 0; target < TARGETS; ++target)
        {
            // The enable box is bound apart from the table because it posts a bool, not a combo
            // box entry.
            bindCheck(targetPart<qvWinUi::CheckBox>(rootName, "_TARGET_ENABLE_", target),
                      [rootName, target](qvWinUi::CheckBox* check) {
                          // The handler runs long after this function has returned, so it captures
                          // copies of the root name and the index, not references.
                          Callbacks::postForSelection<BlendStateEnableMessage>(rootName, check->isChecked(),
                                                                               SlotAddress{target});
                      });
            bindTargetCombos(rootName, TARGET_COMBOS, target);
        }
    }

    void BlendStateInterfaceCallbacks::refresh(BlendStateUiData* shown, const qvMemory::StringView& rootName)
    {
        showName(shown, rootName);
        showChecks<BlendStateUiData>(shown, rootName, CHECKS);
        for (unsigned int target = 0; target < TARGETS; ++target)
        {
            auto* enable = targetPart<qvWinUi::CheckBox>(rootName, "_TARGET_ENABLE_", target);
            // Without a description the box is shown unchecked; the null test must come first, as
            // it guards the array access.
            setChecked(enable, shown != nullptr && shown->enabled[target]);
            // Without a description everything stays editable; with one, target 0 and (under independent
            // blending) the others take their switch, and their combo boxes follow it.
            const bool targetEditable = shown == nullptr || target == 0 || shown->independentBlend;
            setEnabled(enable, targetEditable);
            // Suppose independentBlend is off and enabled[0] and enabled[3] are both true. Target
            // 0's combo boxes are editable, while target 3 shows a checked but disabled switch and
            // disabled combo boxes. Turning independentBlend on frees target 3's switch, and its
            // combo boxes then follow enabled[3].
            showTargetCombos(shown, rootName, TARGET_COMBOS, target,
                             shown == nullptr || (targetEditable && shown->enabled[target]));
        }
    }
}
