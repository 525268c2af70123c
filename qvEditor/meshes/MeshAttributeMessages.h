#pragma once

#include <qvEditor/core/Message.h>
#include <qvEditor/meshes/MeshKind.h>

#include <QuenvarGraphics/meshes/AttributeGeneration.h>
#include <QuenvarGraphics/resources/AddedVertexBufferUpload.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/String.h>

#include <memory>

namespace qvEditor
{
    // What the graphics thread hands the worker for one generation, and the worker hands back. Each field
    // is written by one thread at a time, the message queues ordering the hand-overs. The source data are
    // copies, so the worker never reads memory the graphics thread may free or change meanwhile.
    struct MeshAttributeWorkerData
    {
        // Its views point into the copies below.
        qvGraphics::AttributeGenerationInfo settings;
        qvGraphics::AttributeGenerationOutput output;
        uint32_t vertexCount = 0;
        qvMemory::String normalsOutputName;
        qvMemory::String binormalsOutputName;
        qvMemory::String tangentsOutputName;

        qvMemory::Buffer positionCopy;
        // Empty when the texture coordinates lie in the positions' buffer, read from positionCopy then.
        qvMemory::Buffer texCoordCopy;
        qvMemory::Buffer indexCopy;
        // What phase 1 checks the mesh still has: the buffers read, their sizes and strides.
        uint32_t positionSlot = 0;
        uint32_t texCoordSlot = 0;
        bool readsTexCoords = false;
        size_t positionBytes = 0;
        size_t texCoordBytes = 0;
        uint32_t positionStride = 0;
        uint32_t texCoordStride = 0;
        // The graphics thread's alone, which begins it once the work is queued and hands it to the mesh in phase
        // 1: the new buffer's store, made while the worker generates. Null where the back-end makes none.
        std::unique_ptr<qvGraphics::AddedVertexBufferUpload> upload;
    };

    // Generates normals, binormals and tangents into one new interleaved vertex buffer of a mesh, in three
    // phases: 0 on the graphics thread reads the mesh and queues the work, the worker computes and posts
    // phase 1, which appends the buffer on the graphics thread and posts phase 2, the UI's refresh.
    class GenerateAttributeMeshMessage : public Message
    {
    public:
        // Phase 0: a kind is requested when its name is not empty.
        GenerateAttributeMeshMessage(const qvGraphics::AttributeGenerationInfo& settings,
                                     const qvMemory::StringView& meshName, const qvMemory::StringView& normalsName,
                                     const qvMemory::StringView& binormalsName, const qvMemory::StringView& tangentsName);
        // Phase 1.
        GenerateAttributeMeshMessage(const qvMemory::StringView& meshName, std::shared_ptr<MeshAttributeWorkerData> work);
        // Phase 2.
        explicit GenerateAttributeMeshMessage(std::unique_ptr<MeshUiData> data);

        void executeForEngine() override;
        void executeForUi() override;

        int getPhase() const { return m_phase; }
        const MeshUiData* getData() const { return m_data.get(); }

        // The worker's part, run by the queued task.
        static void computeOnWorker(const qvMemory::String& meshName, std::shared_ptr<MeshAttributeWorkerData> work);

    private:
        void runPhase0();
        void runPhase1();

        int m_phase = 0;
        qvGraphics::AttributeGenerationInfo m_settings;
        qvMemory::String m_meshName;
        qvMemory::String m_normalsName;
        qvMemory::String m_binormalsName;
        qvMemory::String m_tangentsName;
        std::shared_ptr<MeshAttributeWorkerData> m_work;
        std::unique_ptr<MeshUiData> m_data;
    };
}
