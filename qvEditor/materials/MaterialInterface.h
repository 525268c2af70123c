#pragma once

#include <qvEditor/materials/MaterialKind.h>
#include <qvEditor/materials/PbsMaterialParameters.h>
#include <qvEditor/resourcePanels/ResourcePanel.h>
#include <qvEditor/resourcePanels/SliderThrottle.h>

#include <cstdint>
#include <string>

namespace qvWinUi
{
    struct WheelEventData;
}

namespace qvEditor
{
    // The material kind's panel side: its template, combos, slot bindings and refresh.
    struct MaterialPanel
    {
        using Kind = MaterialKind;

        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void fillCombos(const qvMemory::StringView& rootName);
        // Last, the panel's preview objects are asked for on the graphics thread.
        static void bindFields(const qvMemory::String& rootName);
        // With the preview: a change of selection shows the material.
        static void refresh(MaterialUiData* shown, const qvMemory::StringView& rootName);
    };

    // How a slot's value is edited in the panel.
    enum MATERIAL_SLOT_VALUE : int32_t
    {
        MATERIAL_SLOT_COLOR_EDIT,
        MATERIAL_SLOT_SLIDER,
        MATERIAL_SLOT_NO_VALUE
    };

    // One slot group of the panel: "<root>_<suffix>_GROUP" and its parts, placed in the PBS group after the
    // slot it is relative to (none: at the group's top left).
    struct MaterialSlotGroupRow
    {
        PBS_SLOT slot;
        const char* suffix;
        const char* label;
        MATERIAL_SLOT_VALUE value;
        const char* placeholder;
        // A slot suffix, "RIGHT" or "BOTTOM", and the offset.
        const char* relativeTo;
        const char* position;
        int offsetX, offsetY;
    };

    extern const MaterialSlotGroupRow MATERIAL_SLOT_GROUPS[PBS_SLOT_COUNT];

    // A channel order as its combo shows it.
    struct ChannelLabel
    {
        const char* label;
        int32_t value;
    };

    // The seven three-channel orders the combos offer; a label they do not list reads as the last one's
    // value. Likewise the four single channels.
    extern const ChannelLabel THREE_CHANNEL_LABELS[7];
    extern const ChannelLabel ONE_CHANNEL_LABELS[4];
    int32_t channelsFromLabel(const qvMemory::StringView& label, bool threeChannels);

    // The selected material's colours, values, textures and channel orders, and its preview on a sphere.
    class MaterialInterface : public ResourcePanel<MaterialPanel>
    {
    public:
        // Its preview window leaves with the render context the graphics thread made for it.
        ~MaterialInterface() override;

        // Makes the material panel the containers' MATERIAL kind.
        static void registerCreator();
    };

    class MaterialInterfaceCreator : public ResourcePanelCreator<MaterialPanel>
    {
    public:
        static const char* const TEMPLATE;
        // Expanded once per slot group.
        static const char* const SLOT_TEMPLATE;
    };

    using MaterialInterfaceCreatorInternals = KindInterfaceCreatorInternals<MaterialInterfaceCreator>;

    class MaterialInterfaceCallbacks : public ResourcePanelCallbacks<MaterialPanel>
    {
    public:
        // Left button only, with a material selected: the drag orbits the preview's camera.
        static void onPreviewClick(qvWinUi::Window* window, const qvWinUi::ClickEventData& click,
                                   const qvMemory::StringView& rootName);
        static void onPreviewWheel(qvWinUi::Window* window, const qvWinUi::WheelEventData& wheel,
                                   const qvMemory::StringView& rootName);
        static void onPreviewMouseLeave(qvWinUi::Window* window, qvMaths::Point cursor);

        // Every slider of every material panel; tests give it their own clock.
        static SliderThrottle& sliderThrottle();
    };

    class MaterialInterfaceCallbacksInternals
    {
    public:
        // The edit's text read as a colour (up to four numbers apart by blanks).
        static void colorEditCallback(qvWinUi::Component* edit, const qvMemory::StringView& rootName, int32_t parameter);
        // Through the slider throttle.
        static void sliderEditCallback(qvWinUi::Slider* slider, const qvMemory::StringView& rootName, float value,
                                       int32_t parameter);
        static void channelsEditCallback(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName, int32_t parameter);
        // Opens the texture chooser for the slot; false without a selection or chooser. The choice is applied
        // to the material selected now, looked up again when it is made.
        static bool textureEditCallback(qvWinUi::Component* button, const qvMemory::StringView& rootName, int32_t parameter);
        // The description (or none: the name edit empties, the rest stays) shown; with the preview, the
        // material drawn again.
        static void refreshInterface(MaterialUiData* shown, const qvMemory::StringView& rootName, bool withPreview);
    };
}
