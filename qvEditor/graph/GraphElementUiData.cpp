/*
 * Copies engine state into plain values that the UI can show without touching engine objects.
 * Resources are reduced to their names, a node to its six transform values, and render info to
 * nested lists that follow its slots and LODs. An element is first set up as a node or an entity;
 * an entity starts with the simple render description and can later be switched to the complex
 * one. Nothing here follows later engine changes, so a changed value needs a new fill.
 */
#include <qvEditor/graph/GraphElementUiData.h>

#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>

#include <algorithm>

namespace qvEditor
{
    namespace
    {
        // An unset resource becomes an empty name, so callers need no null check of their own.
        qvMemory::String nameOf(const qvGraphics::Resource* resource)
        {
            return resource != nullptr ? qvMemory::String(resource->getResourceName()) : qvMemory::String();
        }
    }

    void NodeTransformUiData::fillFromEngine(qvGraphics::Node& node)
    {
        positionAbsolute = node.getPositionAbsolute();
        orientationAbsolute = node.getOrientationAbsolute();
        scaleAbsolute = node.getScaleAbsolute();
        positionRelative = node.getPositionRelative();
        orientationRelative = node.getOrientationRelative();
        scaleRelative = node.getScaleRelative();
    }

    void SimpleRenderUiData::fillFromEngine(const qvGraphics::EntityRenderLodSlot& lod)
    {
        meshName = nameOf(lod.getMesh());
        shaderName = nameOf(lod.getShader());
        raytracingShaderName = nameOf(lod.getRaytracingShader());
    }

    void RenderLodUiData::fillFromEngine(const qvGraphics::EntityRenderLodSlot* lod)
    {
        // Assigning a fresh object also wipes values left by an earlier fill.
        if (lod == nullptr)
        {
            *this = RenderLodUiData();
            return;
        }
        meshName = nameOf(lod->getMesh());
        shaderName = nameOf(lod->getShader());
        raytracingShaderName = nameOf(lod->getRaytracingShader());
        qualityMetric = lod->getQualityMetric();
    }

    void fillRenderGroup(RenderGroupUiData& group, const qvGraphics::EntityRenderInfoSlot& slot)
    {
        group.clear();
        // A null LOD still gets an entry, so position i in the group stays LOD i of the slot.
        for (const qvGraphics::EntityRenderLodSlot* lod : slot.getLods())
        {
            group.emplace_back();
            group.back().fillFromEngine(lod);
        }
    }

    void fillRenderGroups(RenderGroupsUiData& groups, const qvGraphics::EntityRenderInfo& info)
    {
        groups.clear();
        // Slot order is kept as well: slots with 3 and 1 LODs give two groups of sizes 3 and 1.
        // Unlike a LOD, a slot must not be null, since it is dereferenced here.
        for (const qvGraphics::EntityRenderInfoSlot* slot : info.getSlots())
        {
            groups.emplace_back();
            fillRenderGroup(groups.back(), *slot);
        }
    }

    void GraphElementUiData::setAsNode(qvGraphics::Node* engineNode, GraphElementUiData* parentElement)
    {
        kind = NODE;
        node = engineNode;
        name = engineNode != nullptr ? qvMemory::String(engineNode->getName()) : qvMemory::String();
        parent = parentElement;
        // Made even without an engine node, so a node element has a transform to read after this
        // call.
        transform = std::make_unique<NodeTransformUiData>();
        if (engineNode != nullptr)
            transform->fillFromEngine(*engineNode);
    }

    void GraphElementUiData::setAsEntity(qvGraphics::Entity* engineEntity, GraphElementUiData* parentElement)
    {
        entity = engineEntity;
        parent = parentElement;
        kind = ENTITY;
        name = "Entity";
        // The names start out empty; the engine entity is only stored here, not read.
        simpleRender = std::make_unique<SimpleRenderUiData>();
    }

    void GraphElementUiData::setComplexRenderInfo(const qvGraphics::EntityRenderInfo& info)
    {
        // The simple description goes as the groups arrive, so after this call only the complex
        // one is present.
        simpleRender.reset();
        renderGroups = std::make_unique<RenderGroupsUiData>();
        fillRenderGroups(*renderGroups, info);
    }

    void GraphElementUiData::removeChild(GraphElementUiData* child)
    {
        // Only the parent's link is cut: the child's own parent pointer stays as it was, and a
        // child not in the list changes nothing.
        auto found = std::find(children.begin(), children.end(), child);
        if (found != children.end())
            children.erase(found);
    }
}
