#pragma once

#include <qvEditor/compositors/CompositorUiData.h>
#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

namespace qvEditor
{
    // The compositor as a kind of the resource pattern: its tracker keeps "COMPOSITOR_POP_UP_LIST" in step.
    struct CompositorKind : ResourceKindConstants<RESOURCE_KIND_COMPOSITOR>
    {
        using Description = CompositorUiData;
    };

    using CompositorUiDataTracker = UiDataTracker<CompositorKind>;
    using CompositorUiListener = UiListener<CompositorKind>;
}
