#pragma once

#include <QuenvarMaths/Quaternion.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/String.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qvGraphics
{
    class Entity;
    class EntityRenderInfo;
    class EntityRenderInfoSlot;
    class EntityRenderLodSlot;
    class Node;
}

namespace qvEditor
{
    // What the panels show of a node's transform: absolute, then relative values.
    struct NodeTransformUiData
    {
        qvMaths::Vector positionAbsolute;
        qvMaths::Quaternion orientationAbsolute;
        qvMaths::Vector scaleAbsolute;
        qvMaths::Vector positionRelative;
        qvMaths::Quaternion orientationRelative;
        qvMaths::Vector scaleRelative;

        // Graphics thread.
        void fillFromEngine(qvGraphics::Node& node);
    };

    // An entity's slot 0, LOD 0 by name; the shader name holds a material's name once one was assigned.
    struct SimpleRenderUiData
    {
        qvMemory::String meshName;
        qvMemory::String shaderName;
        qvMemory::String raytracingShaderName;

        // The requested shader, not the one the LOD falls back to; empty names for what is not set.
        void fillFromEngine(const qvGraphics::EntityRenderLodSlot& lod);
    };

    struct RenderLodUiData
    {
        qvMemory::String meshName;
        qvMemory::String shaderName;
        qvMemory::String raytracingShaderName;
        float qualityMetric = 1.0f;

        // Null: empty names and 1.0.
        void fillFromEngine(const qvGraphics::EntityRenderLodSlot* lod);
    };

    // One LOD description per LOD of a render-info slot; one group per slot.
    using RenderGroupUiData = std::vector<RenderLodUiData>;
    using RenderGroupsUiData = std::vector<RenderGroupUiData>;

    void fillRenderGroup(RenderGroupUiData& group, const qvGraphics::EntityRenderInfoSlot& slot);
    void fillRenderGroups(RenderGroupsUiData& groups, const qvGraphics::EntityRenderInfo& info);

    // The UI thread's mirror of one node or entity the editor made. Filled on the graphics thread before a
    // reply carries it over; from then on only the UI thread reads or changes it. The engine pointers are
    // the graphics thread's: the UI never reads through them.
    struct GraphElementUiData
    {
        static constexpr int32_t NODE = 1;
        static constexpr int32_t ENTITY = 2;

        int32_t kind = 0;
        std::unique_ptr<RenderGroupsUiData> renderGroups;
        std::unique_ptr<SimpleRenderUiData> simpleRender;
        std::unique_ptr<NodeTransformUiData> transform;
        qvGraphics::Node* node = nullptr;
        qvGraphics::Entity* entity = nullptr;
        GraphElementUiData* parent = nullptr;
        std::vector<GraphElementUiData*> children;
        qvMemory::String name;
        int32_t id = 0;

        // Graphics thread. Other fields are left alone.
        void setAsNode(qvGraphics::Node* engineNode, GraphElementUiData* parentElement);
        void setAsEntity(qvGraphics::Entity* engineEntity, GraphElementUiData* parentElement);
        void setComplexRenderInfo(const qvGraphics::EntityRenderInfo& info);

        // The first occurrence of the child, if any.
        void removeChild(GraphElementUiData* child);
    };
}
