#pragma once

#include <qvEditor/compositors/CompositorUiData.h>
#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/declarations/ContentLoadResult.h>
#include <QuenvarMemory/String.h>

namespace qvEditor
{
    // The compositor as a kind of the resource pattern: its tracker keeps "COMPOSITOR_POP_UP_LIST" in step.
    // Where it departs: a created compositor joins the graphics-side tracker, an erase warns that tracker's
    // listeners first (and the compositors the editor and the renderer draw with are never erased), and a
    // load announces what the compositor uses before the compositor itself.
    struct CompositorKind : ResourceKindConstants<RESOURCE_KIND_COMPOSITOR>
    {
        using Description = CompositorUiData;
        using Object = qvGraphics::Compositor;
        using CreateMessage = CreateKindMessage<CompositorKind>;
        using EraseMessage = EraseKindMessage<CompositorKind>;
        using RenameMessage = RenameKindMessage<CompositorKind>;
        using LoadMessage = LoadKindDeclMessage<CompositorKind>;
        using SaveMessage = SaveKindDeclMessage<CompositorKind>;

        // A load that refills a listed compositor tells its panels; a new one only joins their lists.
        static constexpr bool LOAD_NOTIFIES_STORED_ONLY = true;

        // Graphics thread.
        static qvGraphics::CompositorManager* manager();
        static qvGraphics::ContentLoadResult<qvGraphics::Compositor> loadDeclaration(const qvMemory::StringView& path);
        static void prepareCreated(qvGraphics::Compositor* compositor);
        static bool prepareErase(const qvMemory::StringView& name, qvGraphics::Compositor* compositor);
        static void prepareLoaded(qvGraphics::Compositor* compositor);
    };

    using CompositorUiDataTracker = UiDataTracker<CompositorKind>;
    using CompositorUiListener = UiListener<CompositorKind>;
    using CreateCompositorMessage = CompositorKind::CreateMessage;
    using EraseCompositorMessage = CompositorKind::EraseMessage;
    using RenameCompositorMessage = CompositorKind::RenameMessage;
    using LoadCompositorDeclMessage = CompositorKind::LoadMessage;
    using SaveCompositorDeclMessage = CompositorKind::SaveMessage;
}
