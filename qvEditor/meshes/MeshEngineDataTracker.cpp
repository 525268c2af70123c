/*
 * Keeps the editor's records in a map keyed by mesh address; the pointer is never dereferenced
 * here.
 */
#include <qvEditor/meshes/MeshEngineDataTracker.h>

namespace qvEditor
{
    MeshEngineData* MeshEngineDataTracker::find(qvGraphics::Mesh* mesh) const
    {
        auto found = m_records.find(mesh);
        return found != m_records.end() ? found->second.get() : nullptr;
    }

    void MeshEngineDataTracker::insert(qvGraphics::Mesh* mesh, std::unique_ptr<MeshEngineData> record)
    {
        if (mesh != nullptr && record != nullptr)
            m_records.emplace(mesh, std::move(record));
    }

    MeshEngineData* MeshEngineDataTracker::obtain(qvGraphics::Mesh* mesh)
    {
        // For an unknown mesh operator[] adds a null entry, which the reference then fills in
        // place.
        std::unique_ptr<MeshEngineData>& record = m_records[mesh];
        if (record == nullptr)
            record = std::make_unique<MeshEngineData>();
        return record.get();
    }

    void MeshEngineDataTracker::erase(qvGraphics::Mesh* mesh) { m_records.erase(mesh); }
}
