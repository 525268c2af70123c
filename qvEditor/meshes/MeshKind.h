#pragma once

#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarMemory/String.h>

#include <cstdint>
#include <vector>

namespace qvEditor
{
    // One attribute of a mesh's input layout as the panel shows it.
    struct MeshAttributeUiData
    {
        qvMemory::String name;
        qvGraphics::FORMAT format = qvGraphics::R32G32B32A32_FLOAT;
        uint32_t bufferIndex = 0;
        // -1: right after the previous attribute of its buffer.
        int32_t offset = -1;
        uint32_t arraySize = 1;
        uint32_t instanceStepRate = 1;
        qvGraphics::ATTRIBUTE_GRANULARITY granularity = qvGraphics::PER_VERTEX;

        bool operator==(const MeshAttributeUiData& other) const;
        // Back into the layout's form, for the generation request.
        qvGraphics::MeshInputLayoutAttribute toLayoutAttribute() const;
    };

    struct MeshBufferUiData
    {
        // The low 32 bits of the buffer's byte size.
        uint32_t byteSize = 0;
        uint32_t stride = 0;

        bool operator==(const MeshBufferUiData& other) const
        {
            return byteSize == other.byteSize && stride == other.stride;
        }
    };

    // The UI thread's copy of one renderer mesh.
    struct MeshUiData
    {
        qvMemory::String name;
        qvMemory::String resourcePath;
        std::vector<MeshAttributeUiData> attributes;
        std::vector<MeshBufferUiData> vertexBuffers;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        qvGraphics::PRIMITIVE_TOPOLOGY topology = qvGraphics::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
        qvGraphics::INDEX_FORMAT indexFormat = qvGraphics::UINT32;

        // Graphics thread, on a description no other thread sees yet.
        void fillFromEngine(qvGraphics::Mesh* mesh);
    };

    class LoadMeshDeclMessage;

    struct MeshKind : ResourceKindConstants<RESOURCE_KIND_MESH>
    {
        using Description = MeshUiData;
        using Object = qvGraphics::Mesh;
        using CreateMessage = CreateKindMessage<MeshKind>;
        using EraseMessage = EraseKindMessage<MeshKind>;
        using RenameMessage = RenameKindMessage<MeshKind>;
        using LoadMessage = LoadMeshDeclMessage;

        // Graphics thread.
        static qvGraphics::MeshManager* manager();
        // A new mesh starts with an empty engine record: one left at a freed address is replaced.
        static void prepareCreated(qvGraphics::Mesh* mesh);
        static void forgetErased(qvGraphics::Mesh* mesh);
    };

    using MeshUiDataTracker = UiDataTracker<MeshKind>;
    using MeshUiListener = UiListener<MeshKind>;
    using CreateMeshMessage = MeshKind::CreateMessage;
    using EraseMeshMessage = MeshKind::EraseMessage;
    using RenameMeshMessage = MeshKind::RenameMessage;

    namespace MeshMessageInternals
    {
        // UI thread: a reply's description into the held one of its name, whose listeners then hear of it.
        // Nothing when the name is no longer held (the mesh was erased or the project renewed meanwhile).
        void takeUpdatedDescription(std::unique_ptr<MeshUiData> reply);
    }
}
