#pragma once

#include <qvEditor/renderQueues/RenderQueueKind.h>
#include <qvEditor/resourcePanels/ResourcePanel.h>

#include <string>

namespace qvEditor
{
    class RenderQueueInterfaceCallbacks;

    // The render-queue kind's panel side: its template, check boxes, quality edit and refresh.
    struct RenderQueuePanel : KindPanelBase<RenderQueueKind, RenderQueueInterfaceCallbacks>
    {
        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void bindFields(const qvMemory::String& rootName);
    };

    // The selected queue's raytraced flag and its strategy's switches and LOD quality factor.
    using RenderQueueInterface = KindInterface<RenderQueuePanel>;

    using RenderQueueInterfaceCreator = KindInterfaceCreator<RenderQueuePanel>;
    template <>
    const char* const RenderQueueInterfaceCreator::TEMPLATE;

    using RenderQueueInterfaceCreatorInternals = KindInterfaceCreatorInternals<RenderQueueInterfaceCreator>;

    class RenderQueueInterfaceCallbacks : public ResourcePanelCallbacks<RenderQueuePanel>
    {
    public:
        static constexpr const char* CHOOSER = "RENDER_QUEUE_POP_UP_LIST";

        // Any text is sent: what does not begin with a number sends 0.
        static void onQualityButton(const qvMemory::StringView& rootName);

        // The scene graph's choice of a render queue for the entity element it opened the chooser for (the
        // chooser's target). The element may have been removed while the chooser was open: then nothing
        // is posted.
        static void onEntityRenderQueueChosen(const qvMemory::StringView& label);

        // Shows the description (or none). Posts nothing.
        static void refresh(RenderQueueUiData* shown, const qvMemory::StringView& rootName);
    };
}
