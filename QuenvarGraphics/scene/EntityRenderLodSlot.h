#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/scene/BoundingBox.h>
#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Entity;
    class EntityRenderInfoSlot;
    class Mesh;
    class Shader;

    // One level of detail: a mesh, the shader asked for and the one drawn with (a built-in default that
    // fits the mesh's layout when the one asked for does not), a raytracing shader, the quality metric that
    // chooses the level, and the mesh's bounds placed in world space.
    //
    // A level is linked once it belongs to an entity: it is then registered under its mesh in the mesh
    // link tracker and tells the entity's render queue of its changes.
    class QV_GRAPHICS_API EntityRenderLodSlot : public qvExport::Exportable
    {
    public:
        EntityRenderLodSlot();
        EntityRenderLodSlot(Mesh* mesh, Shader* shader);
        // Copies every field and links nothing; the slot that takes the copy in links it.
        EntityRenderLodSlot(const EntityRenderLodSlot& other);
        EntityRenderLodSlot& operator=(const EntityRenderLodSlot& other);
        ~EntityRenderLodSlot() override;

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;

        Mesh* getMesh() const { return m_mesh; }
        Shader* getShader() const { return m_shader; }
        Shader* getActiveShader() const { return m_activeShader; }
        Shader* getRaytracingShader() const { return m_raytracingShader; }
        float getQualityMetric() const { return m_qualityMetric; }
        void setQualityMetric(float metric) { m_qualityMetric = metric; }
        EntityRenderInfoSlot* getParentSlot() const { return m_parentSlot; }
        Entity* getParentEntity() const { return m_parentEntity; }
        bool getDirtyNodeTransform() const { return m_dirtyNodeTransform; }
        void setDirtyNodeTransform(bool dirty) { m_dirtyNodeTransform = dirty; }

        // World corners are brought up to date first when the entity's node moved.
        const BoundingBox& getBounds();

        void setMesh(Mesh* mesh);
        void setShader(Shader* shader);
        void setRaytracingShader(Shader* shader);
        void updateBasicShader();
        void meshBoundsUpdated();
        void meshLayoutUpdated();
        bool isCompatibleWith(Shader* shader) const;

        // A shader being destroyed: every reference to it falls back (the active one to the layout default).
        void shaderErased(Shader* shader);

        // The built-in shader that fits the mesh's vertex layout (the empty shader without a mesh).
        static Shader* getLayoutDefaultShader(Mesh* mesh);

    private:
        friend class EntityRenderInfoSlot;

        void _setParentSlot(EntityRenderInfoSlot* slot) { m_parentSlot = slot; }
        void _setParentEntity(Entity* entity);
        void _unlink();
        bool _needsFallback() const;
        void _chooseShader(Shader* shader, Shader* previous);
        void _placeCornersWithNode();

        BoundingBox m_bounds;
        Mesh* m_mesh = nullptr;
        Shader* m_shader = nullptr;
        Shader* m_raytracingShader = nullptr;
        Shader* m_activeShader = nullptr;
        EntityRenderInfoSlot* m_parentSlot = nullptr;
        Entity* m_parentEntity = nullptr;
        float m_qualityMetric = 0.0f;
        bool m_dirtyNodeTransform = false;
    };
}
