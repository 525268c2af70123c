#pragma once

#include <QuenvarMemory/String.h>

namespace qvEditor
{
    // The placeholders of the picking compositor's template, each replaced by the view name and a suffix.
    struct PickingPlaceholder
    {
        const char* placeholder;
        const char* suffix;
    };

    constexpr PickingPlaceholder PICKING_PLACEHOLDERS[] = {
        {"$pickName$", "_PICK_BUFFER"},         {"$selectName$", "_SELECT_BUFFER"},
        {"$pickDepthName$", "_PICK_DEPTH"},     {"$selectDepthName$", "_SELECT_DEPTH"},
        {"$blendShader$", "_SELECT_BLEND"},
    };

    constexpr const char* PICKING_COMPOSITOR_SUFFIX = "_EDITOR_PICK";

    // Ids and selection mask of the scene, then the gizmo's ids, then the mask blended over the back buffer.
    extern const char* const PICKING_NODES_TEMPLATE;
    // The gizmo drawn over the back buffer.
    extern const char* const COMMAND_NODE_TEMPLATE;

    // The template with every placeholder replaced for the view.
    qvMemory::String expandPickingTemplate(const qvMemory::StringView& text, const qvMemory::StringView& viewName);
}
