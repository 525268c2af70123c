#pragma once

#include <QuenvarGraphics/FactoryManager.h>
#include <QuenvarGraphics/Mesh.h>

#include <atomic>

namespace qvGraphics
{
    class MeshManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::MeshManager);

namespace qvGraphics
{
    class QV_GRAPHICS_API MeshManager : public FactoryManager<MeshManager, Mesh, &DataAllocator::createMesh>
    {
    public:
        // The renderer's full-screen quad of post-processing passes.
        static const qvMemory::StringView POST_PROCESSING_MESH;

        MeshManager() : FactoryManager("MeshManager") {}

        // No level of detail and no pass keeps the erased mesh.
        void erase(const qvMemory::StringView& name);

    protected:
        Mesh* _createObject() override;

    private:
        std::atomic<uint32_t> _nextId{0};
    };
}
