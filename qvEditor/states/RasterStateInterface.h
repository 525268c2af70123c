#pragma once

#include <qvEditor/states/RasterStateKind.h>
#include <qvEditor/resourcePanels/ResourcePanel.h>

#include <string>

namespace qvEditor
{
    // The raster-state kind's panel side: its template, combo boxes, field bindings and refresh.
    struct RasterStatePanel
    {
        using Kind = RasterStateKind;

        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void fillCombos(const qvMemory::StringView& rootName);
        static void bindFields(const qvMemory::String& rootName);
        static void refresh(RasterStateUiData* shown, const qvMemory::StringView& rootName);
    };

    // Of the selected object: the fill and cull modes, five switches and the three depth-bias numbers.
    using RasterStateInterface = KindInterface<RasterStatePanel>;

    using RasterStateInterfaceCreator = KindInterfaceCreator<RasterStatePanel>;
    template <>
    const char* const RasterStateInterfaceCreator::TEMPLATE;

    using RasterStateInterfaceCreatorInternals = KindInterfaceCreatorInternals<RasterStateInterfaceCreator>;

    class RasterStateInterfaceCallbacks : public ResourcePanelCallbacks<RasterStatePanel>
    {
    public:
        // Shows the description (or none) and enables what it lets the user edit. Posts nothing.
        static void refresh(RasterStateUiData* shown, const qvMemory::StringView& rootName);
    };
}
