#pragma once

#include <QuenvarGraphics/core/FactoryManager.h>
#include <QuenvarGraphics/resources/Mesh.h>

#include <cstdint>

namespace qvGraphics
{
    class MeshManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::MeshManager);

namespace qvGraphics
{
    // Meshes by name, numbered in creation order (render strategies sort by the number, which is never
    // reused), unloaded before they are deleted.
    class QV_GRAPHICS_API MeshManager : public UnloadingFactoryManager<MeshManager, Mesh, &DataAllocator::createMesh>
    {
    public:
        // The renderer's full-screen quad of post-processing passes.
        static const qvMemory::StringView POST_PROCESSING_MESH;

        MeshManager() : UnloadingFactoryManager("MeshManager") {}

        // No level of detail and no pass keeps the erased mesh.
        void erase(const qvMemory::StringView& name);

    protected:
        Mesh* _createObject() override;

    private:
        // Guarded by the manager's mutex, under which _createObject runs.
        uint32_t _createdCount = 0;
    };
}
