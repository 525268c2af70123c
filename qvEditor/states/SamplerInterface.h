#pragma once

#include <qvEditor/states/SamplerKind.h>
#include <qvEditor/resourcePanels/ResourcePanel.h>

#include <string>

namespace qvEditor
{
    class SamplerInterfaceCallbacks;

    // The sampler kind's panel side: its template, combo boxes, field bindings and refresh.
    struct SamplerPanel : KindPanelBase<SamplerKind, SamplerInterfaceCallbacks>
    {
        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void fillCombos(const qvMemory::StringView& rootName);
        static void bindFields(const qvMemory::String& rootName);
        // The path with ".qvsa" unless it ends with it, logged as the save starts.
        static Message* saveRequest(const qvMemory::StringView& name, SamplerUiData* shown, const qvMemory::StringView& path);
    };

    // Of the selected object: the filter, the three address modes, the LOD levels, bias and anisotropy, the comparison function and the border colour.
    using SamplerInterface = KindInterface<SamplerPanel>;

    using SamplerInterfaceCreator = KindInterfaceCreator<SamplerPanel>;
    template <>
    const char* const SamplerInterfaceCreator::TEMPLATE;

    using SamplerInterfaceCreatorInternals = KindInterfaceCreatorInternals<SamplerInterfaceCreator>;

    class SamplerInterfaceCallbacks : public ResourcePanelCallbacks<SamplerPanel>
    {
    public:
        // Shows the description (or none) and enables what it lets the user edit. Posts nothing.
        static void refresh(SamplerUiData* shown, const qvMemory::StringView& rootName);
    };
}
