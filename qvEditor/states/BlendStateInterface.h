#pragma once

#include <qvEditor/states/BlendStateKind.h>
#include <qvEditor/resourcePanels/ResourcePanel.h>

#include <string>

namespace qvEditor
{
    class BlendStateInterfaceCallbacks;

    // The blend-state kind's panel side: its templates, combo boxes, field bindings and refresh.
    struct BlendStatePanel : KindPanelBase<BlendStateKind, BlendStateInterfaceCallbacks>
    {
        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void fillCombos(const qvMemory::StringView& rootName);
        static void bindFields(const qvMemory::String& rootName);
    };

    // The two global switches, then per render target its switch, the colour and alpha factors and
    // operations and the write mask of the selected blend state.
    using BlendStateInterface = KindInterface<BlendStatePanel>;

    class BlendStateInterfaceCreator : public ResourcePanelCreator<BlendStatePanel>
    {
    public:
        // The main template, and the target block expanded once per render target.
        static const char* const MAIN_TEMPLATE;
        static const char* const TARGET_TEMPLATE;
    };

    using BlendStateInterfaceCreatorInternals = KindInterfaceCreatorInternals<BlendStateInterfaceCreator>;

    class BlendStateInterfaceCallbacks : public ResourcePanelCallbacks<BlendStatePanel>
    {
    public:
        // Shows the description (or none) and enables what it lets the user edit. Posts nothing.
        static void refresh(BlendStateUiData* shown, const qvMemory::StringView& rootName);
    };
}
