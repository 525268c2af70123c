/*
 * Builds the material panel from a table of slot groups and wires its controls to the material's
 * parameters. Each row of MATERIAL_SLOT_GROUPS drives four steps: loading the group from a
 * template, placing it in the frame, filling its channel combo and binding its handlers.
 * Components are found by names made of the root name, the slot suffix and a part, so these names
 * must agree between templates and lookups. The handlers pass edits to the callback internals
 * together with the parameter id from PBS_SLOT_ROWS. The preview window is announced to the engine
 * with a message once its handlers are set.
 */
#include <qvEditor/materials/MaterialInterface.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/materials/MaterialPreviewMessages.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>
#include <qvEditor/resourcePanels/PreviewWindowRelease.h>

#include <QuenvarWinUi/InputEvents.h>

#include <iterator>

namespace qvEditor
{
    namespace
    {
        using Callbacks = MaterialInterfaceCallbacks;
        using Internals = MaterialInterfaceCallbacksInternals;

        constexpr uint32_t RETURN_KEY = 13;
        constexpr int LEFT_BUTTON = 1;

        // These pieces end with a comma because further elements follow them in the template. A
        // slot without a value control gets an empty string instead, which leaves no stray comma
        // behind.
        const char* const COLOR_VALUE_CHILDREN = R"(
        {"name": "$basename$_$slot$_VALUE", "type": "EDIT_BOX", "placeHolder": "$placeholder$"},
        {"name": "$basename$_$slot$_OR", "type": "STATIC", "label": "Or"},)";
        const char* const SLIDER_VALUE_CHILDREN = R"(
        {"name": "$basename$_$slot$_VALUE", "type": "SLIDER", "min": 0, "max": 1, "current": 0.5},
        {"name": "$basename$_$slot$_OR", "type": "STATIC", "label": "Or"},)";
        // Places the value control at the top of the group and the "Or" label below it. The names
        // have to match those in the two child fragments above.
        const char* const VALUE_LAYOUT = R"(
            {"name": "$basename$_$slot$_VALUE", "area": {"x": 2, "y": 0, "width": 200, "height": 24}},
            {"name": "$basename$_$slot$_OR", "relativeTo": "$basename$_$slot$_VALUE", "position": "BOTTOM",
             "area": {"x": 0, "y": 0, "width": 200, "height": 34}},)";
        // Both name placements stop inside an open "area" object, so the text after $namePlace$ in
        // the template must supply the remaining fields and close it.
        const char* const NAME_BELOW_VALUE = R"("relativeTo": "$basename$_$slot$_OR", "position": "BOTTOM", "area": {"x": 0, "y": 0, )";
        const char* const NAME_ALONE = R"("area": {"x": 2, "y": 24, )";

        // Writes one JSON layout entry per slot group. For root "M", the specular row becomes name
        // "M_SPECULAR_GROUP", relativeTo "M_ALBEDO_GROUP", position "RIGHT", then an area with x
        // 2, y 0, width 250 and height 115.
        std::string slotPlacements(const std::string& rootName)
        {
            std::string placements;
            for (const MaterialSlotGroupRow& row : MATERIAL_SLOT_GROUPS)
            {
                // The comma goes before every entry but the first, since JSON allows none after
                // the last.
                if (!placements.empty())
                    placements += ",";
                placements += "\n            {\"name\": \"" + rootName + "_" + row.suffix + "_GROUP\", ";
                // A row without relativeTo, here the albedo one, is placed by its offsets alone;
                // the others are chained to a neighbouring group.
                if (row.relativeTo != nullptr)
                    placements += "\"relativeTo\": \"" + rootName + "_" + row.relativeTo + "_GROUP\", \"position\": \"" +
                                  row.position + "\", ";
                placements += "\"area\": {\"x\": " + std::to_string(row.offsetX) + ", \"y\": " + std::to_string(row.offsetY) +
                              ", \"width\": 250, \"height\": 115}}";
            }
            return placements;
        }

        qvWinUi::Component* loadSlotGroup(const MaterialSlotGroupRow& row, const std::string& rootName)
        {
            const bool hasValue = row.value != MATERIAL_SLOT_NO_VALUE;
            const char* children = row.value == MATERIAL_SLOT_COLOR_EDIT ? COLOR_VALUE_CHILDREN
                                   : row.value == MATERIAL_SLOT_SLIDER   ? SLIDER_VALUE_CHILDREN
                                                                         : "";
            // The value and name fragments contain $placeholder$, $slot$ and $basename$
            // themselves, so their pairs stand ahead of the pairs that fill those tokens. Keep
            // that order when adding a fragment.
            return loadPanelTemplate(expandPanelTemplate(MaterialInterfaceCreator::SLOT_TEMPLATE,
                                                         {{"$valueChildren$", children},
                                                          {"$valueLayout$", hasValue ? VALUE_LAYOUT : ""},
                                                          {"$namePlace$", hasValue ? NAME_BELOW_VALUE : NAME_ALONE},
                                                          {"$placeholder$", row.placeholder != nullptr ? row.placeholder : ""},
                                                          {"$label$", row.label},
                                                          {"$slot$", row.suffix},
                                                          {"$basename$", rootName}}));
        }

        // Gives the name's tail after the root: the albedo row with "_TEXTURE_SEARCH" yields
        // "_ALBEDO_TEXTURE_SEARCH".
        std::string slotPart(const MaterialSlotGroupRow& row, const char* part) { return std::string("_") + row.suffix + part; }

        template <class T = qvWinUi::Component>
        T* slotComponent(const qvMemory::StringView& rootName, const MaterialSlotGroupRow& row, const char* part)
        {
            return findPanelPart<T>(rootName, slotPart(row, part).c_str());
        }

        // Entries follow the order of the label tables and carry no value of their own;
        // channelsFromLabel() gets the value back from the label text.
        void fillChannelCombo(qvWinUi::ComboBox* combo, bool threeChannels)
        {
            if (combo == nullptr)
                return;
            if (threeChannels)
                for (const ChannelLabel& entry : THREE_CHANNEL_LABELS)
                    combo->insertEntry(entry.label, nullptr);
            else
                for (const ChannelLabel& entry : ONE_CHANNEL_LABELS)
                    combo->insertEntry(entry.label, nullptr);
        }

        // The handlers capture rootName as an owning String, and the parameter ids by value,
        // because they run long after this call. A control that is not found is left unbound
        // without affecting the others.
        void bindSlot(const qvMemory::String& rootName, const MaterialSlotGroupRow& row)
        {
            // The group row says how the slot looks, this row which parameters it edits; row.slot
            // is the index that joins them.
            const PbsSlotRow& slot = PBS_SLOT_ROWS[row.slot];
            if (row.value == MATERIAL_SLOT_COLOR_EDIT)
                if (qvWinUi::Component* edit = slotComponent(rootName, row, "_VALUE"))
                    edit->setKeyCallback([rootName, id = slot.colorOrValueParameter](qvWinUi::Component* typed,
                                                                                      const qvWinUi::KeyEventData& key) {
                        // A colour is applied on Return only, not while its numbers are still half
                        // typed.
                        if (key.pressed && key.keyCode == RETURN_KEY)
                            Internals::colorEditCallback(typed, rootName, id);
                    });
            if (row.value == MATERIAL_SLOT_SLIDER)
                if (auto* slider = slotComponent<qvWinUi::Slider>(rootName, row, "_VALUE"))
                {
                    const std::string suffix = slotPart(row, "_VALUE");
                    // The held change finds its slider again: the panel may have closed meanwhile.
                    slider->setValueChangeCallback([rootName, suffix, id = slot.colorOrValueParameter](qvWinUi::Slider*, float value) {
                        // The throttle may run the change later, so the closure carries all it
                        // needs: root name, suffix, parameter id and the value at the time of the
                        // move.
                        Callbacks::sliderThrottle().offer([rootName, suffix, id, value] {
                            Internals::sliderEditCallback(findPanelPart<qvWinUi::Slider>(rootName, suffix.c_str()), rootName,
                                                          value, id);
                        });
                    });
                    // The drag's end: what the throttle held back goes.
                    slider->setClickCallback([](qvWinUi::Component*, const qvWinUi::ClickEventData& click) {
                        // Only the left button's release ends a drag; the press arrives at this
                        // same handler and must not flush anything.
                        if (click.button == LEFT_BUTTON && !click.pressed)
                            Callbacks::sliderThrottle().release();
                    });
                }
            if (auto* combo = slotComponent<qvWinUi::ComboBox>(rootName, row, "_TEXTURE_CHANNELS"))
                combo->setSelectionCallback([rootName, id = slot.channelsParameter](qvWinUi::ComboBox* changed) {
                    Internals::channelsEditCallback(changed, rootName, id);
                });
            if (qvWinUi::Component* search = slotComponent(rootName, row, "_TEXTURE_SEARCH"))
                search->setClickCallback([rootName, id = slot.textureParameter](qvWinUi::Component* pressed,
                                                                                 const qvWinUi::ClickEventData& click) {
                    // The handler is called for press and release alike; testing pressed makes one
                    // click open the search once.
                    if (click.pressed)
                        Internals::textureEditCallback(pressed, rootName, id);
                });
        }
    }

    // The rows form a two-column layout: albedo and specular, emissive alone, metalness and
    // roughness, environment and normal map. Each relativeTo names the suffix of an earlier row,
    // so renaming a suffix means changing the rows that refer to it and any lookup that spells it
    // out.
    const MaterialSlotGroupRow MATERIAL_SLOT_GROUPS[PBS_SLOT_COUNT] = {
        {PBS_SLOT_ALBEDO, "ALBEDO", "Albedo", MATERIAL_SLOT_COLOR_EDIT, "Albedo Color (r, g, b) [0, 1]", nullptr, nullptr, 2, 2},
        {PBS_SLOT_SPECULAR, "SPECULAR", "Specular", MATERIAL_SLOT_COLOR_EDIT, "Specular Color (r, g, b) [0, 1]", "ALBEDO",
         "RIGHT", 2, 0},
        {PBS_SLOT_EMISSIVE, "EMISSIVE", "Emissive", MATERIAL_SLOT_COLOR_EDIT, "Emissive Color (r, g, b) [0, 1]", "ALBEDO",
         "BOTTOM", 0, 2},
        {PBS_SLOT_METALNESS, "METALNESS", "Metalness", MATERIAL_SLOT_SLIDER, nullptr, "EMISSIVE", "BOTTOM", 0, 6},
        {PBS_SLOT_ROUGHNESS, "ROUGHNESS", "Roughness", MATERIAL_SLOT_SLIDER, nullptr, "METALNESS", "RIGHT", 2, 0},
        {PBS_SLOT_ENVIRONMENT, "ENVIRONMENT", "Environment", MATERIAL_SLOT_COLOR_EDIT,
         "Environment Color (r, g, b) [0, 1]", "METALNESS", "BOTTOM", 0, 6},
        {PBS_SLOT_NORMAL_MAP, "NORMAL", "Normal Map", MATERIAL_SLOT_NO_VALUE, nullptr, "ENVIRONMENT", "RIGHT", 2, 0},
    };

    // The number is the channel value itself and not the position in the list: "BGR" is the fifth
    // entry but has the value 13. A combo's selected index therefore cannot stand in for it.
    const ChannelLabel THREE_CHANNEL_LABELS[7] = {{"RGB", 0},  {"RGA", 2},  {"RBA", 4}, {"GBA", 10},
                                                  {"BGR", 13}, {"BGA", 16}, {"BRA", 14}};
    const ChannelLabel ONE_CHANNEL_LABELS[4] = {{"R", 0}, {"G", 1}, {"B", 2}, {"A", 3}};

    // Looks the label up in the table for the slot's kind, so "GBA" gives 10 for three channels.
    // An unknown label falls back to the last entry: 14 for three channels, 3 for one.
    int32_t channelsFromLabel(const qvMemory::StringView& label, bool threeChannels)
    {
        const auto find = [&label](const auto& labels) {
            for (const ChannelLabel& entry : labels)
                if (label == qvMemory::StringView(entry.label))
                    return entry.value;
            // The fallback depends on table order, so an entry appended to either table also
            // changes the result for unknown labels.
            return labels[std::size(labels) - 1].value;
        };
        return threeChannels ? find(THREE_CHANNEL_LABELS) : find(ONE_CHANNEL_LABELS);
    }

    MaterialInterface::~MaterialInterface()
    {
        // The window is looked up by name under the root; with no root, releasePreviewWindow gets
        // null.
        qvWinUi::Component* root = getRoot();
        releasePreviewWindow(root != nullptr ? findPanelPart<qvWinUi::Window>(root->getComponentName(), "_PREVIEW_WINDOW")
                                             : nullptr);
    }

    void MaterialInterface::registerCreator() { MaterialInterfaceCreator::registerPanel<MaterialInterface>(); }

    qvWinUi::Component* MaterialPanel::buildComponents(const std::string& rootName)
    {
        // The groups are loaded first, since the frame's layout refers to them by name through
        // slotPlacements(). Their returned components are not needed here.
        for (const MaterialSlotGroupRow& row : MATERIAL_SLOT_GROUPS)
            loadSlotGroup(row, rootName);
        const std::string text = expandPanelTemplate(MaterialInterfaceCreator::TEMPLATE,
                                                     {{"$slotPlacements$", slotPlacements(rootName)}});
        return loadFramedPanel(text.c_str(), rootName, Kind::ROW, PanelFrameKeys{"", ONE_LINE_HIGH, "", true});
    }

    void MaterialPanel::fillCombos(const qvMemory::StringView& rootName)
    {
        if (auto* type = findPanelPart<qvWinUi::ComboBox>(rootName, "_TYPE_COMBO"))
            type->insertEntry("PBS", nullptr);
        // threeChannels comes from the slot's parameter row, so the combo offers the same table
        // that channelsFromLabel() must be told to search.
        for (const MaterialSlotGroupRow& row : MATERIAL_SLOT_GROUPS)
            fillChannelCombo(slotComponent<qvWinUi::ComboBox>(rootName, row, "_TEXTURE_CHANNELS"),
                             PBS_SLOT_ROWS[row.slot].threeChannels);
    }

    void MaterialPanel::bindFields(const qvMemory::String& rootName)
    {
        for (const MaterialSlotGroupRow& row : MATERIAL_SLOT_GROUPS)
            bindSlot(rootName, row);
        // The preview comes after the slots, so a panel without a preview window still has working
        // fields; only the mouse handlers and the engine message are left out.
        auto* preview = findPanelPart<qvWinUi::Window>(rootName, "_PREVIEW_WINDOW");
        if (preview == nullptr)
            return;
        preview->setClickCallback([rootName](qvWinUi::Component* window, const qvWinUi::ClickEventData& click) {
            Callbacks::onPreviewClick(static_cast<qvWinUi::Window*>(window), click, rootName);
        });
        preview->setWheelCallback([rootName](qvWinUi::Component* window, const qvWinUi::WheelEventData& wheel) {
            Callbacks::onPreviewWheel(static_cast<qvWinUi::Window*>(window), wheel, rootName);
        });
        // Posted after both handlers are set. The message carries the raw window pointer along
        // with the root name, and the destructor passes that same window to releasePreviewWindow.
        MessageOrchestrator::getInstance()->postToEngine(new FinalizeMaterialPreviewWindowMessage(rootName, preview));
    }

    void MaterialPanel::refresh(MaterialUiData* shown, const qvMemory::StringView& rootName)
    {
        Internals::refreshInterface(shown, rootName, true);
    }
}
