#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/scene/RenderCommandQueue.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

#include <vector>

namespace qvGraphics
{
    class Buffer;
    class Entity;
    class EntityRenderInfo;
    class EntityRenderInfoSlot;
    class EntityRenderLodSlot;
    class Mesh;
    class Node;
    class RenderStrategy;
    class Shader;

    // A named list of owned entities that passes draw, baked into render commands by its strategy. Each
    // back-end derives its own queue, which executes the baked commands and may follow entity changes
    // through the update hooks.
    class QV_GRAPHICS_API RenderQueue : public qvExport::Exportable
    {
    public:
        RenderQueue(const RenderQueue&) = delete;
        RenderQueue& operator=(const RenderQueue&) = delete;
        ~RenderQueue() override;

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;

        // Draws the entities on the running back-end, through the baked commands; with a shader, every level
        // draws with it instead of its own.
        virtual void render(Shader* overrideShader) = 0;

        virtual Buffer* getAccelerationStructureBuffer() const { return nullptr; }
        virtual void setName(const qvMemory::StringView& name) { m_name = name; }
        virtual void setRaytraced(bool raytraced) { m_raytraced = raytraced; }
        virtual Entity* addEntity();
        virtual void eraseEntity(Entity* entity);
        virtual void clearQueue();

        virtual void updateEntityNode(Entity*, Node* /*previousNode*/) {}
        virtual void updateEntityRenderInfo(Entity*, EntityRenderInfo* /*current*/, EntityRenderInfo* /*incoming*/) {}
        virtual void updateMesh(Entity*, EntityRenderInfoSlot*, EntityRenderLodSlot*, Mesh* /*previous*/,
                                Mesh* /*current*/)
        {
        }
        virtual void updateShader(Entity*, EntityRenderInfoSlot*, EntityRenderLodSlot*, Shader* /*previous*/,
                                  Shader* /*current*/)
        {
        }
        virtual void updateShaderRaytracing(Entity*, EntityRenderInfoSlot*, EntityRenderLodSlot*,
                                            Shader* /*previous*/, Shader* /*current*/)
        {
        }

        qvMemory::StringView getName() const { return m_name; }
        bool getHidden() const { return m_hidden; }
        void setHidden(bool hidden) { m_hidden = hidden; }
        bool getRaytraced() const { return m_raytraced; }

        unsigned int getEntityCount() const { return static_cast<unsigned int>(m_entities.size()); }
        Entity* getEntity(unsigned int index) const
        {
            return index < m_entities.size() ? m_entities[index] : nullptr;
        }

        RenderStrategy* getRenderStrategy() const { return m_strategy; }
        // A host strategy is used but not owned; null puts back an owned default strategy (an owned one is
        // kept). The new strategy is told of every slot.
        void setRenderStrategy(RenderStrategy* strategy);
        RenderCommandQueue bakeRenderCommandQueue(Shader* overrideShader, bool backToFront);

        // A shader being destroyed: no level of this queue keeps it.
        void shaderErased(Shader* shader);

    protected:
        RenderQueue();

    private:
        std::vector<Entity*> m_entities;
        qvMemory::String m_name;
        RenderStrategy* m_strategy;
        bool m_hidden = false;
        bool m_raytraced = false;
        bool m_ownsStrategy = true;
    };
}
