/*
 * Numbers meshes as they are created and takes an erased mesh out of its users before the base
 * class removes it.
 */
#include <QuenvarGraphics/resources/MeshManager.h>

#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/resources/MeshDataLinkTracker.h>

QV_DEFINE_SINGLETON(qvGraphics::MeshManager);

namespace qvGraphics
{
    const qvMemory::StringView MeshManager::POST_PROCESSING_MESH = "QUENVAR_POSTPROCESS_SQUARE";

    Mesh* MeshManager::_createObject()
    {
        Mesh* mesh = UnloadingFactoryManager::_createObject();
        // A failed creation uses up no number.
        if (mesh != nullptr)
            mesh->setId(_createdCount++);
        return mesh;
    }

    void MeshManager::erase(const qvMemory::StringView& name)
    {
        Mesh* mesh = get(name);
        if (mesh == nullptr)
            return;
        // Levels and compositors let go while the mesh still exists; after the base erase their
        // pointers would dangle.
        MeshDataLinkTracker::getInstance()->meshErased(mesh);
        forgetInCompositors(mesh);
        mesh->unload();
        UnloadingFactoryManager::erase(name);
    }
}
