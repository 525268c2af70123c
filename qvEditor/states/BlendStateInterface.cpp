#include <qvEditor/states/BlendStateInterface.h>

#include <qvEditor/resourcePanels/EnumCombo.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>
#include <qvEditor/resourcePanels/PanelPosts.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>

#include <QuenvarGraphics/resources/StructToString.h>

#include <functional>
#include <string>

namespace qvEditor
{
    namespace
    {
        using Callbacks = BlendStateInterfaceCallbacks;
        using Names = qvGraphics::StructToString;
        using ComboCallback = void (*)(qvWinUi::ComboBox*, const qvMemory::StringView&, unsigned int);

        constexpr EnumListing FACTORS{&enumFromIndex<qvGraphics::BLEND, &Names::getBlendFromIndex>,
                                      &enumName<qvGraphics::BLEND, &Names::getBlendString>};
        constexpr EnumListing OPERATIONS{&enumFromIndex<qvGraphics::BLEND_OP, &Names::getBlendOpFromIndex>,
                                         &enumName<qvGraphics::BLEND_OP, &Names::getBlendOpString>};
        constexpr EnumListing MASKS{&enumFromIndex<qvGraphics::COLOR_WRITE_ENABLE, &Names::getWriteMaskFromIndex>,
                                    &enumName<qvGraphics::COLOR_WRITE_ENABLE, &Names::getWriteMaskString>};

        // The seven combo boxes of a render target: what fills them, what they post and what they show.
        struct TargetCombo
        {
            const char* suffix;
            const EnumListing& listing;
            ComboCallback callback;
            unsigned int (*shown)(const BlendStateUiData&, unsigned int target);
        };

        const TargetCombo TARGET_COMBOS[] = {
            {"_SRC_EDIT_", FACTORS, &Callbacks::onSrcCombo,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.srcBlend[t]); }},
            {"_DEST_EDIT_", FACTORS, &Callbacks::onDestCombo,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.destBlend[t]); }},
            {"_OP_EDIT_", OPERATIONS, &Callbacks::onOpCombo,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.blendOp[t]); }},
            {"_SRC_A_EDIT_", FACTORS, &Callbacks::onSrcAlphaCombo,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.srcBlendAlpha[t]); }},
            {"_DEST_A_EDIT_", FACTORS, &Callbacks::onDestAlphaCombo,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.destBlendAlpha[t]); }},
            {"_OP_A_EDIT_", OPERATIONS, &Callbacks::onOpAlphaCombo,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.blendOpAlpha[t]); }},
            {"_W_MASK_EDIT_", MASKS, &Callbacks::onWriteMaskCombo,
             [](const BlendStateUiData& data, unsigned int t) { return unsigned(data.writeMask[t]); }},
        };

        constexpr unsigned int TARGETS = unsigned(BlendStateUiData::TARGETS);

        // The two switches of the whole state.
        const CheckControl<BlendStateUiData> CHECKS[] = {
            {"_A_COVERAGE_CHECK", &postSwitch<BlendStatePanel, BlendStateAlphaCoverageMessage>,
             [](const BlendStateUiData& data) { return data.alphaToCoverage; }},
            {"_INDEPENDENT_CHECK", &postSwitch<BlendStatePanel, BlendStateIndependentMessage>,
             [](const BlendStateUiData& data) { return data.independentBlend; }},
        };

        // "<root><suffix><target>"
        template <class T>
        T* targetPart(const qvMemory::StringView& rootName, const char* suffix, unsigned int target)
        {
            const std::string name = std::string(suffix) + std::to_string(target);
            return findPanelPart<T>(rootName, name.c_str());
        }

        ColumnAddress column(unsigned int target, bool alpha) { return ColumnAddress{target, alpha}; }
    }

    // The target groups first: the main template's targets window places them.
    qvWinUi::Component* BlendStatePanel::buildComponents(const std::string& rootName)
    {
        for (unsigned int target = 0; target < TARGETS; ++target)
            loadPanelTemplate(expandPanelTemplate(BlendStateInterfaceCreator::TARGET_TEMPLATE,
                                                  {{"$basename$", rootName}, {"$id$", std::to_string(target)}}));
        return loadFramedPanel(BlendStateInterfaceCreator::MAIN_TEMPLATE, rootName, Kind::ROW, SPACED_SAVE_GROUP);
    }

    void BlendStatePanel::fillCombos(const qvMemory::StringView& rootName)
    {
        for (unsigned int target = 0; target < TARGETS; ++target)
            for (const TargetCombo& combo : TARGET_COMBOS)
                fillEnumCombo(targetPart<qvWinUi::ComboBox>(rootName, combo.suffix, target), combo.listing.fromIndex,
                              combo.listing.name);
    }

    void BlendStatePanel::bindFields(const qvMemory::String& rootName)
    {
        bindChecks(rootName, CHECKS);
        for (unsigned int target = 0; target < TARGETS; ++target)
        {
            bindCheck(targetPart<qvWinUi::CheckBox>(rootName, "_TARGET_ENABLE_", target),
                      [rootName, target](qvWinUi::CheckBox* check) {
                          Callbacks::onTargetEnableCheck(check, rootName, target);
                      });
            for (const TargetCombo& combo : TARGET_COMBOS)
                if (auto* box = targetPart<qvWinUi::ComboBox>(rootName, combo.suffix, target))
                    box->setSelectionCallback([rootName, target, callback = combo.callback](qvWinUi::ComboBox* changed) {
                        callback(changed, rootName, target);
                    });
        }
    }

    void BlendStatePanel::refresh(BlendStateUiData* shown, const qvMemory::StringView& rootName)
    {
        Callbacks::refresh(shown, rootName);
    }

    void BlendStateInterfaceCallbacks::onTargetEnableCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName,
                                                           unsigned int target)
    {
        postForSelection<BlendStateEnableMessage>(rootName, check->isChecked(), SlotAddress{target});
    }

    void BlendStateInterfaceCallbacks::onSrcCombo(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName,
                                                  unsigned int target)
    {
        postForSelection<BlendStateSrcMessage>(rootName, qvGraphics::BLEND(selectedEnumValue(combo)), column(target, false));
    }

    void BlendStateInterfaceCallbacks::onDestCombo(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName,
                                                   unsigned int target)
    {
        postForSelection<BlendStateDestMessage>(rootName, qvGraphics::BLEND(selectedEnumValue(combo)), column(target, false));
    }

    void BlendStateInterfaceCallbacks::onOpCombo(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName,
                                                 unsigned int target)
    {
        postForSelection<BlendStateOpMessage>(rootName, qvGraphics::BLEND_OP(selectedEnumValue(combo)), column(target, false));
    }

    void BlendStateInterfaceCallbacks::onSrcAlphaCombo(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName,
                                                       unsigned int target)
    {
        postForSelection<BlendStateSrcMessage>(rootName, qvGraphics::BLEND(selectedEnumValue(combo)), column(target, true));
    }

    void BlendStateInterfaceCallbacks::onDestAlphaCombo(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName,
                                                        unsigned int target)
    {
        postForSelection<BlendStateDestMessage>(rootName, qvGraphics::BLEND(selectedEnumValue(combo)), column(target, true));
    }

    void BlendStateInterfaceCallbacks::onOpAlphaCombo(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName,
                                                      unsigned int target)
    {
        postForSelection<BlendStateOpMessage>(rootName, qvGraphics::BLEND_OP(selectedEnumValue(combo)), column(target, true));
    }

    void BlendStateInterfaceCallbacks::onWriteMaskCombo(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName,
                                                        unsigned int target)
    {
        postForSelection<BlendStateMaskMessage>(rootName, qvGraphics::COLOR_WRITE_ENABLE(selectedEnumValue(combo)),
                                                SlotAddress{target});
    }

    void BlendStateInterfaceCallbacks::refresh(BlendStateUiData* shown, const qvMemory::StringView& rootName)
    {
        showName(shown, rootName);
        showChecks<BlendStateUiData>(shown, rootName, CHECKS);
        for (unsigned int target = 0; target < TARGETS; ++target)
        {
            auto* enable = targetPart<qvWinUi::CheckBox>(rootName, "_TARGET_ENABLE_", target);
            setChecked(enable, shown != nullptr && shown->enabled[target]);
            // Without a description everything stays editable; with one, target 0 and (under independent
            // blending) the others take their switch, and their combo boxes follow it.
            const bool targetEditable = shown == nullptr || target == 0 || shown->independentBlend;
            const bool combosEditable = shown == nullptr || (targetEditable && shown->enabled[target]);
            setEnabled(enable, targetEditable);
            for (const TargetCombo& combo : TARGET_COMBOS)
            {
                auto* box = targetPart<qvWinUi::ComboBox>(rootName, combo.suffix, target);
                if (shown != nullptr)
                    selectEnumValue(box, combo.shown(*shown, target), combo.listing.name);
                else if (box != nullptr)
                    box->setSelectedEntry(nullptr);
                setEnabled(box, combosEditable);
            }
        }
    }
}
