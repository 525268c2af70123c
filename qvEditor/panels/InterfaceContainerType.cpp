/*
 * Maps panel kinds to their texts and stored names back to kinds, both through one constant table
 * whose row number is the kind's number.
 */
#include <qvEditor/panels/InterfaceContainerType.h>

namespace qvEditor
{
    namespace
    {
        // The rows must follow the enum's order. A row too many fails to compile, but one too few
        // compiles and leaves the last kind with null texts.
        struct Row
        {
            const char* name;
            const char* menuEntry;
            const char* title;
        };

        // Indexed by the kind.
        constexpr Row ROWS[INTERFACE_CONTAINER_TYPE_COUNT] = {
            {"", "", ""},
            {"BLEND_STATE", "Blend States View", "Blend States"},
            {"BUFFER", "Buffers View", "Buffers"},
            {"CAMERA", "Camera View", "Cameras"},
            {"COMPOSITOR", "Compositor View", "Compositors"},
            {"DEPTH_STENCIL", "Depth Stencil States View", "Depth Stencil States"},
            {"ENGINE", "Engine View", "Engine"},
            {"LOG_COMMAND_LINE", "Log View", "Log / Commands"},
            {"MATERIAL", "Materials View", "Materials"},
            {"MESH", "Meshes View", "Meshes"},
            {"RASTER_STATE", "Raster States View", "Raster States"},
            {"RENDER_QUEUE", "Render Queues View", "Render Queues"},
            {"SAMPLER", "Samplers View", "Samplers"},
            {"GRAPH_INTERACTION", "Graph Interaction View", "Graph Interaction"},
            {"SCRIPT", "Scripts View", "Scripts"},
            {"SHADER_PROGRAM", "Shader Programs View", "Shader Programs"},
            {"SHADER", "Shaders View", "Shaders"},
            {"TEXTURE", "Textures View", "Textures"},
        };
    }

    InterfaceContainerTypeInfo getInterfaceContainerTypeInfo(INTERFACE_CONTAINER_TYPE type)
    {
        // Numbers out of range fall back to the empty row 0, so -1 and 18 both give empty texts
        // rather than a read outside the table.
        const int index = int(type) > 0 && int(type) < INTERFACE_CONTAINER_TYPE_COUNT ? int(type) : 0;
        const Row& row = ROWS[index];
        // The texts are string literals, so they stay valid for the whole run.
        return {row.name, row.menuEntry, row.title};
    }

    INTERFACE_CONTAINER_TYPE containerTypeFromName(const qvMemory::StringView& name)
    {
        // Kind 0 has no name: an empty text must not find it.
        if (name.empty())
            return INTERFACE_CONTAINER_TYPE_NONE;
        // The first match wins, so names must be unique; "MESH" is found at index 9, which is
        // INTERFACE_CONTAINER_TYPE_MESH.
        for (int index = 1; index < INTERFACE_CONTAINER_TYPE_COUNT; ++index)
        {
            if (name == qvMemory::StringView(ROWS[index].name))
                return INTERFACE_CONTAINER_TYPE(index);
        }
        return INTERFACE_CONTAINER_TYPE_NONE;
    }
}
