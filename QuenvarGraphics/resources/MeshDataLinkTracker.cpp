/*
 * Keeps, for each mesh, the set of levels of detail linked to it, and passes the mesh's bounds,
 * layout and erase events on to them. link and unlink maintain the sets; the three notifications
 * look a set up through getLevels and walk a copy of it.
 */
#include <QuenvarGraphics/resources/MeshDataLinkTracker.h>

#include <QuenvarGraphics/scene/EntityRenderLodSlot.h>

#include <vector>

QV_DEFINE_SINGLETON(qvGraphics::MeshDataLinkTracker);

namespace qvGraphics
{
    namespace
    {
        // Levels may register and unregister while they are told, so they are told from a copy.
        std::vector<EntityRenderLodSlot*> copyOf(const MeshDataLinkTracker::Levels* levels)
        {
            return levels != nullptr ? std::vector<EntityRenderLodSlot*>(levels->begin(), levels->end())
                                     : std::vector<EntityRenderLodSlot*>();
        }
    }

    MeshDataLinkTracker::MeshDataLinkTracker()
    {
        m_levels.rehash(8);
        m_levels.max_load_factor(1.0f);
    }

    void MeshDataLinkTracker::link(Mesh* mesh, EntityRenderLodSlot* level)
    {
        m_levels[mesh].insert(level);
    }

    void MeshDataLinkTracker::unlink(Mesh* mesh, EntityRenderLodSlot* level)
    {
        // Looked up with find, since operator[] would add an entry for an unknown mesh. A set that
        // becomes empty stays in the map, so getLevels can return an empty set as well as null.
        const auto found = m_levels.find(mesh);
        if (found != m_levels.end())
            found->second.erase(level);
    }

    const MeshDataLinkTracker::Levels* MeshDataLinkTracker::getLevels(Mesh* mesh) const
    {
        const auto found = m_levels.find(mesh);
        return found != m_levels.end() ? &found->second : nullptr;
    }

    void MeshDataLinkTracker::meshBoundsUpdated(Mesh* mesh)
    {
        for (EntityRenderLodSlot* level : copyOf(getLevels(mesh)))
            level->meshBoundsUpdated();
    }

    void MeshDataLinkTracker::meshLayoutUpdated(Mesh* mesh)
    {
        for (EntityRenderLodSlot* level : copyOf(getLevels(mesh)))
            level->meshLayoutUpdated();
    }

    void MeshDataLinkTracker::meshErased(Mesh* mesh)
    {
        for (EntityRenderLodSlot* level : copyOf(getLevels(mesh)))
            level->setMesh(nullptr);
        // The key is a bare address, which a later mesh may get again; a leftover entry would hand
        // it the old levels.
        m_levels.erase(mesh);
    }
}
