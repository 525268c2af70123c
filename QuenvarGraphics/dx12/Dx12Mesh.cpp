/*
 * Uploads a mesh's CPU streams into default-heap buffers and keeps the record that draws bind. A
 * load creates the buffers, queues their copies and then queues a post-load, which fills the
 * record with the mesh's own views and marks it LOADED. Before that, and again after an unload,
 * the record is a copy of a published default mesh's record. A ticket shared with the queued
 * requests carries the mesh pointer, and clearing it cuts those requests off from an unloaded or
 * destroyed mesh. Vertex buffers that are no longer wanted go to the resource engine to be freed,
 * because queued copies may still name them.
 */
#include <QuenvarGraphics/dx12/Dx12Mesh.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12BufferCopier.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/dx12/portable/Dx12MeshGpuAddresses.h>

#include <cstring>
#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Borrowed records in the order point, line, triangle. An entry is null until
            // published and goes back to null when the mesh that owns the record is destroyed.
            const Dx12MeshDrawInfo* s_defaults[3] = {nullptr, nullptr, nullptr};

            void logDx12Mesh(const std::string& message)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12Mesh");
            }

            std::string nameOf(const Mesh& mesh)
            {
                const qvMemory::StringView name = mesh.getResourceName();
                return std::string(name.getData(), name.getSize());
            }

            // Only describes the buffer; the device is not involved until _createGpuBuffer. The
            // byte width is element size times count, which postLoad later multiplies again to
            // size its views.
            void prepareBuffer(Dx12Buffer& buffer, const std::string& name, uint32_t elementSize, uint32_t elementCount,
                               BUFFER_BIND_FLAG binding, uint32_t usageState)
            {
                buffer.setResourceName(qvMemory::StringView(name.data(), name.size()));
                buffer.setUsage(USAGE_DEFAULT);
                buffer.setBindFlags(binding);
                buffer.setCpuAccessFlags(CPU_ACCESS_NONE);
                buffer.setMiscFlags(RESOURCE_MISC_NONE);
                buffer.setElementByteSize(elementSize);
                buffer.setElementCount(elementCount);
                buffer.setUsageState(usageState);
            }

            // Through a staging buffer and the copy queue; the bytes are taken now, so the CPU data may go
            // before the copy runs.
            void queueUpload(Dx12Buffer& buffer, const unsigned char* data, uint32_t size)
            {
                // There is nothing to copy when the data holds less than one whole vertex, such as
                // 10 bytes at a stride of 12.
                if (size != 0)
                    Dx12BufferCopier::copyCpuData(buffer, data, size);
            }

            // Until its copies are done a mesh's record is a default mesh's: it has no streams of its own yet.
            bool gpuAddressesOf(const Mesh& mesh, Dx12MeshGpuAddresses& addresses)
            {
                // The lookup passes the engine's base class, so a mesh of another kind is turned
                // down here, as is one whose copies are pending. On false the addresses are left
                // untouched.
                const auto* dx12 = dynamic_cast<const Dx12Mesh*>(&mesh);
                if (dx12 == nullptr || dx12->getLoadState() != LOADED)
                    return false;
                const Dx12MeshDrawInfo& info = dx12->getDrawInfo();
                // Addresses are appended, so whatever the caller's vector already holds stays in
                // front of them.
                for (const D3D12_VERTEX_BUFFER_VIEW& view : info.vertexBufferViews)
                    addresses.vertexBuffers.push_back(view.BufferLocation);
                addresses.hasIndexBuffer = info.indexBufferView != nullptr;
                addresses.indexBuffer = addresses.hasIndexBuffer ? info.indexBufferView->BufferLocation : 0;
                return true;
            }

            // The raytracing code reads meshes' streams through the lookup alone.
            [[maybe_unused]] const bool s_addressLookupRegistered = (dx12MeshAddressLookup() = &gpuAddressesOf, true);
        }

        // The record is filled at once so that a mesh that was never loaded can already draw as a
        // default. If no default is published yet, the record stays empty until an unload or load
        // tries the copy again.
        Dx12Mesh::Dx12Mesh()
        : _drawInfo(std::make_unique<Dx12MeshDrawInfo>())
        , _indexBuffer(std::make_unique<Dx12Buffer>())
        {
            _indexBuffer->setUsageState(D3D12_RESOURCE_STATE_INDEX_BUFFER);
            _copyDefaultDrawInfo();
        }

        Dx12Mesh::~Dx12Mesh()
        {
            // A default mesh going with its manager is no longer copied from by the meshes that go after it.
            for (const Dx12MeshDrawInfo*& published : s_defaults)
                if (published == _drawInfo.get())
                    published = nullptr;
            // The loop above has to come first: unload copies the published default, and a default
            // mesh must not find its own dying record there. Inside a destructor this call runs
            // Dx12Mesh's version even for a derived class.
            unload();
            // A copy still queued may name the index buffer: it goes once no queue can use it.
            if (Dx12ResourceEngine* engine = Dx12ResourceEngine::getInstanceIfExisting())
                engine->queueOnCopy(new Dx12FreeResourceRequest(_indexBuffer.release()));
        }

        // Only the pointers are stored. Meshes that already copied an earlier default keep that
        // copy until they are next unloaded or loaded.
        void Dx12Mesh::setDefaultDrawInfos(const Dx12MeshDrawInfo* point, const Dx12MeshDrawInfo* line,
                                           const Dx12MeshDrawInfo* triangle)
        {
            s_defaults[0] = point;
            s_defaults[1] = line;
            s_defaults[2] = triangle;
        }

        // Strips and adjacency variants of lines share the line default. Any topology not listed,
        // triangle strips for example, gets the triangle default. The result may be null.
        const Dx12MeshDrawInfo* Dx12Mesh::defaultDrawInfoFor(PRIMITIVE_TOPOLOGY topology)
        {
            switch (topology)
            {
            case PRIMITIVE_TOPOLOGY_POINTLIST:
                return s_defaults[0];
            case PRIMITIVE_TOPOLOGY_LINELIST:
            case PRIMITIVE_TOPOLOGY_LINESTRIP:
            case PRIMITIVE_TOPOLOGY_LINELIST_ADJ:
            case PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ:
                return s_defaults[1];
            default:
                return s_defaults[2];
            }
        }

        // The copy is by value except for the index view, which is shared, and the resource
        // pointers, which still belong to the default mesh. With no default published the record
        // is left as it is.
        void Dx12Mesh::_copyDefaultDrawInfo()
        {
            if (const Dx12MeshDrawInfo* defaults = defaultDrawInfoFor(getTopology()))
                *_drawInfo = *defaults;
        }

        // Every buffer the mesh creates passes through this virtual call, so a derived class can
        // replace the device step while load keeps its order and error handling.
        bool Dx12Mesh::_createGpuBuffer(Dx12Buffer& buffer) { return buffer.load(); }

        void Dx12Mesh::unload()
        {
            // Queued requests hold the same ticket object, so the pointer must be cleared before
            // this reference is dropped. A reset alone would leave them pointing at a mesh that
            // may be gone.
            if (_ticket)
                _ticket->mesh = nullptr;
            _ticket.reset();
            Dx12ResourceEngine* engine = Dx12ResourceEngine::getInstanceIfExisting();
            for (std::unique_ptr<Dx12Buffer>& buffer : _vertexBuffers)
            {
                // Without an engine nothing was uploaded through it, and nothing waits on the buffer.
                if (engine != nullptr)
                    engine->queueOnCopy(new Dx12FreeResourceRequest(buffer.release()));
            }
            // With an engine the entries are already null at this point; without one, this is what
            // destroys the buffers.
            _vertexBuffers.clear();
            // Unlike the vertex buffers, the index buffer object is kept, since the next load
            // describes and fills the same one.
            _indexBuffer->unload();
            // The record is emptied before the default is copied in. Without a published default
            // nothing would overwrite it, and it would go on naming buffers that were just given
            // up.
            _drawInfo->vertexBufferViews.clear();
            _drawInfo->vertexResources.clear();
            _drawInfo->indexResource = nullptr;
            _drawInfo->indexBufferView.reset();
            _copyDefaultDrawInfo();
            _loadState = UNLOADED;
        }

        bool Dx12Mesh::load()
        {
            // Voids the ticket of an earlier load that may still be queued and empties
            // _vertexBuffers, to which the creation below only appends.
            unload();
            if (!Mesh::load())
                return false;
            if (getAutoComputeBounds())
                computeBounds(_inputLayout.getPositionAttributeName());
            // Each load gets a ticket of its own. A post-load left over from an earlier load holds
            // the old, cleared one and so cannot mark this load as finished.
            _ticket = std::make_shared<Dx12MeshLoadTicket>();
            _ticket->mesh = this;
            if (!_createGpuBuffers())
            {
                // What was queued for the buffers made so far still runs; the post-load was not queued.
                _ticket->mesh = nullptr;
                _ticket.reset();
                _loadState = UNLOADED;
                return false;
            }
            _loadState = LOADING;
            return true;
        }

        // The post-load is queued behind all the uploads, because postLoad publishes views of
        // buffers whose contents must have arrived. If any buffer fails, it is not queued at all.
        bool Dx12Mesh::_createGpuBuffers()
        {
            if (!_createVertexBuffers() || !_createIndexBuffer())
                return false;
            Dx12ResourceEngine::getInstanceRef().queueOnCopy(new Dx12ResourcePostLoadRequest(this, _ticket));
            return true;
        }

        bool Dx12Mesh::_createVertexBuffer(unsigned int i, const std::string& name)
        {
            const qvMemory::BufferView<unsigned char> data = getVertexBuffer(i);
            const uint32_t stride = getVertexBufferStride(i);
            // A zero stride would divide by zero below, so it is turned down before any buffer
            // object is appended.
            if (stride == 0)
            {
                logDx12Mesh("Vertex buffer " + std::to_string(i) + " of mesh '" + name +
                            "' has no stride: it has no manual stride and no attribute reads it. Aborting.");
                return false;
            }
            // Integer division keeps whole vertices only: 100 bytes at a stride of 12 give 8
            // vertices, and 96 bytes are uploaded.
            const auto count = static_cast<uint32_t>(data.getSize() / stride);
            // Appended before the device is asked, so after a refusal the object is still the last
            // entry. _uploadAddedVertexBuffer takes it off again, while a failed load leaves it
            // for the next unload.
            _vertexBuffers.push_back(std::make_unique<Dx12Buffer>());
            Dx12Buffer& buffer = *_vertexBuffers.back();
            prepareBuffer(buffer, name + "_vBuf_" + std::to_string(i), stride, count, BIND_VERTEX_BUFFER,
                          D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER);
            if (!_createGpuBuffer(buffer))
            {
                logDx12Mesh("Failed to create Mesh Vertex Buffer for mesh '" + name + "'. Aborting.");
                return false;
            }
            // A trailing partial vertex never reaches the GPU.
            queueUpload(buffer, data.getData(), stride * count);
            return true;
        }

        // Expects the base's vertex buffer list to have grown by one entry, the last. Without a
        // ticket the mesh has no load to extend, so false is returned. The existing ticket is
        // reused, not replaced, which keeps an earlier post-load valid; running postLoad twice
        // does no harm as it rebuilds the whole record.
        bool Dx12Mesh::_uploadAddedVertexBuffer()
        {
            Dx12ResourceEngine* engine = Dx12ResourceEngine::getInstanceIfExisting();
            if (engine == nullptr || !_ticket)
                return false;
            if (!_createVertexBuffer(getVertexBufferCount() - 1, nameOf(*this)))
            {
                // A buffer object the device refused goes the way every buffer of the mesh goes.
                if (_vertexBuffers.size() > getVertexBufferCount() - 1)
                {
                    // With three buffers in the base, three objects here mean the refused one was
                    // appended and has to go. Two mean that the stride check returned before one
                    // was made.
                    engine->queueOnCopy(new Dx12FreeResourceRequest(_vertexBuffers.back().release()));
                    _vertexBuffers.pop_back();
                }
                return false;
            }
            engine->queueOnCopy(new Dx12ResourcePostLoadRequest(this, _ticket));
            return true;
        }

        // Stops at the first failure. Copies already queued for earlier buffers still run.
        bool Dx12Mesh::_createVertexBuffers()
        {
            const std::string name = nameOf(*this);
            for (unsigned int i = 0; i < getVertexBufferCount(); ++i)
                if (!_createVertexBuffer(i, name))
                    return false;
            if (!_vertexBuffers.empty())
                return true;
            // The base refuses meshes without vertex buffers; this keeps the draw record's views valid anyway.
            _vertexBuffers.push_back(std::make_unique<Dx12Buffer>());
            // A single one-byte element. No upload is queued for it, so its content is undefined
            // and only its address and size matter.
            prepareBuffer(*_vertexBuffers.back(), name + "_vBuf_placeholder", 1, 1, BIND_VERTEX_BUFFER,
                          D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER);
            if (_createGpuBuffer(*_vertexBuffers.back()))
                return true;
            logDx12Mesh("Failed to create placeholder Mesh Vertex Buffer for mesh '" + name + "'. Aborting.");
            return false;
        }

        bool Dx12Mesh::_createIndexBuffer()
        {
            qvMemory::BufferView<unsigned char> data = getIndexBuffer();
            if (_indexCount != 0 && _indexFormat == UINT8)
            {
                // The input assembler reads no 8-bit indices.
                _widenedIndices.resize(static_cast<size_t>(_indexCount) * 2);
                for (uint32_t i = 0; i < _indexCount; ++i)
                {
                    const uint16_t index = data.getData()[i];
                    std::memcpy(_widenedIndices.getData() + static_cast<size_t>(i) * 2, &index, 2);
                }
                data = qvMemory::BufferView<unsigned char>(_widenedIndices.getData(), _widenedIndices.getSize());
            }
            const std::string name = nameOf(*this);
            const auto size = static_cast<uint32_t>(data.getSize());
            // The element size is 1, so the element count is the byte count whatever the index
            // format: 36 indices of 16 bits make 72 elements, and postLoad gets 72 bytes back from
            // the product.
            prepareBuffer(*_indexBuffer, name + "_iBuf", 1, size, BIND_INDEX_BUFFER, D3D12_RESOURCE_STATE_INDEX_BUFFER);
            // A mesh without indices ends here with the buffer described but never created, and
            // postLoad then leaves the index view null.
            if (_indexCount == 0)
                return true;
            if (!_createGpuBuffer(*_indexBuffer))
            {
                logDx12Mesh("Failed to create Mesh Index Buffer for mesh '" + name + "'. Aborting.");
                return false;
            }
            queueUpload(*_indexBuffer, data.getData(), size);
            return true;
        }

        // Builds the record from scratch out of the buffers the mesh holds now, so it serves both
        // a first load and a vertex buffer added later.
        void Dx12Mesh::postLoad()
        {
            Dx12MeshDrawInfo& info = *_drawInfo;
            // The record may still hold a default mesh's streams, and the loop below appends, so
            // without this the mesh's own views would land behind them.
            info.vertexResources.clear();
            info.vertexBufferViews.clear();
            for (const std::unique_ptr<Dx12Buffer>& buffer : _vertexBuffers)
            {
                ID3D12Resource* resource = buffer->getResource();
                info.vertexResources.push_back(resource);
                D3D12_VERTEX_BUFFER_VIEW view = {};
                view.BufferLocation = resource != nullptr ? resource->GetGPUVirtualAddress() : 0;
                view.SizeInBytes = buffer->getElementCount() * buffer->getElementByteSize();
                view.StrideInBytes = buffer->getElementByteSize();
                info.vertexBufferViews.push_back(view);
            }
            // Decided by the index count, because the index buffer object exists for meshes
            // without indices too.
            info.indexResource = _indexCount != 0 ? _indexBuffer->getResource() : nullptr;
            info.indexBufferView.reset();
            if (info.indexResource != nullptr)
            {
                // A new view object is made instead of changing the old one, which may be shared
                // with a default mesh's record and with other meshes that copied it.
                auto view = std::make_shared<D3D12_INDEX_BUFFER_VIEW>();
                view->BufferLocation = info.indexResource->GetGPUVirtualAddress();
                view->SizeInBytes = _indexBuffer->getElementCount() * _indexBuffer->getElementByteSize();
                // 8-bit indices were widened before the upload, so whatever is not UINT32 is read
                // as 16 bits.
                view->Format = _indexFormat == UINT32 ? DXGI_FORMAT_R32_UINT : DXGI_FORMAT_R16_UINT;
                info.indexBufferView = std::move(view);
            }
            info.vertexCount = getVertexCount();
            info.indexCount = getIndexCount();
            info.layoutHash = _inputLayout.getHash();
            // Set last, since gpuAddressesOf reads the record as soon as it sees LOADED.
            _loadState = LOADED;
        }

        void Dx12Mesh::freeShadowBuffers()
        {
            if (_loadState == LOADING)
            {
                // The request goes behind the uploads and the post-load already queued. It carries
                // the ticket, so an unload in the meantime detaches it from this mesh.
                Dx12ResourceEngine::getInstanceRef().queueOnCopy(new Dx12FreeMeshCpuBuffersRequest(this, _ticket));
                return;
            }
            Mesh::freeShadowBuffers();
        }
    }
}
