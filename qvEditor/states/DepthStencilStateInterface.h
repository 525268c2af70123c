#pragma once

#include <qvEditor/states/DepthStencilStateKind.h>
#include <qvEditor/resourcePanels/ResourcePanel.h>

#include <string>

namespace qvEditor
{
    // The depth-stencil state kind's panel side: its template, combo boxes, field bindings and refresh.
    struct DepthStencilStatePanel
    {
        using Kind = DepthStencilStateKind;

        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void fillCombos(const qvMemory::StringView& rootName);
        static void bindFields(const qvMemory::String& rootName);
        static void refresh(DepthStencilStateUiData* shown, const qvMemory::StringView& rootName);
    };

    // Of the selected object: the depth test, its write mask and function, then the stencil test, its masks and the front and back faces' operations and functions.
    using DepthStencilStateInterface = KindInterface<DepthStencilStatePanel>;

    using DepthStencilStateInterfaceCreator = KindInterfaceCreator<DepthStencilStatePanel>;
    template <>
    const char* const DepthStencilStateInterfaceCreator::TEMPLATE;

    using DepthStencilStateInterfaceCreatorInternals = KindInterfaceCreatorInternals<DepthStencilStateInterfaceCreator>;

    class DepthStencilStateInterfaceCallbacks : public ResourcePanelCallbacks<DepthStencilStatePanel>
    {
    public:
        // Shows the description (or none) and enables what it lets the user edit. Posts nothing.
        static void refresh(DepthStencilStateUiData* shown, const qvMemory::StringView& rootName);
    };
}
