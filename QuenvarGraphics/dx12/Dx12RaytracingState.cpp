/*
 * Keeps the traced mesh levels of one render queue and turns them into a top-level acceleration
 * structure (TLAS). Changes to the list only request a build: recordTlasBuild() later sorts the
 * entries, builds the bottom-level structures (BLAS) still missing and records the TLAS into a new
 * buffer, and completeTlasBuild() swaps that buffer in and starts the next request. Only the front
 * request is queued, so builds run one after another. With no entries, one default triangle is
 * built instead. On a device without raytracing the TLAS buffer is not created, and the methods
 * that need it return at once.
 */
#include <QuenvarGraphics/dx12/Dx12RaytracingState.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12MemoryManager.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingDevice.h>
#include <QuenvarGraphics/dx12/Dx12RenderQueue.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/dx12/Dx12TlasBuildRequest.h>
#include <QuenvarGraphics/dx12/portable/Dx12GeometryDesc.h>
#include <QuenvarGraphics/dx12/portable/Dx12InstanceDescs.h>
#include <QuenvarGraphics/dx12/portable/Dx12RaytracingOrder.h>
#include <QuenvarGraphics/dx12/portable/Dx12RtPipelineDescription.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>

#include <algorithm>
#include <string>
#include <utility>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            const char* const kSource = "Dx12RaytracingState";

            void logDx12RaytracingState(const char* message) { LogManager::getInstanceRef().log(message, kSource); }

            Dx12RaytracingState*& defaultState()
            {
                static Dx12RaytracingState* state = nullptr;
                return state;
            }

            Mesh*& defaultTriangle()
            {
                static Mesh* mesh = nullptr;
                return mesh;
            }

            Dx12RaytracingSortKey keyOf(const EntityRenderLodSlot* lod)
            {
                // Levels without a raytracing shader share the empty key and so form one group in
                // the sorted order.
                const Shader* shader = lod != nullptr ? lod->getRaytracingShader() : nullptr;
                return shader != nullptr ? Dx12RaytracingSortKey{true, shader->getId()} : Dx12RaytracingSortKey{};
            }

            // A level whose raytracing shader has no hit group would have no record: it gets no instance either,
            // so that instance i still meets record i.
            bool tracedWithoutRecord(const EntityRenderLodSlot* lod)
            {
                const Shader* shader = lod->getRaytracingShader();
                return shader != nullptr && !hasHitGroup(shader);
            }

            bool meshIsReady(const Mesh* mesh)
            {
                return mesh != nullptr && mesh->getLoadState() != UNLOADED && mesh->getLoadState() != LOADING;
            }

            D3D12_GPU_VIRTUAL_ADDRESS addressOf(const Dx12Buffer* buffer)
            {
                // 0 stands for no buffer or no resource yet, which lets a failed instance buffer
                // go into the build inputs together with a count of 0.
                return buffer != nullptr && buffer->getResource() != nullptr ? buffer->getResource()->GetGPUVirtualAddress() : 0;
            }

            // Scratch memory of one build, released once the GPU is done with it.
            Dx12Buffer* createScratch(uint64_t size)
            {
                Dx12ManagedBufferRequest request;
                request.size = static_cast<uint32_t>(size);
                request.initialState = D3D12_RESOURCE_STATE_UNORDERED_ACCESS;
                request.memoryType = MEMORY_DEFAULT;
                request.flags = Dx12ManagedBufferRequest::COMPUTE_USE;
                return Dx12MemoryManager::getInstanceRef().createBuffer(request);
            }

            Dx12Buffer* newAccelerationStructure(const char* name, uint64_t size, bool shaderResource)
            {
                // The whole structure is one element, so a size of 65536 becomes 1 element of
                // 65536 bytes. The buffer is only described here; the caller has to load() it
                // before its address can be used.
                auto* buffer = new Dx12Buffer();
                buffer->setResourceName(name);
                buffer->setElementByteSize(static_cast<unsigned int>(size));
                buffer->setElementCount(1);
                // D3D12 fixes both the acceleration structure state and the permission for
                // unordered access when the resource is created, so they are set before the load.
                buffer->setUsageState(dx12RaytracingDevice().accelerationStructureState());
                buffer->prepareForComputeResourceUsage(true);
                // Only the TLAS is bound to shaders; a BLAS is reached through the instances of
                // the TLAS.
                if (shaderResource)
                {
                    buffer->prepareForShaderResourceUsage(true);
                    buffer->markAccelerationStructure();
                }
                return buffer;
            }

            // Freed once the direct queue has passed the build that reads it.
            void releaseAfterBuild(Dx12Buffer* buffer)
            {
                if (buffer != nullptr)
                    Dx12ResourceEngine::getInstanceRef().queueOnDirect(new Dx12FreeResourceRequest(buffer));
            }

            Dx12Buffer* createInstanceBuffer(const std::vector<D3D12_RAYTRACING_INSTANCE_DESC>& descs)
            {
                Dx12ManagedBufferRequest request;
                // A buffer cannot have size 0, so an empty list still takes room for one 64-byte
                // desc; three descs take 192 bytes.
                request.size = static_cast<uint32_t>(std::max<size_t>(1, descs.size()) * sizeof(D3D12_RAYTRACING_INSTANCE_DESC));
                request.initialState = D3D12_RESOURCE_STATE_GENERIC_READ;
                request.memoryType = MEMORY_UPLOAD;
                request.flags = 0;
                Dx12Buffer* buffer = Dx12MemoryManager::getInstanceRef().createBuffer(request);
                if (buffer == nullptr)
                    return nullptr;
                // The data has to be in place before load(). The copy on the CPU side is dropped
                // afterwards whether or not the load worked, as the descs stay with the caller.
                buffer->setCpuDataCopy(qvMemory::BufferView<unsigned char>(
                    reinterpret_cast<unsigned char*>(const_cast<D3D12_RAYTRACING_INSTANCE_DESC*>(descs.data())),
                    descs.size() * sizeof(D3D12_RAYTRACING_INSTANCE_DESC)));
                buffer->unload();
                const bool loaded = buffer->load();
                buffer->freeCpuData();
                if (!loaded)
                {
                    delete buffer;
                    return nullptr;
                }
                return buffer;
            }
        }

        Dx12RaytracingState::Dx12RaytracingState(Dx12RenderQueue* queue)
        {
            // Returning before the buffer exists leaves the state inert: requestTlasBuild(),
            // addEntity(), eraseEntity() and clear() test _tlasBuffer first.
            if (!dx12RaytracingDevice().isSupported())
                return;
            _tlasBuffer = new Dx12Buffer();
            if (queue != nullptr)
                _tlasBuffer->setResourceName(queue->getName());
            else
                _tlasBuffer->setResourceName("DEFAULT_AS");
            _tlasBuffer->setUsageState(dx12RaytracingDevice().accelerationStructureState());
            _tlasBuffer->markAccelerationStructure();
            _tlasBuffer->setElementByteSize(4);
            // While the default state itself is being constructed getDefault() is still null, so
            // it takes the second branch and requests a TLAS of its own. A state made later starts
            // out with the default's and needs no build until entries come.
            if (getDefault() != nullptr)
                _shareDefaultTlas();
            else
                requestTlasBuild();
        }

        Dx12RaytracingState::~Dx12RaytracingState() { release(); }

        void Dx12RaytracingState::release()
        {
            for (Dx12TlasBuildRequest* request : _requests)
            {
                // A request can outlive this state, so its pointer back is cleared, and a TLAS
                // that was recorded but not yet swapped in is freed here.
                request->state = nullptr;
                delete request->result;
                request->result = nullptr;
            }
            _requests.clear();
            _destroyBlas();
            _entries.clear();
            delete _tlasBuffer;
            _tlasBuffer = nullptr;
        }

        void Dx12RaytracingState::_destroyBlas()
        {
            for (LodEntry& entry : _entries)
            {
                delete entry.blas;
                entry.blas = nullptr;
            }
        }

        void Dx12RaytracingState::_shareDefaultTlas()
        {
            // The default state must not adopt from itself, which clear() on it would otherwise
            // do.
            Dx12RaytracingState* shared = getDefault();
            if (shared != nullptr && shared != this && shared->_tlasBuffer != nullptr)
                _tlasBuffer->_adoptResource(*shared->_tlasBuffer);
        }

        // recordTlasBuild() reads the entries only when it runs, so one request still waiting
        // covers all changes made before then. Say request A is recorded and no longer pending: a
        // first change adds B behind it, unqueued since the list now holds 2, and a second change
        // finds B pending and adds nothing. completeTlasBuild() then removes A and queues B.
        void Dx12RaytracingState::requestTlasBuild()
        {
            if (_tlasBuffer == nullptr)
                return;
            if (!_requests.empty() && _requests.back()->pending)
                return;
            auto* request = new Dx12TlasBuildRequest(this);
            _requests.push_back(request);
            if (_requests.size() == 1)
                Dx12ResourceEngine::getInstanceRef().queueOnCopy(request);
        }

        // A null BLAS marks the entry as one for the next recordTlasBuild() to build. No build is
        // requested here, so a caller that appends directly has to call requestTlasBuild() itself.
        // The level must not be null, as the BLAS and instance steps read through it.
        void Dx12RaytracingState::appendEntry(Entity* entity, EntityRenderLodSlot* lod)
        {
            _entries.push_back(LodEntry{entity, lod, nullptr});
        }

        bool Dx12RaytracingState::holdsLod(const EntityRenderLodSlot* lod) const
        {
            return std::any_of(_entries.begin(), _entries.end(), [&](const LodEntry& entry) { return entry.lod == lod; });
        }

        // The entries stay, so the next recorded build makes new BLASes from the meshes as they
        // are then. That build has to be requested separately.
        void Dx12RaytracingState::dropBlasOf(const Entity* entity)
        {
            for (LodEntry& entry : _entries)
                if (entry.entity == entity)
                {
                    delete entry.blas;
                    entry.blas = nullptr;
                }
        }

        void Dx12RaytracingState::addEntity(Entity* entity)
        {
            if (_tlasBuffer == nullptr || entity == nullptr)
                return;
            // Only the first level of detail of each slot is traced, and a slot without levels
            // adds nothing. Adding an entity twice gives it two sets of entries; eraseEntity()
            // removes both.
            for (EntityRenderInfoSlot* slot : entity->getRenderInfo().getSlots())
                if (!slot->getLods().empty())
                    appendEntry(entity, slot->getLods().front());
            requestTlasBuild();
        }

        void Dx12RaytracingState::eraseEntity(Entity* entity)
        {
            if (_tlasBuffer == nullptr)
                return;
            bool hadBlas = false;
            // The BLAS is freed inside the predicate because after remove_if the tail past kept
            // holds leftover values, not the removed entries.
            auto kept = std::remove_if(_entries.begin(), _entries.end(), [&](LodEntry& entry) {
                if (entry.entity != entity)
                    return false;
                hadBlas = hadBlas || entry.blas != nullptr;
                delete entry.blas;
                entry.blas = nullptr;
                return true;
            });
            _entries.erase(kept, _entries.end());
            // An entity none of whose entries holds a BLAS gives no cause for a rebuild.
            if (hadBlas)
                requestTlasBuild();
        }

        void Dx12RaytracingState::clear()
        {
            if (_tlasBuffer == nullptr)
                return;
            _destroyBlas();
            _entries.clear();
            // With no entries left the state goes back to the default's TLAS, so no build is
            // requested.
            _tlasBuffer->unload();
            _shareDefaultTlas();
        }

        void Dx12RaytracingState::_sortEntries()
        {
            sortByRaytracingShader(_entries, [](const LodEntry& entry) { return keyOf(entry.lod); });
        }

        std::vector<const EntityRenderLodSlot*> Dx12RaytracingState::sortedLods() const
        {
            std::vector<const EntityRenderLodSlot*> lods;
            lods.reserve(_entries.size());
            for (const LodEntry& entry : _entries)
                lods.push_back(entry.lod);
            // Sorts a copy by the same key that recordTlasBuild() uses for the entries, so a
            // caller can learn the shader order without changing the state.
            sortByRaytracingShader(lods, [](const EntityRenderLodSlot* lod) { return keyOf(lod); });
            return lods;
        }

        bool Dx12RaytracingState::_fillGeometryDesc(Mesh& mesh, D3D12_RAYTRACING_GEOMETRY_DESC& geometry)
        {
            Dx12MeshGpuAddresses addresses;
            // Addresses that cannot be looked up are passed over without a message, while a mesh
            // without positions is logged below. In both cases the entry keeps a null BLAS.
            if (!lookUpDx12MeshAddresses(mesh, addresses))
                return false;
            if (fillGeometryDesc(mesh, addresses, geometry))
                return true;
            const qvMemory::StringView name = mesh.getResourceName();
            const std::string message = "Mesh '" + std::string(name.getData(), name.getSize()) +
                                        "' has no position attribute in its vertex buffers: it gets no BLAS.";
            LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), kSource);
            return false;
        }

        Dx12Buffer* Dx12RaytracingState::_buildBlas(Mesh* mesh, const char* name, const char* prebuildMessage,
                                                    const char* loadMessage, ID3D12GraphicsCommandList* list)
        {
            // The inputs below point at this local, which has to live until the build is recorded.
            D3D12_RAYTRACING_GEOMETRY_DESC geometry = {};
            if (mesh == nullptr || !_fillGeometryDesc(*mesh, geometry))
                return nullptr;

            D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs = {};
            inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL;
            inputs.Flags = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE;
            inputs.NumDescs = 1;
            inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
            inputs.pGeometryDescs = &geometry;
            Dx12RaytracingDevice& raytracing = dx12RaytracingDevice();
            D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO info = {};
            raytracing.getPrebuildInfo(inputs, info);
            // A size of 0 means that no structure can be built, as when the raytracing device has
            // no interface to ask.
            if (info.ResultDataMaxSizeInBytes == 0)
            {
                logDx12RaytracingState(prebuildMessage);
                return nullptr;
            }

            Dx12Buffer* scratch = createScratch(info.ScratchDataSizeInBytes);
            Dx12Buffer* blas = newAccelerationStructure(name, info.ResultDataMaxSizeInBytes, false);
            if (scratch == nullptr || !blas->load())
            {
                logDx12RaytracingState(loadMessage);
                // Nothing has been recorded with these two buffers yet, so they can be deleted at
                // once; either may be the one that failed.
                delete scratch;
                delete blas;
                return nullptr;
            }

            D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC build = {};
            build.DestAccelerationStructureData = addressOf(blas);
            build.Inputs = inputs;
            build.SourceAccelerationStructureData = 0;
            build.ScratchAccelerationStructureData = addressOf(scratch);
            raytracing.buildAccelerationStructure(list, build);
            // The TLAS recorded after it on the same list reads a finished BLAS.
            D3D12_RESOURCE_BARRIER barrier = {};
            barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_UAV;
            barrier.UAV.pResource = blas->getResource();
            if (list != nullptr)
                list->ResourceBarrier(1, &barrier);
            Dx12ResourceEngine::getInstanceRef().queueOnCopy(new Dx12FreeResourceRequest(scratch));
            return blas;
        }

        Dx12Buffer* Dx12RaytracingState::_buildDefaultBlas(ID3D12GraphicsCommandList* list)
        {
            // A mesh set through setDefaultTriangleMesh() comes first; otherwise it is looked up
            // by name, provided a mesh manager exists.
            Mesh* mesh = defaultTriangle();
            if (mesh == nullptr)
                if (MeshManager* meshes = MeshManager::getInstanceIfExisting())
                    mesh = meshes->get("DX12_QUENVAR_DEFAULT_TRI_MESH");
            if (mesh == nullptr)
            {
                logDx12RaytracingState(
                    "The default triangle mesh DX12_QUENVAR_DEFAULT_TRI_MESH does not exist: no default BLAS.");
                return nullptr;
            }
            return _buildBlas(mesh, "DEFAULT_BLAS_BUFFER", "Error while requesting default BLAS information. Aborting.",
                              "Error while loading default BLAS buffer. Aborting.", list);
        }

        // Called only for entries without a BLAS; one built earlier is reused by later recordings.
        // A mesh that is still loading gives null without a message, and its entry is tried again
        // the next time a build is recorded.
        Dx12Buffer* Dx12RaytracingState::_buildLodBlas(EntityRenderLodSlot* lod, ID3D12GraphicsCommandList* list)
        {
            Mesh* mesh = lod->getMesh();
            if (!meshIsReady(mesh))
                return nullptr;
            return _buildBlas(mesh, "BLAS_BUFFER", "Error while requesting BLAS information for Entity. Aborting.",
                              "Error while loading BLAS buffer for Lod. Aborting.", list);
        }

        // Relies on the entries being sorted and their BLASes built, since the sources are
        // gathered in entry order. An entry whose mesh gave no BLAS is left out, so the count can
        // be lower than the number of entries, even 0.
        Dx12Buffer* Dx12RaytracingState::_createInstanceDescs(uint32_t& count)
        {
            std::vector<Dx12InstanceSource> sources;
            sources.reserve(_entries.size());
            for (const LodEntry& entry : _entries)
            {
                if (entry.blas == nullptr || tracedWithoutRecord(entry.lod))
                    continue;
                Dx12InstanceSource source;
                if (Node* node = entry.entity != nullptr ? entry.entity->getParentNode() : nullptr)
                    source.transform = node->getAbsoluteTransform();
                source.blas = addressOf(entry.blas);
                sources.push_back(source);
            }
            return _uploadInstances(packInstanceDescs(sources), "Error while creating TLAS instance desc buffer for RQ. Aborting.", count);
        }

        Dx12Buffer* Dx12RaytracingState::_uploadInstances(std::vector<D3D12_RAYTRACING_INSTANCE_DESC> descs,
                                                          const char* failure, uint32_t& count)
        {
            Dx12Buffer* buffer = createInstanceBuffer(descs);
            // The count has to be read before descs is moved away below. On failure it is 0, so
            // the TLAS is built empty and does not read instances from address 0.
            count = buffer != nullptr ? static_cast<uint32_t>(descs.size()) : 0;
            if (buffer == nullptr)
                logDx12RaytracingState(failure);
            _recordedInstances = std::move(descs);
            return buffer;
        }

        Dx12Buffer* Dx12RaytracingState::_createDefaultInstanceDescs(Dx12Buffer* defaultBlas, uint32_t& count)
        {
            return _uploadInstances({instanceDescOf(qvMaths::Matrix(), 0, addressOf(defaultBlas))},
                                    "Error while creating default TLAS instance desc buffer. Aborting.", count);
        }

        // The order matters: the sort decides the order of the instances, the BLASes must be on
        // the list before the TLAS that reads them, and the sizes can be asked for only once the
        // instances are counted. Each early return leaves the front request without a result, and
        // completeTlasBuild() then keeps the TLAS in use.
        void Dx12RaytracingState::recordTlasBuild(ID3D12GraphicsCommandList* list)
        {
            if (_tlasBuffer == nullptr || _requests.empty())
                return;
            _sortEntries();

            Dx12Buffer* defaultBlas = nullptr;
            if (_entries.empty())
            {
                // Without a default BLAS the one default instance has nothing to point at: no build this time.
                defaultBlas = _buildDefaultBlas(list);
                if (defaultBlas == nullptr)
                    return;
            }
            else
                for (LodEntry& entry : _entries)
                    if (entry.blas == nullptr)
                        entry.blas = _buildLodBlas(entry.lod, list);

            uint32_t count = 0;
            Dx12Buffer* instances = _entries.empty() ? _createDefaultInstanceDescs(defaultBlas, count) : _createInstanceDescs(count);

            D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs = {};
            inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL;
            inputs.Flags = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE;
            inputs.NumDescs = count;
            inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
            inputs.InstanceDescs = addressOf(instances);
            Dx12RaytracingDevice& raytracing = dx12RaytracingDevice();
            D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO info = {};
            raytracing.getPrebuildInfo(inputs, info);
            if (info.ResultDataMaxSizeInBytes == 0)
            {
                logDx12RaytracingState("Error while requesting TLAS info for RQ. Aborting.");
                // With no entries, the build of the default BLAS is already on the list, so its
                // buffer must not be deleted before the GPU has run it. With entries defaultBlas
                // is null, which releaseAfterBuild() accepts.
                releaseAfterBuild(instances);
                releaseAfterBuild(defaultBlas);
                return;
            }

            Dx12Buffer* scratch = createScratch(info.ScratchDataSizeInBytes);
            Dx12Buffer* result = newAccelerationStructure("TLAS_BUFFER", info.ResultDataMaxSizeInBytes, true);
            result->unload();
            if (scratch == nullptr || !result->load())
            {
                // Nothing to build into: the previous TLAS stays in use.
                logDx12RaytracingState("Error while loading TLAS buffer for RQ. Aborting.");
                // No recorded command names the new result, so it can be deleted at once.
                delete result;
                releaseAfterBuild(scratch);
                releaseAfterBuild(instances);
                releaseAfterBuild(defaultBlas);
                return;
            }
            // The request carries the new TLAS until completeTlasBuild(). _tlasBuffer is not
            // touched meanwhile, so tracing can go on with the previous one.
            _requests.front()->result = result;

            D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC build = {};
            build.DestAccelerationStructureData = addressOf(result);
            build.Inputs = inputs;
            build.SourceAccelerationStructureData = 0;
            build.ScratchAccelerationStructureData = addressOf(scratch);
            raytracing.buildAccelerationStructure(list, build);

            releaseAfterBuild(scratch);
            releaseAfterBuild(instances);
            releaseAfterBuild(defaultBlas);
        }

        // Ends the front request whether or not it built something, so a failed build does not
        // hold up those behind it.
        void Dx12RaytracingState::completeTlasBuild()
        {
            if (_tlasBuffer == nullptr || _requests.empty())
                return;
            Dx12TlasBuildRequest* front = _requests.front();
            if (front->result != nullptr)
            {
                // The swap puts the new resource behind the same Dx12Buffer object, so pointers to
                // _tlasBuffer stay valid. The old resource moves into result and goes with it.
                _tlasBuffer->swap(*front->result);
                // The buffer keeps its own load state: it holds a TLAS now, whatever it shared before.
                _tlasBuffer->markLoaded();
                delete front->result;
                front->result = nullptr;
            }
            // The finished request leaves the list before the next one is queued, because
            // recordTlasBuild() stores its result in whichever request is at the front.
            _requests.pop_front();
            if (!_requests.empty())
                Dx12ResourceEngine::getInstanceRef().queueOnCopy(_requests.front());
        }

        // The mesh is not owned, and null brings back the lookup by name.
        void Dx12RaytracingState::setDefaultTriangleMesh(Mesh* mesh) { defaultTriangle() = mesh; }

        Dx12RaytracingState* Dx12RaytracingState::getDefault() { return defaultState(); }

        // Meant to run before render queues make their states: one made earlier finds no default
        // and requests a build of its own. A second call does nothing.
        void Dx12RaytracingState::createDefault()
        {
            if (defaultState() != nullptr)
                return;
            if (!dx12RaytracingDevice().isSupported())
            {
                logDx12RaytracingState(
                    "The device has no raytracing: raytraced render queues and raytracing passes stay inert.");
                return;
            }
            logDx12RaytracingState("Creating the default raytracing state...");
            defaultState() = new Dx12RaytracingState(nullptr);
        }

        void Dx12RaytracingState::releaseDefault()
        {
            if (defaultState() == nullptr)
                return;
            logDx12RaytracingState("Destroying the default raytracing state...");
            delete defaultState();
            defaultState() = nullptr;
        }
    }
}
