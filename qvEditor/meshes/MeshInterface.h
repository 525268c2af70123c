#pragma once

#include <qvEditor/meshes/MeshDeclarationMessages.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/resourcePanels/ResourcePanel.h>

#include <string>

namespace qvEditor
{
    // The mesh kind's panel side: its templates, its stats, the source and generation buttons, the preview,
    // and the creation window shown as a pop-up with the source explorer beside the declaration one.
    struct MeshPanel
    {
        using Kind = MeshKind;

        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void fillCombos(const qvMemory::StringView&) {}
        static void bindFields(const qvMemory::String& rootName);
        static void refresh(MeshUiData* shown, const qvMemory::StringView& rootName);
        // The path with ".qvme".
        static Message* saveRequest(const qvMemory::StringView& name, MeshUiData* shown, const qvMemory::StringView& path);
        // The model source explorer, and the creation window's load that closes it even on an empty path.
        static void createCommonExtras();
    };

    // One caption and value pair of the stats group: "<root><suffix>_LABEL" and "<root><suffix>", in cells
    // of the group's grid; the value shows "-" until a mesh is shown.
    struct MeshStatRow
    {
        const char* suffix;
        const char* caption;
        unsigned int column;
        unsigned int row;
    };

    inline constexpr MeshStatRow MESH_STAT_ROWS[] = {
        {"_VERTEX_COUNT", "Vertex Count :", 0, 0},
        {"_INDEX_COUNT", "Index Count :", 0, 1},
        {"_TOPOLOGY", "Topology :", 0, 2},
        {"_INDEX_FORMAT", "Index format :", 0, 3},
        {"_MEMORY", "Memory taken :", 0, 4},
        {"_VBUFFER_SIZE", "Buffer Size :", 3, 1},
        {"_VBUFFER_STRIDE", "Buffer Stride :", 3, 2},
        {"_ATTRIBUTE_NAME", "Name :", 6, 1},
        {"_ATTRIBUTE_FORMAT", "Format :", 6, 2},
        {"_ATTRIBUTE_VBUFFER", "Buffer Slot :", 6, 3},
        {"_ATTRIBUTE_OFFSET", "Byte Offset :", 6, 4},
        {"_ATTRIBUTE_SIZE", "Array Size :", 9, 1},
        {"_ATTRIBUTE_STEP", "Instance Step :", 9, 2},
        {"_ATTRIBUTE_GRANULARITY", "Granularity :", 9, 3},
    };

    // The meshes of the tracker, the selected one's counts, buffers and attributes, and its preview.
    class MeshInterface : public ResourcePanel<MeshPanel>
    {
    public:
        // Its preview window leaves with the render context the graphics thread made for it.
        ~MeshInterface() override;

        // Makes the mesh panel the containers' MESH kind.
        static void registerCreator();
    };

    class MeshInterfaceCreator : public ResourcePanelCreator<MeshPanel>
    {
    public:
        // "$stats$" takes the caption and value pairs.
        static const char* const STATS_GROUP_TEMPLATE;
        static const char* const PREVIEW_TEMPLATE;
        static const char* const MAIN_TEMPLATE;
    };
}
