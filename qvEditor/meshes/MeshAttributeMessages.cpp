/*
 * Generates normals, binormals and tangents for a mesh without holding up the graphics thread for
 * the computation. Phase 0 copies the source buffers into a shared work record and queues a task.
 * The worker computes one interleaved block from those copies, and phase 1 appends it to the mesh
 * with a matching layout. Phase 2 carries a fresh description to the UI. The output names in the
 * work record steer all the steps after the request: an empty name means the kind is skipped, and
 * the worker empties a name to drop its kind. The mesh is looked up by name in both graphics
 * phases, as it may be gone or changed in between.
 */
#include <qvEditor/meshes/MeshAttributeMessages.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/core/WorkerPool.h>
#include <qvEditor/meshes/MeshEngineDataTracker.h>

#include <QuenvarGraphics/meshes/MeshUtils.h>
#include <QuenvarGraphics/resources/TextureUtils.h>

namespace qvEditor
{
    namespace
    {
        // Three 4-byte floats, the size of R32G32B32_FLOAT. Phase 0 sizes the early store with it
        // and phase 1 places the attributes with it, while the worker asks TextureUtils for the
        // format's size, so a change of format has to reach all three.
        constexpr uint32_t MESH_GENERATED_ATTRIBUTE_BYTES = 12;

        // The generated kinds in buffer order, with their place in the worker record and the engine record.
        struct MeshGeneratedKindRow
        {
            // Completes the worker's log line when the kind is left out.
            const char* word;
            bool usesTexCoords;
            qvMemory::String MeshAttributeWorkerData::*name;
            qvMemory::String MeshEngineData::*recordName;
            std::unique_ptr<qvGraphics::AttributeGenerationInfo> MeshEngineData::*recordSettings;
            void (*compute)(const qvGraphics::AttributeGenerationInfo&, qvGraphics::AttributeGenerationOutput&);
        };

        // The worker and phase 1 both walk these rows and skip empty names, which is how the
        // layout's offsets match the bytes written. With normals not requested, binormals lie at 0
        // and tangents at 12 of a 24-byte stride. A loop in another order would label one kind's
        // data as another's.
        const MeshGeneratedKindRow MESH_GENERATED_KIND_ROWS[] = {
            {"normals", false, &MeshAttributeWorkerData::normalsOutputName, &MeshEngineData::normalsOutputName,
             &MeshEngineData::normalsGeneration, &qvGraphics::MeshUtils::computeNormals},
            {"binormals", true, &MeshAttributeWorkerData::binormalsOutputName, &MeshEngineData::binormalsOutputName,
             &MeshEngineData::binormalsGeneration, &qvGraphics::MeshUtils::computeBinormals},
            {"tangents", true, &MeshAttributeWorkerData::tangentsOutputName, &MeshEngineData::tangentsOutputName,
             &MeshEngineData::tangentsGeneration, &qvGraphics::MeshUtils::computeTangents},
        };

        qvMemory::BufferView<unsigned char> meshGenerationView(const qvMemory::Buffer& bytes)
        {
            // The view owns nothing, so the buffer must outlive it and must not be reassigned
            // while the view is in use.
            return qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize());
        }

        qvMemory::Buffer meshGenerationCopy(const qvMemory::BufferView<unsigned char>& view)
        {
            // An empty view gives an empty buffer, so a mesh without indices, for example, passes
            // through without a copy from a possibly null pointer.
            return view.getSize() != 0 ? qvMemory::Buffer(view.getData(), view.getSize()) : qvMemory::Buffer();
        }

        // -1 resolved from the layout, so that interleaved data is read at the attribute's own place.
        void resolveMeshGenerationOffset(qvGraphics::MeshInputLayoutAttribute& attribute,
                                         const qvGraphics::MeshInputLayout& layout)
        {
            // An offset the request states itself is kept, and so is one of an attribute without a
            // name, which cannot be looked up in the layout.
            if (attribute._offset == qvGraphics::MeshInputLayoutAttribute::AUTOMATIC_OFFSET && !attribute._name.empty())
                attribute._offset = layout.getComputedAttributeOffset(attribute._name);
        }

        // The vertex offset and stride the generator derives when the request leaves them open.
        uint32_t meshGenerationOffset(const qvGraphics::MeshInputLayoutAttribute& attribute)
        {
            // An offset still automatic here was not resolved in phase 0, and counts as the start
            // of the vertex.
            return attribute._offset == qvGraphics::MeshInputLayoutAttribute::AUTOMATIC_OFFSET ? 0 : attribute._offset;
        }

        uint32_t meshGenerationStride(uint32_t stride, const qvGraphics::MeshInputLayoutAttribute& attribute)
        {
            // A stride of 0 means tightly packed: an R32G32B32_FLOAT attribute then advances by 12
            // bytes per vertex.
            return stride != 0 ? stride : qvGraphics::TextureUtils::getFormatByteSize(attribute._format);
        }
    }

    // Only stores the request. The mesh is first touched in phase 0, on the graphics thread.
    GenerateAttributeMeshMessage::GenerateAttributeMeshMessage(const qvGraphics::AttributeGenerationInfo& settings,
                                                               const qvMemory::StringView& meshName,
                                                               const qvMemory::StringView& normalsName,
                                                               const qvMemory::StringView& binormalsName,
                                                               const qvMemory::StringView& tangentsName)
    : m_phase(0)
    , m_settings(settings)
    , m_meshName(meshName)
    , m_normalsName(normalsName)
    , m_binormalsName(binormalsName)
    , m_tangentsName(tangentsName)
    {
    }

    // m_settings stays at its default here, as the settings in use travel inside the work record.
    GenerateAttributeMeshMessage::GenerateAttributeMeshMessage(const qvMemory::StringView& meshName,
                                                               std::shared_ptr<MeshAttributeWorkerData> work)
    : m_phase(1)
    , m_meshName(meshName)
    , m_work(std::move(work))
    {
    }

    GenerateAttributeMeshMessage::GenerateAttributeMeshMessage(std::unique_ptr<MeshUiData> data)
    : m_phase(2)
    , m_data(std::move(data))
    {
    }

    void GenerateAttributeMeshMessage::executeForEngine()
    {
        // Phase 2 has nothing to do on this side, just as phases 0 and 1 do nothing in
        // executeForUi.
        if (m_phase == 0)
            runPhase0();
        else if (m_phase == 1)
            runPhase1();
    }

    void GenerateAttributeMeshMessage::executeForUi()
    {
        if (m_phase == 2)
            MeshMessageInternals::takeUpdatedDescription(std::move(m_data));
    }

    void GenerateAttributeMeshMessage::runPhase0()
    {
        // A mesh removed since the request ends the generation quietly: no task is queued and the
        // UI gets no answer.
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->get(m_meshName);
        if (mesh == nullptr)
            return;
        auto work = std::make_shared<MeshAttributeWorkerData>();
        work->settings = m_settings;
        work->normalsOutputName = m_normalsName;
        work->binormalsOutputName = m_binormalsName;
        work->tangentsOutputName = m_tangentsName;
        work->vertexCount = mesh->getVertexCount();

        qvGraphics::AttributeGenerationInfo& settings = work->settings;
        const qvGraphics::MeshInputLayout& layout = mesh->getInputLayout();
        // Resolved now because the worker has no access to the mesh or its layout.
        resolveMeshGenerationOffset(settings._positionAttribute, layout);
        work->positionSlot = settings._positionAttribute._bufferIndex;
        work->positionCopy = meshGenerationCopy(mesh->getVertexBuffer(work->positionSlot));
        // Size and stride are noted so that phase 1 can tell whether the mesh still has the buffer
        // that was read.
        work->positionBytes = work->positionCopy.getSize();
        work->positionStride = mesh->getVertexBufferStride(work->positionSlot);
        // The view points into the shared record, not into a local or the mesh, so it stays valid
        // for as long as the worker holds the record.
        settings._positionData = meshGenerationView(work->positionCopy);
        settings._positionStride = work->positionStride;
        work->indexCopy = meshGenerationCopy(mesh->getIndexBuffer());
        settings._indexData = meshGenerationView(work->indexCopy);
        settings._indexFormat = mesh->getIndexFormat();
        // Normals need positions and indices alone. Without the other two kinds, texture
        // coordinates are neither copied here nor checked in phase 1.
        work->readsTexCoords = !m_binormalsName.empty() || !m_tangentsName.empty();
        if (work->readsTexCoords)
        {
            resolveMeshGenerationOffset(settings._texCoordAttribute, layout);
            work->texCoordSlot = settings._texCoordAttribute._bufferIndex;
            // Texture coordinates interleaved with the positions are read from the positions' copy: a second
            // copy of the same buffer would double the graphics thread's share for nothing.
            const bool besidePositions = work->texCoordSlot == work->positionSlot;
            if (!besidePositions)
                work->texCoordCopy = meshGenerationCopy(mesh->getVertexBuffer(work->texCoordSlot));
            // Both choices are members of the same type, so the reference binds to the member
            // itself. A temporary copy would leave the view below dangling.
            const qvMemory::Buffer& texCoordSource = besidePositions ? work->positionCopy : work->texCoordCopy;
            work->texCoordBytes = texCoordSource.getSize();
            work->texCoordStride = mesh->getVertexBufferStride(work->texCoordSlot);
            settings._texCoordData = meshGenerationView(texCoordSource);
            settings._texCoordStride = work->texCoordStride;
        }

        // The record keeps the request's settings without the views, which only this generation may read.
        MeshEngineData* record = MeshEngineDataTracker::getInstance()->obtain(mesh);
        qvGraphics::AttributeGenerationInfo kept = settings;
        // The record outlasts the work's copies, so views left in it would point to freed memory.
        kept._positionData = kept._texCoordData = kept._indexData = qvMemory::BufferView<unsigned char>();
        uint32_t kinds = 0;
        for (const MeshGeneratedKindRow& row : MESH_GENERATED_KIND_ROWS)
        {
            if (((*work).*row.name).empty())
                continue;
            ++kinds;
            record->*row.recordSettings = std::make_unique<qvGraphics::AttributeGenerationInfo>(kept);
            record->*row.recordName = (*work).*row.name;
        }

        // The task captures its own name and its own share of the work instead of this, so it does
        // not depend on the message's lifetime. Moving the share inside the task leaves the local
        // pointer usable below.
        WorkerPool::getInstance()->addTask([name = m_meshName, work]() mutable {
            GenerateAttributeMeshMessage::computeOnWorker(name, std::move(work));
        });
        // The device makes the new buffer's store while the worker generates, instead of after it. A kind the
        // worker leaves out changes the size: phase 1 then drops this store and makes one of the right size.
        if (kinds != 0)
        {
            // For 1000 vertices and two kinds the stride is 24 and the store 24000 bytes. Writing
            // upload after queuing is in order because the worker never touches it, and phase 1
            // runs on this same thread, after this method has returned.
            const uint32_t stride = MESH_GENERATED_ATTRIBUTE_BYTES * kinds;
            work->upload = mesh->beginLoadedVertexBuffer(size_t(stride) * work->vertexCount, stride);
        }
    }

    void GenerateAttributeMeshMessage::computeOnWorker(const qvMemory::String& meshName,
                                                       std::shared_ptr<MeshAttributeWorkerData> work)
    {
        // The references into the record hold because this function has its own share of it, up to
        // the move in the last line.
        const qvGraphics::AttributeGenerationInfo& settings = work->settings;
        const uint32_t positionOffset = meshGenerationOffset(settings._positionAttribute);
        const uint32_t positionStride = meshGenerationStride(settings._positionStride, settings._positionAttribute);
        const uint32_t texCoordOffset = meshGenerationOffset(settings._texCoordAttribute);
        const uint32_t texCoordStride = meshGenerationStride(settings._texCoordStride, settings._texCoordAttribute);
        // A kind the generator would refuse is left out instead of appending zeros.
        uint32_t kinds = 0;
        for (const MeshGeneratedKindRow& row : MESH_GENERATED_KIND_ROWS)
        {
            qvMemory::String& name = (*work).*row.name;
            if (name.empty())
                continue;
            // Checked per kind, since normals can pass where binormals and tangents fail for their
            // texture coordinates.
            if (!qvGraphics::MeshUtils::validateInputBuffers(settings, work->vertexCount, positionOffset,
                                                             positionStride, row.usesTexCoords, texCoordOffset,
                                                             texCoordStride))
            {
                postLogLine(qvMemory::String("Could not generate the ") + row.word + " of mesh '" + meshName +
                            "': its source attributes do not cover its vertices.");
                // The emptied name is the signal to the compute loop below and to phase 1, which
                // then reserve no place for this kind.
                name = qvMemory::String();
                continue;
            }
            ++kinds;
        }

        const uint32_t s = qvGraphics::TextureUtils::getFormatByteSize(qvGraphics::R32G32B32_FLOAT);
        qvGraphics::AttributeGenerationOutput& output = work->output;
        // A sized block comes zero-filled from its allocation, so it is not cleared again.
        output._buffer = qvMemory::Buffer(size_t(s) * work->vertexCount * kinds);
        output._bufferView = meshGenerationView(output._buffer);
        output._useBufferView = true;
        output._format = qvGraphics::R32G32B32_FLOAT;
        // Three kinds give a stride of 36, with the kinds at 0, 12 and 24 within each vertex.
        output._stride = s * kinds;
        output._offset = 0;
        for (const MeshGeneratedKindRow& row : MESH_GENERATED_KIND_ROWS)
        {
            if (((*work).*row.name).empty())
                continue;
            row.compute(settings, output);
            // Advances for computed kinds alone, so a skipped kind leaves no gap.
            output._offset += s;
        }
        output._offset = 0;
        // Hands the record back to the graphics thread. Neither it nor the references into it may
        // be used here afterwards.
        MessageOrchestrator::getInstance()->postToEngine(new GenerateAttributeMeshMessage(meshName, std::move(work)));
    }

    void GenerateAttributeMeshMessage::runPhase1()
    {
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->get(m_meshName);
        if (mesh == nullptr || m_work == nullptr)
            return;
        MeshAttributeWorkerData& work = *m_work;
        // A source import or a reload in between changed the data read: the result no longer fits the mesh.
        const bool positionsKept = work.positionSlot < mesh->getVertexBufferCount() &&
                                   mesh->getVertexBuffer(work.positionSlot).getSize() == work.positionBytes &&
                                   mesh->getVertexBufferStride(work.positionSlot) == work.positionStride;
        // The slot is compared with the buffer count first, so a buffer that no longer exists is
        // not asked for.
        const bool texCoordsKept =
            !work.readsTexCoords || (work.texCoordSlot < mesh->getVertexBufferCount() &&
                                     mesh->getVertexBuffer(work.texCoordSlot).getSize() == work.texCoordBytes &&
                                     mesh->getVertexBufferStride(work.texCoordSlot) == work.texCoordStride);
        if (mesh->getVertexCount() != work.vertexCount || !positionsKept || !texCoordsKept)
        {
            postLogLine(qvMemory::String("The attributes generated for mesh '") + m_meshName +
                        "' are dropped: its vertex data changed meanwhile.");
            // Neither the mesh nor its layout has been changed at this point, so no refresh is
            // posted.
            return;
        }

        // The index the appended buffer will get, so it must be read before the buffer is added.
        const unsigned int k = mesh->getVertexBufferCount();
        const uint32_t stride = work.output._stride;
        // A copy is edited and handed over together with the buffer, so the mesh's own layout does
        // not name a buffer it does not have yet.
        qvGraphics::MeshInputLayout layout = mesh->getInputLayout();
        uint32_t offset = 0;
        for (const MeshGeneratedKindRow& row : MESH_GENERATED_KIND_ROWS)
        {
            const qvMemory::String& name = work.*row.name;
            if (name.empty())
                continue;
            // A layout cannot use two attributes of one name: the new one replaces the earlier.
            while (const qvGraphics::MeshInputLayoutAttribute* held = layout.getAttribute(name))
            {
                // Ends the loop if the lookup returns an attribute whose name is not exactly this
                // one, since removing by this name might then never clear it.
                if (held->_name != name)
                    break;
                layout.removeAttribute(name);
            }
            qvGraphics::MeshInputLayoutAttribute attribute;
            attribute._name = name;
            attribute._bufferIndex = k;
            attribute._offset = offset;
            attribute._instanceStepRate = 1;
            attribute._declarationSlots = 1;
            attribute._format = qvGraphics::R32G32B32_FLOAT;
            attribute._granularity = qvGraphics::PER_VERTEX;
            layout.addAttribute(attribute);
            offset += MESH_GENERATED_ATTRIBUTE_BYTES;
        }
        // A mesh on the device uploads the new buffer alone; one that is not loads whole, from its data
        // rather than from its source file, which would drop the new buffer.
        const bool added =
            mesh->addLoadedVertexBuffer(std::move(work.output._buffer), stride, layout, std::move(work.upload));
        if (added && mesh->getLoadState() == qvGraphics::UNLOADED)
        {
            // Held in a string of its own, so that clearing the path on the mesh cannot affect the
            // value put back after the load.
            const qvMemory::String path(mesh->getResourcePath());
            mesh->setResourcePath("");
            mesh->load();
            mesh->setResourcePath(path);
        }
        // The description is built here, on the graphics thread, so the UI receives finished data
        // and need not read the mesh. It is posted even when the buffer was not added, and then
        // shows the mesh as it stands.
        MessageOrchestrator::getInstance()->postToUi(
            new GenerateAttributeMeshMessage(KindMessageSupport::describe<MeshKind>(mesh)));
    }
}
