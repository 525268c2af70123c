/*
 * Writes a shader description into the panel's controls from the top down: the shader's own
 * fields, the list of the active tab, then the fields of the record selected in that list.
 * Constant buffers add one more level, their pass slots. List items hold raw pointers into the
 * description's vectors, and comparing those pointers is what carries a selection over a refill.
 * The vectors therefore have to stay in place as long as items point into them, and the lists are
 * emptied when there is no shader.
 */
#include <qvEditor/shaders/ShaderInterface.h>

#include <qvEditor/resourcePanels/EnumCombo.h>
#include <qvEditor/resourcePanels/PanelControls.h>

#include <sstream>
#include <string>

namespace qvEditor
{
    namespace
    {
        using ShaderRefreshInternals = ShaderInterfaceInternals;

        // Ordered by program kind, entry 0 for kind 1 up to entry 3 for kind 4; refreshInterface
        // relies on that offset of one.
        const char* const SHADER_KIND_CHECKS[] = {"_TYPE_SCENE_CHECK", "_TYPE_POST_CHECK", "_TYPE_COMPUTE_CHECK",
                                                  "_TYPE_RAYTRACING_CHECK"};
        // The lists of every tab and the constant buffer's slot list: emptied when their records may go.
        const char* const SHADER_RECORD_LISTS[] = {"_TEX_LIST",  "_SAMPLERS_LIST",      "_UAV_LIST",
                                                   "_CBUF_LIST", "_INSTANCE_SLOT_LIST", "_CBUF_SLOT_LIST"};

        qvMemory::String shaderDecimal(uint32_t value) { return qvMemory::String(std::to_string(value).c_str()); }

        // Refills the list from the records and selects again the item of the record selected before, wherever
        // the label order puts it; that record, or null.
        template <class Record, class Label>
        Record* refillShaderList(qvWinUi::ListBox* list, std::vector<Record>& records, Label label)
        {
            if (list == nullptr)
                return nullptr;
            qvWinUi::ListBox::Item* selection = list->getCurrentSelection();
            // Read before the list is cleared, since the selected item goes with it. The pointer
            // may be stale, so it is only compared and never followed. Matching by address means
            // that a vector rewritten in the same storage gets the same position selected again,
            // whatever the record there now describes.
            void* remembered = selection != nullptr ? selection->getAttachedData() : nullptr;
            list->clearItems();
            Record* selectedAgain = nullptr;
            for (size_t index = 0; index < records.size(); ++index)
            {
                // The item keeps the record's address inside the vector. Adding or removing
                // records afterwards can move them, so the list has to be refilled before its
                // items are used again.
                list->insertItem(label(index, records[index]), &records[index]);
                if (&records[index] == remembered)
                    selectedAgain = &records[index];
            }
            // A record whose label another one already holds has no item of its own.
            if (selectedAgain != nullptr && !list->setSelectedData(selectedAgain))
                selectedAgain = nullptr;
            return selectedAgain;
        }

        void showShaderSlotWindow(const qvMemory::StringView& rootName, const char* window, bool visible)
        {
            // The window "TIME", for instance, is found under the suffix "_SLOT_TIME_WIN".
            if (qvWinUi::Component* component = findPanelPart(rootName, (std::string("_SLOT_") + window + "_WIN").c_str()))
                component->setVisibility(visible);
        }

        void selectShaderComboData(qvWinUi::ComboBox* combo, int32_t type)
        {
            if (combo != nullptr)
                combo->setSelectedEntryPerData(enumData(unsigned(type)));
        }

        void keepShaderComboSelection(qvWinUi::ComboBox* combo)
        {
            // The toolkit ignores a null entry: the combo keeps what it shows.
            if (combo != nullptr)
                combo->setSelectedEntry(nullptr);
        }

        void showShaderPassSlotValues(const ShaderPassSlotKindRow& kind, ShaderPassSlotUiData& slot,
                                      const qvMemory::StringView& rootName)
        {
            // The window name must not be null here, as a std::string cannot be built from a null
            // pointer; refreshPassSlot returns earlier for kinds without a window. Being a string,
            // it is compared by text and not by address.
            const std::string window = kind.window;
            if (window == "VECTOR")
            {
                const char* const axes[] = {"_SLOT_VECTOR_X", "_SLOT_VECTOR_Y", "_SLOT_VECTOR_Z", "_SLOT_VECTOR_W"};
                for (int axis = 0; axis < 4; ++axis)
                    setLabel(findPanelPart(rootName, axes[axis]), ShaderRefreshInternals::floatText(slot.values[axis]));
            }
            else if (window == "MATRIX")
            {
                for (int element = 0; element < 16; ++element)
                {
                    // The first digit is the row and the second the column of values stored row by
                    // row: element 6 gives 6 / 4 = 1 and 6 % 4 = 2, so "_SLOT_MATRIX_12".
                    const std::string suffix = "_SLOT_MATRIX_" + std::to_string(element / 4) + std::to_string(element % 4);
                    setLabel(findPanelPart(rootName, suffix.c_str()), ShaderRefreshInternals::floatText(slot.values[element]));
                }
            }
            else if (window == "TIME")
                setLabel(findPanelPart(rootName, "_SLOT_TIME_EDIT"), shaderDecimal(slot.getTimeModulo()));
            else
            {
                // Every window not named above is taken to show a single resource name in a label
                // built from the window's name. A new window with other controls needs a branch of
                // its own.
                const std::string label = "_SLOT_" + window + "_NAME_LABEL";
                setLabel(findPanelPart(rootName, label.c_str()),
                         slot.resourceName.empty() ? qvMemory::StringView("-") : qvMemory::StringView(slot.resourceName));
            }
        }
    }

    qvMemory::String ShaderInterfaceInternals::floatText(float value)
    {
        // A new stream gives 0.1f as "0.1" but 1234567.0f as "1.23457e+06", so the text can be
        // coarser than the stored value. It also follows the global C++ locale.
        std::ostringstream stream;
        stream << value;
        return qvMemory::String(stream.str().c_str());
    }

    qvMemory::String ShaderInterfaceInternals::bindingLabel(const ShaderBindingUiData& binding)
    {
        // Space 0, slot 3 and the resource "stone" give "0_3_stone". The numbers keep apart two
        // bindings of the same resource, which matters because a repeated label gets no item of
        // its own.
        return shaderDecimal(binding.space) + "_" + shaderDecimal(binding.slot) + "_" + binding.resourceName;
    }

    qvMemory::String ShaderInterfaceInternals::constantBufferLabel(const ShaderConstantBufferUiData& buffer)
    {
        // Slot 2 in space 1 gives "b2, space1", the way an HLSL register is written.
        return qvMemory::String("b") + shaderDecimal(buffer.slot) + ", space" + shaderDecimal(buffer.space);
    }

    qvMemory::String ShaderInterfaceInternals::passSlotLabel(size_t index, int32_t type)
    {
        const ShaderPassSlotKindRow* kind = findShaderPassSlotKind(type);
        // The position, counted from 0, keeps the labels of equal kinds distinct. A type missing
        // from the kind table still gets an item, such as "3. UNKNOWN", so the list positions stay
        // those of the buffer.
        return shaderDecimal(uint32_t(index)) + ". " + (kind != nullptr ? kind->listText : "UNKNOWN");
    }

    qvMemory::String ShaderInterfaceInternals::instanceSlotLabel(size_t index, int32_t type)
    {
        // Type 1 is the one kind named here. Two such slots read "0. World matrix" and "1. World
        // matrix", so each has its own item.
        return shaderDecimal(uint32_t(index)) + ". " + (type == 1 ? "World matrix" : "UNKNOWN");
    }

    void ShaderInterfaceInternals::refreshInterface(ShaderUiData* shown, const qvMemory::StringView& rootName)
    {
        // The boxes act as one choice: kind 3 checks the third and unchecks the rest. No shader,
        // or a kind outside 1 to 4, leaves them all unchecked.
        for (size_t kind = 0; kind < 4; ++kind)
            setChecked(findPanelPart<qvWinUi::CheckBox>(rootName, SHADER_KIND_CHECKS[kind]),
                       shown != nullptr && shown->programKind == int32_t(kind + 1));
        keepShaderComboSelection(findPanelPart<qvWinUi::ComboBox>(rootName, "_INSTANCE_SLOT_TYPE_COMBO"));
        showName(shown, rootName);
        if (shown != nullptr)
            setLabel(findPanelPart(rootName, "_PROGRAM_LABEL"),
                     shown->programName.empty() ? qvMemory::StringView("-") : qvMemory::StringView(shown->programName));
        // Called for null too, since this is what removes the items of a shader that is no longer
        // shown.
        refreshResourceLists(shown, rootName);
    }

    void ShaderInterfaceInternals::refreshResourceLists(ShaderUiData* shown, const qvMemory::StringView& rootName)
    {
        if (shown == nullptr)
        {
            // The items would point into a description that may be about to go.
            for (const char* suffix : SHADER_RECORD_LISTS)
                if (auto* list = findPanelPart<qvWinUi::ListBox>(rootName, suffix))
                    list->clearItems();
            return;
        }
        auto* tabs = findPanelPart<qvWinUi::TabWindow>(rootName, "_RES_TYPE_TABS");
        // The tab's id, not its place in the window, decides what is refilled. Without a tab
        // window or an active tab the -1 matches no branch and nothing is refilled.
        const int32_t tab = tabs != nullptr && tabs->getActiveTab() != nullptr ? tabs->getActiveTab()->getId() : -1;
        if (tab >= 0 && tab < 3)
        {
            // Ids 0 to 2 index the table directly, so tab ids and row order have to agree.
            const ShaderBindingTab& binding = SHADER_BINDING_TABS[tab];
            const std::string list = std::string(binding.prefix) + "_LIST";
            // The refill is an argument, so it finishes before the fields are written, and they
            // show the very record that stays selected, or none. The row's member pointer picks
            // which of the shader's vectors is listed.
            refreshBinding(binding,
                           refillShaderList(findPanelPart<qvWinUi::ListBox>(rootName, list.c_str()), shown->*binding.records,
                                            [](size_t, const ShaderBindingUiData& record) { return bindingLabel(record); }),
                           rootName);
        }
        else if (tab == 3)
            refreshConstantBuffer(refillShaderList(findPanelPart<qvWinUi::ListBox>(rootName, "_CBUF_LIST"),
                                                   shown->constantBuffers,
                                                   [](size_t, const ShaderConstantBufferUiData& record) {
                                                       return constantBufferLabel(record);
                                                   }),
                                  rootName);
        else if (tab == 4)
        {
            // Each item points at the type number inside the vector, so two slots of the same type
            // remain separate selections.
            int32_t* selected = refillShaderList(findPanelPart<qvWinUi::ListBox>(rootName, "_INSTANCE_SLOT_LIST"),
                                                 shown->instanceSlotTypes,
                                                 [](size_t index, int32_t type) { return instanceSlotLabel(index, type); });
            // Instance maximums are set for scene shaders only, so the edit is left blank for the
            // other kinds.
            setLabel(findPanelPart(rootName, "_INSTANCE_MAX_EDIT"), shown->programKind == SHADER_PROGRAM_KIND_SCENE
                                                                        ? shaderDecimal(shown->maxInstancePerBuffer)
                                                                        : qvMemory::String());
            refreshInstanceSlot(selected, rootName);
        }
    }

    void ShaderInterfaceInternals::refreshBinding(const ShaderBindingTab& tab, ShaderBindingUiData* shown,
                                                  const qvMemory::StringView& rootName)
    {
        const std::string prefix = tab.prefix;
        // Without a record both number edits are blanked and the source name becomes "-".
        setLabel(findPanelPart(rootName, (prefix + "_SPACE_EDIT").c_str()),
                 shown != nullptr ? shaderDecimal(shown->space) : qvMemory::String());
        setLabel(findPanelPart(rootName, (prefix + "_SLOT_EDIT").c_str()),
                 shown != nullptr ? shaderDecimal(shown->slot) : qvMemory::String());
        setLabel(findPanelPart(rootName, (prefix + "_SRC_NAME_LABEL").c_str()),
                 shown != nullptr ? qvMemory::StringView(shown->resourceName) : qvMemory::StringView("-"));
    }

    void ShaderInterfaceInternals::refreshTextureBinding(ShaderBindingUiData* shown, const qvMemory::StringView& rootName)
    {
        // Rows 0, 1 and 2 are textures, samplers and UAVs; reordering the table would send these
        // three wrappers to the wrong controls.
        refreshBinding(SHADER_BINDING_TABS[0], shown, rootName);
    }

    void ShaderInterfaceInternals::refreshSamplerBinding(ShaderBindingUiData* shown, const qvMemory::StringView& rootName)
    {
        refreshBinding(SHADER_BINDING_TABS[1], shown, rootName);
    }

    void ShaderInterfaceInternals::refreshUavBinding(ShaderBindingUiData* shown, const qvMemory::StringView& rootName)
    {
        refreshBinding(SHADER_BINDING_TABS[2], shown, rootName);
    }

    void ShaderInterfaceInternals::refreshConstantBuffer(ShaderConstantBufferUiData* shown,
                                                         const qvMemory::StringView& rootName)
    {
        auto* slots = findPanelPart<qvWinUi::ListBox>(rootName, "_CBUF_SLOT_LIST");
        if (shown == nullptr)
        {
            // The items point at the slots of a buffer that is no longer selected, so they must
            // not stay.
            if (slots != nullptr)
                slots->clearItems();
            setLabel(findPanelPart(rootName, "_CBUF_SPACE_EDIT"), "");
            setLabel(findPanelPart(rootName, "_CBUF_SLOT_EDIT"), "");
            return;
        }
        // One list serves every constant buffer. After a switch to another buffer the remembered
        // slot lies in a different vector and matches nothing, so no slot is selected and
        // refreshPassSlot gets null.
        ShaderPassSlotUiData* selected =
            refillShaderList(slots, shown->slots, [](size_t index, const ShaderPassSlotUiData& slot) {
                return passSlotLabel(index, slot.type);
            });
        setLabel(findPanelPart(rootName, "_CBUF_SPACE_EDIT"), shaderDecimal(shown->space));
        setLabel(findPanelPart(rootName, "_CBUF_SLOT_EDIT"), shaderDecimal(shown->slot));
        refreshPassSlot(selected, rootName);
    }

    void ShaderInterfaceInternals::refreshPassSlot(ShaderPassSlotUiData* shown, const qvMemory::StringView& rootName)
    {
        // All the windows are hidden first and at most one is shown again below, so the window of
        // the previous kind cannot stay next to the new one.
        for (const char* window : SHADER_SLOT_WINDOWS)
            showShaderSlotWindow(rootName, window, false);
        auto* combo = findPanelPart<qvWinUi::ComboBox>(rootName, "_CBUF_SLOT_TYPE_COMBO");
        // A type missing from the kind table is handled like no selection: no window, and the
        // combo keeps its entry.
        const ShaderPassSlotKindRow* kind = shown != nullptr ? findShaderPassSlotKind(shown->type) : nullptr;
        if (kind == nullptr)
        {
            keepShaderComboSelection(combo);
            return;
        }
        selectShaderComboData(combo, kind->type);
        // Such a kind has nothing to edit beyond its type, so only the combo changes. The return
        // also keeps the null name from the two calls below.
        if (kind->window == nullptr)
            return;
        showShaderSlotWindow(rootName, kind->window, true);
        showShaderPassSlotValues(*kind, *shown, rootName);
    }

    void ShaderInterfaceInternals::refreshInstanceSlot(int32_t* shown, const qvMemory::StringView& rootName)
    {
        auto* combo = findPanelPart<qvWinUi::ComboBox>(rootName, "_INSTANCE_SLOT_TYPE_COMBO");
        // The combo is asked first whether it has an entry for this type; a slot of a type it does
        // not offer leaves the shown entry alone.
        if (shown != nullptr && combo != nullptr && combo->getEntryPerData(enumData(unsigned(*shown))) != nullptr)
            selectShaderComboData(combo, *shown);
        else
            keepShaderComboSelection(combo);
    }
}
