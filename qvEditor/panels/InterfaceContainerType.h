#pragma once

#include <QuenvarMemory/StringView.h>

namespace qvEditor
{
    // The panel kind a view container shows. The numbers are what the kinds are known by in the editor; the
    // layout file stores the names of the table in InterfaceContainerType.cpp.
    enum INTERFACE_CONTAINER_TYPE
    {
        INTERFACE_CONTAINER_TYPE_NONE = 0,
        INTERFACE_CONTAINER_TYPE_BLEND_STATE = 1,
        INTERFACE_CONTAINER_TYPE_BUFFER = 2,
        INTERFACE_CONTAINER_TYPE_CAMERA = 3,
        INTERFACE_CONTAINER_TYPE_COMPOSITOR = 4,
        INTERFACE_CONTAINER_TYPE_DEPTH_STENCIL = 5,
        INTERFACE_CONTAINER_TYPE_ENGINE = 6,
        INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE = 7,
        INTERFACE_CONTAINER_TYPE_MATERIAL = 8,
        INTERFACE_CONTAINER_TYPE_MESH = 9,
        INTERFACE_CONTAINER_TYPE_RASTER_STATE = 10,
        INTERFACE_CONTAINER_TYPE_RENDER_QUEUE = 11,
        INTERFACE_CONTAINER_TYPE_SAMPLER = 12,
        INTERFACE_CONTAINER_TYPE_GRAPH_INTERACTION = 13,
        INTERFACE_CONTAINER_TYPE_SCRIPT = 14,
        INTERFACE_CONTAINER_TYPE_SHADER_PROGRAM = 15,
        INTERFACE_CONTAINER_TYPE_SHADER = 16,
        INTERFACE_CONTAINER_TYPE_TEXTURE = 17,
    };

    // Kinds 1 to 17 carry a panel.
    constexpr int INTERFACE_CONTAINER_TYPE_COUNT = 18;

    // What the editor shows of one kind. Kind 0 and numbers outside the table give empty views.
    struct InterfaceContainerTypeInfo
    {
        // As the layout file stores it.
        qvMemory::StringView name;
        // The entry of the "View" menu.
        qvMemory::StringView menuEntry;
        // What the kind's panel shows as its title.
        qvMemory::StringView title;
    };

    InterfaceContainerTypeInfo getInterfaceContainerTypeInfo(INTERFACE_CONTAINER_TYPE type);

    // Exact match of a kind's name (same length and bytes, case matters); any other text gives 0.
    INTERFACE_CONTAINER_TYPE containerTypeFromName(const qvMemory::StringView& name);
}
