/*
 * Carries mesh state between the renderer and the editor's UI descriptions. Layout attributes are
 * converted field by field in both directions, and a whole mesh is read into a MeshUiData on the
 * graphics side. Creating or erasing a mesh also resets or drops its engine record, which is keyed
 * by the mesh pointer. On the UI side, a reply's description replaces the held one of the same
 * name before its listeners are told.
 */
#include <qvEditor/meshes/MeshKind.h>

#include <qvEditor/meshes/MeshEngineDataTracker.h>

namespace qvEditor
{
    namespace
    {
        MeshAttributeUiData describeMeshAttribute(const qvGraphics::MeshInputLayoutAttribute& attribute)
        {
            MeshAttributeUiData described;
            described.name = attribute._name;
            described.format = attribute._format;
            described.bufferIndex = attribute._bufferIndex;
            // Signed here so that -1 can mean "after the previous attribute"; toLayoutAttribute
            // casts it back.
            described.offset = int32_t(attribute._offset);
            described.arraySize = attribute._declarationSlots;
            described.instanceStepRate = attribute._instanceStepRate;
            described.granularity = attribute._granularity;
            return described;
        }
    }

    bool MeshAttributeUiData::operator==(const MeshAttributeUiData& other) const
    {
        return name == other.name && format == other.format && bufferIndex == other.bufferIndex &&
               offset == other.offset && arraySize == other.arraySize && instanceStepRate == other.instanceStepRate &&
               granularity == other.granularity;
    }

    qvGraphics::MeshInputLayoutAttribute MeshAttributeUiData::toLayoutAttribute() const
    {
        qvGraphics::MeshInputLayoutAttribute attribute;
        attribute._name = name;
        attribute._bufferIndex = bufferIndex;
        // An offset of -1 becomes 4294967295 (0xFFFFFFFF) in the layout's unsigned field, while 12
        // stays 12.
        attribute._offset = uint32_t(offset);
        attribute._instanceStepRate = instanceStepRate;
        attribute._declarationSlots = arraySize;
        attribute._format = format;
        attribute._granularity = granularity;
        return attribute;
    }

    void MeshUiData::fillFromEngine(qvGraphics::Mesh* mesh)
    {
        // Both lists are appended to below, so without clearing them a second fill would double
        // their entries. The other fields are simply overwritten.
        attributes.clear();
        vertexBuffers.clear();
        name = mesh->getResourceName();
        resourcePath = mesh->getResourcePath();
        const qvGraphics::MeshInputLayout& layout = mesh->getInputLayout();
        for (unsigned int i = 0; i < layout.getAttributeCount(); ++i)
            attributes.push_back(describeMeshAttribute(*layout.getAttribute(i)));
        // Size and stride are read with the same index, so entry i describes vertex buffer i.
        for (unsigned int i = 0; i < mesh->getVertexBufferCount(); ++i)
            vertexBuffers.push_back({uint32_t(mesh->getVertexBuffer(i).getSize()), mesh->getVertexBufferStride(i)});
        vertexCount = mesh->getVertexCount();
        indexCount = mesh->getIndexCount();
        topology = mesh->getTopology();
        indexFormat = mesh->getIndexFormat();
    }

    qvGraphics::MeshManager* MeshKind::manager() { return qvGraphics::MeshManager::getInstance(); }

    void MeshKind::prepareCreated(qvGraphics::Mesh* mesh)
    {
        MeshEngineDataTracker* tracker = MeshEngineDataTracker::getInstance();
        // The pointer is the key, so any record under this address goes first and the mesh begins
        // without earlier import options.
        tracker->erase(mesh);
        tracker->insert(mesh, std::make_unique<MeshEngineData>());
    }

    void MeshKind::forgetErased(qvGraphics::Mesh* mesh)
    {
        if (mesh != nullptr)
            MeshEngineDataTracker::getInstance()->erase(mesh);
    }

    namespace MeshMessageInternals
    {
        void takeUpdatedDescription(std::unique_ptr<MeshUiData> reply)
        {
            if (reply == nullptr)
                return;
            MeshUiDataTracker* tracker = MeshUiDataTracker::getInstance();
            MeshUiData* held = tracker->find(reply->name);
            if (held == nullptr)
                return;
            // Copied before the move, which may leave reply->name empty; the notification still
            // needs the name.
            const qvMemory::String name(reply->name);
            *held = std::move(*reply);
            // Comes after the assignment, so listeners that look the mesh up find the new
            // description.
            tracker->notifyUpdated(name);
        }
    }
}
