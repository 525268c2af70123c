#pragma once

#include <qvEditor/resourcePanels/ResourcePanel.h>
#include <qvEditor/shaders/ShaderKind.h>

#include <QuenvarWinUi/Controls.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvEditor
{
    // One of the texture, sampler and UAV tabs, all built, refreshed and edited alike: the components are
    // "<root><prefix><suffix>", the records one sequence of the description.
    struct ShaderBindingTab
    {
        const char* prefix;
        // The tab's window.
        const char* window;
        const char* listLabel;
        const char* sourceLabel;
        bool hasPreview;
        // The template's size settings of the space and slot labels and edits, the update button, the
        // source labels and the source button, each empty or starting with a comma.
        const char* sizes[8];
        std::vector<ShaderBindingUiData> ShaderUiData::*records;
        // The chooser of the bound object; the add button opens it too when the kind has no default object.
        const char* chooser;
        // The edit requests (null: added through the chooser).
        Message* (*add)(const qvMemory::StringView& shaderName);
        Message* (*addChosen)(const qvMemory::StringView& shaderName, const qvMemory::StringView& chosen);
        Message* (*remove)(const qvMemory::StringView& shaderName, uint32_t space, uint32_t slot);
        Message* (*rebind)(const qvMemory::StringView& shaderName, uint32_t space, uint32_t slot, uint32_t newSpace,
                           uint32_t newSlot);
        Message* (*source)(const qvMemory::StringView& shaderName, const qvMemory::StringView& chosen, uint32_t space,
                           uint32_t slot);
    };

    // Tabs 0, 1 and 2, in tab order.
    extern const ShaderBindingTab SHADER_BINDING_TABS[3];

    // One kind of pass slot: its number (the description's type), its entry of the slot-type combo, its text
    // in the slot list and the slot window that edits it ("<root>_SLOT_<window>_WIN"; null: none).
    struct ShaderPassSlotKindRow
    {
        int32_t type;
        const char* comboLabel;
        const char* listText;
        const char* window;
    };

    // Kinds 1 to 14 in combo order.
    extern const ShaderPassSlotKindRow SHADER_PASS_SLOT_KINDS[14];
    // The five slot windows.
    extern const char* const SHADER_SLOT_WINDOWS[5];
    const ShaderPassSlotKindRow* findShaderPassSlotKind(int32_t type);

    // The shader kind's panel side: its twelve templates, its two type combos, its tab and slot actions and
    // the refresh chain of the shown shader.
    struct ShaderPanel
    {
        using Kind = ShaderKind;

        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void fillCombos(const qvMemory::StringView& rootName);
        static void bindFields(const qvMemory::String& rootName);
        static void refresh(ShaderUiData* shown, const qvMemory::StringView& rootName);
        // The path with ".qvsh", logged as the save starts.
        static Message* saveRequest(const qvMemory::StringView& name, ShaderUiData* shown, const qvMemory::StringView& path);
    };

    // The tracker's shaders, the selected one's program, bindings, constant buffers with their pass slots,
    // and instance slots.
    using ShaderInterface = KindInterface<ShaderPanel>;

    class ShaderInterfaceCreator : public ResourcePanelCreator<ShaderPanel>
    {
    public:
        static const char* const BINDING_WINDOW_TEMPLATE;
        static const char* const VECTOR_SLOT_TEMPLATE;
        static const char* const MATRIX_SLOT_TEMPLATE;
        static const char* const ONE_ROW_SLOT_TEMPLATE;
        static const char* const CONSTANT_BUFFER_TEMPLATE;
        static const char* const INSTANCE_TEMPLATE;
        static const char* const TABS_TEMPLATE;
        static const char* const MAIN_TEMPLATE;

        static void _createShaderCommonInterface() { _createCommonInterface(); }
    };

    class ShaderInterfaceCreatorInternals
    {
    public:
        // The twelve templates in the order their layouts need; the main window, or null.
        static qvWinUi::Component* createComponents(const std::string& rootName);
        // The pass-slot kinds 1 to 14 (starting on "VECTOR") and the one instance-slot kind.
        static void fillSlotTypeCombos(const qvMemory::StringView& rootName);
        static void bindCallbacks(const qvMemory::StringView& rootName)
        {
            ShaderInterfaceCreator::bindCallbacks(qvMemory::String(rootName));
        }
    };

    // What one panel shows. Each operation takes its record or null and finds its components by the root's
    // name; a higher level calls the one below with the record selected again, or null. A list item never
    // outlives its record: without a shader every resource list is emptied.
    class ShaderInterfaceInternals
    {
    public:
        static void refreshInterface(ShaderUiData* shown, const qvMemory::StringView& rootName);
        // Refills the list of the tab shown; the other tabs' lists are refilled when they are shown.
        static void refreshResourceLists(ShaderUiData* shown, const qvMemory::StringView& rootName);
        static void refreshBinding(const ShaderBindingTab& tab, ShaderBindingUiData* shown,
                                   const qvMemory::StringView& rootName);
        static void refreshTextureBinding(ShaderBindingUiData* shown, const qvMemory::StringView& rootName);
        static void refreshSamplerBinding(ShaderBindingUiData* shown, const qvMemory::StringView& rootName);
        static void refreshUavBinding(ShaderBindingUiData* shown, const qvMemory::StringView& rootName);
        static void refreshConstantBuffer(ShaderConstantBufferUiData* shown, const qvMemory::StringView& rootName);
        static void refreshPassSlot(ShaderPassSlotUiData* shown, const qvMemory::StringView& rootName);
        static void refreshInstanceSlot(int32_t* shown, const qvMemory::StringView& rootName);

        // The list texts of the records.
        static qvMemory::String bindingLabel(const ShaderBindingUiData& binding);
        static qvMemory::String constantBufferLabel(const ShaderConstantBufferUiData& buffer);
        static qvMemory::String passSlotLabel(size_t index, int32_t type);
        static qvMemory::String instanceSlotLabel(size_t index, int32_t type);
        // As a default output stream writes a float: six significant digits.
        static qvMemory::String floatText(float value);
    };

    // The selected shader, constant buffer and pass slot, with the slot's position in its buffer; all null
    // when one of them is not selected.
    struct ShaderPassSlotSelection
    {
        ShaderUiData* shader = nullptr;
        ShaderConstantBufferUiData* buffer = nullptr;
        ShaderPassSlotUiData* slot = nullptr;
        uint32_t index = 0;

        static ShaderPassSlotSelection of(const qvMemory::StringView& rootName);
    };

    class ShaderInterfaceCallbacks : public ResourcePanelCallbacks<ShaderPanel>
    {
    public:
        // Asked before (true) and told after the switch; the switch always goes ahead.
        static bool onTabSwitch(const qvMemory::StringView& rootName, bool before);

        // The program chooser; the choice is checked again when it is made.
        static void onChangeShaderProgramButton(const qvMemory::StringView& rootName);

        // The texture, sampler and UAV tabs' buttons, one operation each over the tab's row.
        static void onAddBindingButton(const ShaderBindingTab& tab, const qvMemory::StringView& rootName);
        static void onDelBindingButton(const ShaderBindingTab& tab, const qvMemory::StringView& rootName);
        static void onUpdateBindingButton(const ShaderBindingTab& tab, const qvMemory::StringView& rootName);
        static void onBindingSourceButton(const ShaderBindingTab& tab, const qvMemory::StringView& rootName);

        // The constant-buffer and instance tabs. A negative space or slot is refused with a log line; up and
        // down need a neighbour; instance slots are added, and their maximum set, for scene shaders only.
        static void onAddConstantBufferButton(const qvMemory::StringView& rootName);
        static void onDelConstantBufferButton(const qvMemory::StringView& rootName);
        static void onUpdateConstantBufferButton(const qvMemory::StringView& rootName);
        static void onAddPassSlotButton(const qvMemory::StringView& rootName);
        static void onDelPassSlotButton(const qvMemory::StringView& rootName);
        static void onUpPassSlotButton(const qvMemory::StringView& rootName);
        static void onDownPassSlotButton(const qvMemory::StringView& rootName);
        static void onPassSlotTypeCombo(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName);
        static void onSlotVectorOkButton(const qvMemory::StringView& rootName);
        static void onSlotMatrixOkButton(const qvMemory::StringView& rootName);
        static void onSlotTimeOkButton(const qvMemory::StringView& rootName);
        // The choosers open without a selection; the choice needs the three.
        static void onSlotCameraSearchButton(const qvMemory::StringView& rootName);
        static void onSlotTextureSearchButton(const qvMemory::StringView& rootName);
        static void onAddInstanceSlotButton(const qvMemory::StringView& rootName);
        static void onDelInstanceSlotButton(const qvMemory::StringView& rootName);
        static void onUpInstanceSlotButton(const qvMemory::StringView& rootName);
        static void onDownInstanceSlotButton(const qvMemory::StringView& rootName);
        static void onInstanceMaxOkButton(const qvMemory::StringView& rootName);

        // The selected shader's description, and the selected record of one of the panel's lists; null
        // without the panel or a selection.
        static ShaderUiData* selectedShader(const qvMemory::StringView& rootName);
        template <class Record>
        static Record* selectedRecord(const qvMemory::StringView& rootName, const char* listSuffix)
        {
            auto* list = findPanelPart<qvWinUi::ListBox>(rootName, listSuffix);
            qvWinUi::ListBox::Item* selection = list != nullptr ? list->getCurrentSelection() : nullptr;
            return selection != nullptr ? static_cast<Record*>(selection->getAttachedData()) : nullptr;
        }
        // Hands the chooser's choice to the action, which finds everything again when the choice is made;
        // false without the chooser.
        static bool openShaderChooser(const char* chooser, std::function<void(const qvMemory::StringView&)> onChosen);
    };
}
