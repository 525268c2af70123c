/*
 * Turns edits in the material panel and gestures on its preview into messages for the engine, and
 * shows a material's description in the panel's controls. An edit finds the selected item, checks
 * the parameter number, and posts the change followed by a redraw of the preview. Showing runs the
 * other way, from the description through the slot tables to the controls found by name under the
 * panel's root. A texture is picked in two steps: a callback is left with the shared chooser, and
 * the selection is checked again when it runs. The material objects themselves are not touched
 * here, only their MaterialUiData.
 */
#include <qvEditor/materials/MaterialInterface.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/panels/PopupList.h>
#include <qvEditor/materials/MaterialPreviewMessages.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PreviewDrag.h>

#include <QuenvarCalverin/ChannelPacks.h>
#include <QuenvarWinUi/InputEvents.h>

#include <cctype>
#include <cstdio>

namespace qvEditor
{
    namespace
    {
        using Internals = MaterialInterfaceCallbacksInternals;

        constexpr const char* TEXTURE_CHOOSER = "TEXTURE_POP_UP_LIST";

        void postToEngine(Message* message) { MessageOrchestrator::getInstance()->postToEngine(message); }

        qvWinUi::Window* previewWindow(const qvMemory::StringView& rootName)
        {
            return findPanelPart<qvWinUi::Window>(rootName, "_PREVIEW_WINDOW");
        }

        // The selected item's material: its name and its description.
        struct Selection
        {
            // Filled from the item's label even when the item carries no description, so test the
            // Selection itself and not whether the name is empty.
            qvMemory::String name;
            MaterialUiData* shown = nullptr;

            explicit Selection(const qvMemory::StringView& rootName)
            {
                if (qvWinUi::ListBox::Item* item = findPanelSelection(rootName))
                {
                    name = item->getLabel();
                    // Borrowed from the list item, not owned. Each callback builds its own
                    // Selection instead of keeping this pointer for later.
                    shown = static_cast<MaterialUiData*>(item->getAttachedData());
                }
            }

            explicit operator bool() const { return shown != nullptr; }
        };

        // Indexes two tables in turn, parameter to slot and slot to row, without a range check.
        // Callers must have passed knownParameter first.
        const PbsSlotRow& slotOf(int32_t parameter) { return PBS_SLOT_ROWS[PBS_PARAMETER_ROWS[parameter].slot]; }

        bool knownParameter(int32_t parameter) { return parameter >= 0 && parameter < PBS_MATERIAL_PARAM_COUNT; }

        // The change, then the preview drawn with it.
        void postChange(Message* change, const qvMemory::StringView& rootName, const qvMemory::StringView& name)
        {
            // The change goes first, so that the redraw posted after it can show the new value.
            postToEngine(change);
            postToEngine(new UpdateMaterialPreviewMessage(rootName, name, previewWindow(rootName)));
        }

        // A colour or a value replaces the slot's texture: the panel shows it gone at once.
        void dropTextureName(MaterialUiData& shown, const PbsSlotRow& slot, const qvMemory::StringView& rootName)
        {
            // The slot row holds a pointer to member, so this one line reaches whichever texture
            // name belongs to the slot. An empty name means the slot has no texture, and then
            // there is nothing to refresh.
            qvMemory::String& textureName = shown.pbs.*slot.textureName;
            if (textureName.empty())
                return;
            textureName = qvMemory::String();
            // No preview is asked for here: both callers go on to postChange, which posts the
            // redraw. The refresh reads the description again, so values that must appear have to
            // be stored in it before this call.
            Internals::refreshInterface(&shown, rootName, false);
        }

        // Only x, y and z are written, with six decimals each: 0.5, 0.5, 0.5 gives "0.500000,
        // 0.500000, 0.500000". Very large values are cut at 95 characters by snprintf, which still
        // ends the text with a zero.
        qvMemory::String colorText(const qvMaths::Vector& color)
        {
            char text[96];
            std::snprintf(text, sizeof(text), "%f, %f, %f", double(color.x), double(color.y), double(color.z));
            return qvMemory::String(text);
        }

        // The pack number alone is ambiguous, so the slot's threeChannels flag chooses the enum it
        // is read as. The library's lower-case name is then raised to upper case to find the
        // combo's entry by label, a name such as rgb becoming RGB.
        qvMemory::String channelLabel(int32_t channels, bool threeChannels)
        {
            const qvMemory::StringView lower =
                threeChannels ? qvCalverin::ThreeChannelPackUtils::enumToStringLower(qvCalverin::THREE_CHANNEL_PACK(channels))
                              : qvCalverin::OneChannelPackUtils::enumToStringLower(qvCalverin::ONE_CHANNEL_PACK(channels));
            // Built from pointer and length, since a view need not end with a zero.
            std::string upper(lower.getData(), lower.getSize());
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            return qvMemory::String(upper.c_str());
        }

        void showSlot(const MaterialSlotGroupRow& row, const PbsMaterialUiData& data, const qvMemory::StringView& rootName)
        {
            const PbsSlotRow& slot = PBS_SLOT_ROWS[row.slot];
            // With a suffix of ALBEDO, part is "_ALBEDO" and the texture's label is looked for as
            // "_ALBEDO_TEXTURE_NAME" under the root.
            const std::string part = std::string("_") + row.suffix;
            const qvMemory::String& textureName = data.*slot.textureName;
            setLabel(findPanelPart(rootName, (part + "_TEXTURE_NAME").c_str()),
                     textureName.empty() ? qvMemory::StringView("-") : qvMemory::StringView(textureName));
            // The row's edit kind decides which member pointer is followed. A slot can lack a
            // colour or a value field, so MATERIAL_SLOT_GROUPS and PBS_SLOT_ROWS must agree on
            // what each slot has. The colour text is left empty while a texture is set.
            if (row.value == MATERIAL_SLOT_COLOR_EDIT)
                setLabel(findPanelPart(rootName, (part + "_VALUE").c_str()),
                         textureName.empty() ? colorText(data.*slot.colorField) : qvMemory::String());
            if (row.value == MATERIAL_SLOT_SLIDER)
                if (auto* slider = findPanelPart<qvWinUi::Slider>(rootName, (part + "_VALUE").c_str()))
                    slider->setCurrent(data.*slot.valueField);
            if (auto* combo = findPanelPart<qvWinUi::ComboBox>(rootName, (part + "_TEXTURE_CHANNELS").c_str()))
                combo->setSelectedEntryPerLabel(channelLabel(data.*slot.channelsField, slot.threeChannels));
        }

        // The chooser's answer, for the material and slot it was opened for: nothing once the panel, its
        // selection of that material or the material are gone.
        void applyChosenTexture(const qvMemory::String& rootName, const qvMemory::String& materialName, int32_t parameter,
                                const qvMemory::StringView& textureName)
        {
            if (textureName.empty())
                return;
            const Selection selection(rootName);
            MaterialUiData* shown = MaterialUiDataTracker::getInstance()->find(materialName);
            // The user may have moved on while the chooser was open. If it was opened for material
            // A and B is now selected, the names differ and the choice is dropped. The pointer
            // comparison also rejects a list item whose description is not the one the tracker now
            // holds under that name.
            if (!selection || selection.name != materialName || shown == nullptr || selection.shown != shown)
                return;
            postChange(new ChangePbsMaterialParameterMessage(materialName, parameter, textureName), rootName, materialName);
            // Stored before the refresh, which takes the label's text from the description.
            shown->pbs.*slotOf(parameter).textureName = textureName;
            Internals::refreshInterface(shown, rootName, true);
        }
    }

    SliderThrottle& MaterialInterfaceCallbacks::sliderThrottle()
    {
        // Made on the first call and shared by all later ones, so its state spans panels.
        static SliderThrottle throttle;
        return throttle;
    }

    void MaterialInterfaceCallbacks::onPreviewClick(qvWinUi::Window* window, const qvWinUi::ClickEventData& click,
                                                    const qvMemory::StringView& rootName)
    {
        if (findPanelSelection(rootName) != nullptr)
            PreviewDrag::onClick(window, click);
    }

    void MaterialInterfaceCallbacks::onPreviewWheel(qvWinUi::Window* window, const qvWinUi::WheelEventData& wheel,
                                                    const qvMemory::StringView& rootName)
    {
        const Selection selection(rootName);
        if (!selection)
            return;
        // Zoom before redraw, so that the new image can use the new distance.
        postToEngine(new ZoomMaterialPreviewMessage(rootName, window, wheel.delta));
        postToEngine(new UpdateMaterialPreviewMessage(rootName, selection.name, window));
    }

    void MaterialInterfaceCallbacks::onPreviewMouseLeave(qvWinUi::Window* window, qvMaths::Point cursor)
    {
        PreviewDrag::onMouseLeave(window, cursor);
    }

    // The parameter must belong to a slot with a colour field, because the member pointer is
    // followed without a test, except for the environment slot, which skips that block.
    void MaterialInterfaceCallbacksInternals::colorEditCallback(qvWinUi::Component* edit, const qvMemory::StringView& rootName,
                                                                int32_t parameter)
    {
        const Selection selection(rootName);
        if (!selection || edit == nullptr || !knownParameter(parameter))
            return;
        qvMaths::Vector color;
        color.fromString(edit->getLabel());
        const PbsSlotRow& slot = slotOf(parameter);
        // The environment's description follows the reply alone.
        if (PBS_PARAMETER_ROWS[parameter].slot != PBS_SLOT_ENVIRONMENT)
        {
            // The colour is stored before the texture name is dropped: the refresh inside
            // dropTextureName rewrites the edit from the description and would otherwise bring
            // back the old colour.
            selection.shown->pbs.*slot.colorField = color;
            dropTextureName(*selection.shown, slot, rootName);
        }
        postChange(new ChangePbsMaterialParameterMessage(selection.name, parameter, color), rootName, selection.name);
    }

    void MaterialInterfaceCallbacksInternals::sliderEditCallback(qvWinUi::Slider*, const qvMemory::StringView& rootName,
                                                                 float value, int32_t parameter)
    {
        const Selection selection(rootName);
        if (!selection || !knownParameter(parameter))
            return;
        dropTextureName(*selection.shown, slotOf(parameter), rootName);
        postChange(new ChangePbsMaterialParameterMessage(selection.name, parameter, value), rootName, selection.name);
    }

    void MaterialInterfaceCallbacksInternals::channelsEditCallback(qvWinUi::ComboBox* combo,
                                                                   const qvMemory::StringView& rootName, int32_t parameter)
    {
        const Selection selection(rootName);
        qvWinUi::ComboBox::Entry* entry = combo != nullptr ? combo->getCurrentSelection() : nullptr;
        if (!selection || entry == nullptr || !knownParameter(parameter))
            return;
        const PbsSlotRow& slot = slotOf(parameter);
        // The slot's flag picks the label table, the counterpart of channelLabel.
        const int32_t channels = channelsFromLabel(entry->getLabel(), slot.threeChannels);
        // No reply comes for channels: the description takes them now.
        selection.shown->pbs.*slot.channelsField = channels;
        postChange(ChangePbsMaterialParameterMessage::channels(selection.name, parameter, channels), rootName,
                   selection.name);
    }

    bool MaterialInterfaceCallbacksInternals::textureEditCallback(qvWinUi::Component* button, const qvMemory::StringView& rootName,
                                                                  int32_t parameter)
    {
        const Selection selection(rootName);
        qvWinUi::MainSystem* system = qvWinUi::MainSystem::getInstanceIfExisting();
        qvWinUi::Component* chooser = system != nullptr ? system->getComponentManager()->get(TEXTURE_CHOOSER) : nullptr;
        auto* manipulator = chooser != nullptr ? static_cast<PopupListManipulator*>(chooser->getData()) : nullptr;
        if (!selection || manipulator == nullptr || !knownParameter(parameter))
            return false;
        // Root and name are captured as owned strings, since the view passed in may be gone when
        // the user chooses. The description is not captured, only looked up again by name. Setting
        // onChoice replaces the handler of an earlier opening, so it must be done before the list
        // is shown.
        manipulator->onChoice = [root = qvMemory::String(rootName), name = selection.name, parameter](
                                    const qvMemory::StringView& chosen) { applyChosenTexture(root, name, parameter, chosen); };
        PopupListCreator::showNear(manipulator, button);
        return true;
    }

    void MaterialInterfaceCallbacksInternals::refreshInterface(MaterialUiData* shown, const qvMemory::StringView& rootName,
                                                               bool withPreview)
    {
        // Called before the null test, so that a null description still reaches the name edit.
        showName(shown, rootName);
        if (shown == nullptr)
            return;
        for (const MaterialSlotGroupRow& row : MATERIAL_SLOT_GROUPS)
            showSlot(row, shown->pbs, rootName);
        if (withPreview)
            postToEngine(new UpdateMaterialPreviewMessage(rootName, shown->name, previewWindow(rootName)));
    }
}
