#pragma once

#include <qvEditor/core/Message.h>
#include <qvEditor/meshes/MeshEngineDataTracker.h>
#include <qvEditor/meshes/MeshKind.h>

#include <QuenvarExport/Node.h>
#include <QuenvarMemory/String.h>

#include <memory>

namespace qvEditor
{
    // Loads a mesh declaration file (".qvme": one entry object or an array of them): the renderer makes the
    // meshes, and the editor's members of each entry become the mesh's engine record. One reply per mesh.
    class LoadMeshDeclMessage : public Message
    {
    public:
        explicit LoadMeshDeclMessage(const qvMemory::StringView& path) : m_path(path) {}
        explicit LoadMeshDeclMessage(std::unique_ptr<MeshUiData> data) : m_data(std::move(data)) {}

        void executeForEngine() override;
        // A held name takes the description in place and its listeners follow, so no panel keeps pointers
        // into the replaced lists.
        void executeForUi() override;

        const MeshUiData* getData() const { return m_data.get(); }

    private:
        std::unique_ptr<MeshUiData> m_data;
        qvMemory::String m_path;
    };

    // Writes one mesh's declaration: the renderer's members and the editor's. Engine side only; the
    // outcome is a log line.
    class SaveMeshDeclMessage : public Message
    {
    public:
        SaveMeshDeclMessage(const qvMemory::StringView& name, const qvMemory::StringView& path)
            : m_name(name), m_path(path)
        {
        }

        void executeForEngine() override;

    private:
        qvMemory::String m_name;
        qvMemory::String m_path;
    };

    namespace MeshMessageInternals
    {
        // The editor's members of a mesh declaration entry, from the mesh's engine record; nothing for
        // none. The declaration save and the project save write through this one function.
        void writeMeshEditorMembers(qvExport::Node* entry, const MeshEngineData* record);
        // The record an entry's editor members describe, for the mesh the entry produced.
        std::unique_ptr<MeshEngineData> readMeshEditorMembers(qvExport::Node* entry, qvGraphics::Mesh* mesh);
        // One of "computeNormals", "computeBinormals", "computeTangents"; the texture-coordinate attribute
        // only with withTexCoords.
        void readAttributeGenerationBlock(qvGraphics::AttributeGenerationInfo& settings, qvGraphics::Mesh* mesh,
                                          qvExport::Node* block, bool withTexCoords);
    }
}
