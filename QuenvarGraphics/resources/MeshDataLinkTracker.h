#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/SingletonClass.h>

#include <unordered_map>
#include <unordered_set>

namespace qvGraphics
{
    class EntityRenderLodSlot;
    class Mesh;
    class MeshDataLinkTracker;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::MeshDataLinkTracker);

namespace qvGraphics
{
    // Which levels of detail use each mesh, so that a mesh whose bounds or layout change reaches them
    // without walking the render queues.
    class QV_GRAPHICS_API MeshDataLinkTracker : public qvCommon::SingletonClass<MeshDataLinkTracker>
    {
    public:
        using Levels = std::unordered_set<EntityRenderLodSlot*>;

        MeshDataLinkTracker();

        void link(Mesh* mesh, EntityRenderLodSlot* level);
        void unlink(Mesh* mesh, EntityRenderLodSlot* level);
        // The levels registered under the mesh, or null.
        const Levels* getLevels(Mesh* mesh) const;
        // Called by a mesh after its bounds were recomputed or its layout changed when it loaded.
        void meshBoundsUpdated(Mesh* mesh);
        void meshLayoutUpdated(Mesh* mesh);
        // Called by the mesh manager before it destroys a mesh: its levels drop it.
        void meshErased(Mesh* mesh);

    private:
        std::unordered_map<Mesh*, Levels> m_levels;
    };
}
