#pragma once

#include <QuenvarGraphics/meshes/AttributeGeneration.h>
#include <QuenvarGraphics/meshes/ObjEncoder.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/String.h>

#include <memory>
#include <unordered_map>

namespace qvEditor
{
    // The editor's settings of one renderer mesh that the mesh itself does not keep: how its OBJ source was
    // decoded and how each generated attribute kind was made. The declaration save writes them, so a reload
    // decodes and generates alike.
    struct MeshEngineData
    {
        // Absent when unknown or when the source was glTF.
        std::unique_ptr<qvGraphics::ObjDecodeOptions> objOptions;
        qvMemory::String normalsOutputName;
        qvMemory::String binormalsOutputName;
        qvMemory::String tangentsOutputName;
        // Absent when that kind was neither generated nor declared. Their data views are never read again.
        std::unique_ptr<qvGraphics::AttributeGenerationInfo> normalsGeneration;
        std::unique_ptr<qvGraphics::AttributeGenerationInfo> binormalsGeneration;
        std::unique_ptr<qvGraphics::AttributeGenerationInfo> tangentsGeneration;
    };

    // The graphics thread's editor settings of the renderer's meshes, keyed by the mesh object, so a rename
    // keeps them. Graphics thread only, so no lock.
    class MeshEngineDataTracker : public qvCommon::SingletonClass<MeshEngineDataTracker>
    {
        friend class qvCommon::SingletonClass<MeshEngineDataTracker>;

    public:
        ~MeshEngineDataTracker() override = default;

        // Null without a record.
        MeshEngineData* find(qvGraphics::Mesh* mesh) const;
        // A mesh that has a record keeps it; the given one is dropped.
        void insert(qvGraphics::Mesh* mesh, std::unique_ptr<MeshEngineData> record);
        // The mesh's record, made empty when it had none.
        MeshEngineData* obtain(qvGraphics::Mesh* mesh);
        // The pointer is a key only: the mesh may be gone already.
        void erase(qvGraphics::Mesh* mesh);
        // A new project: a mesh made later at a freed address must not inherit another's settings.
        void clear() { m_records.clear(); }

        size_t getCount() const { return m_records.size(); }

    private:
        MeshEngineDataTracker() = default;

        std::unordered_map<qvGraphics::Mesh*, std::unique_ptr<MeshEngineData>> m_records;
    };
}
