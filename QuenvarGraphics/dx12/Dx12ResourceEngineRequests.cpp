/*
 * Implements the steps that run when the resource engine reaches a request. Most of the work is
 * split in two: a record step places the request in a fence queue through one of the two hand-over
 * helpers, and a later step on the CPU erases, releases, deletes or finishes a load. Making a
 * handle's buffer, transition barriers and discards are completed in the record step itself. No
 * step here answers REQUEST_NOT_READY, so none holds its queue up: a missing target ends the
 * request instead of being retried.
 */
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12MemoryManager.h>
#include <QuenvarGraphics/dx12/Dx12Mesh.h>
#include <QuenvarGraphics/dx12/Dx12Renderer.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/Resource.h>

#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        REQUEST_RESULT handOverAfterCopy(Dx12ResourceEngineRequest* request)
        {
            Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
            // The batch being recorded has not signalled yet, so its value is the last one plus
            // one: after a last signal of 7 the request waits for 8. Waiting for 7 would let it
            // run before the copies recorded beside it.
            engine.queueAfterCopyFence(engine.getCopyFenceValue() + 1, request);
            return REQUEST_HANDED_OVER;
        }

        REQUEST_RESULT handOverAfterDirect(Dx12ResourceEngineRequest* request)
        {
            const Dx12Renderer* renderer = Dx12Renderer::getCurrent();
            // With a current value of 12 the request waits for 13; without a renderer it waits for
            // 1.
            const uint64_t next = renderer != nullptr ? renderer->getCurrentFenceValue() : 0;
            Dx12ResourceEngine::getInstanceRef().queueAfterDirectFence(next + 1, request);
            // The fence queue owns the request from here on. Answering REQUEST_DONE instead would
            // make the record queue delete it while the fence queue still points to it.
            return REQUEST_HANDED_OVER;
        }

        // Nothing is recorded on the list: the buffer is made on the CPU as the queue reaches the
        // request, so requests queued behind it find the resource in the entry.
        REQUEST_RESULT Dx12ResourceHandleRequest::recordOnCopy(ID3D12GraphicsCommandList*)
        {
            Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
            Dx12ResourceHandleEntry* entry = engine.findResourceHandle(_handle);
            if (entry == nullptr)
            {
                // Called only for the log entry it writes about an unknown handle; the result is
                // not needed.
                engine.getHandleResource(_handle);
                return REQUEST_DONE;
            }
            // The table entry is written in place, which is how getHandleResource comes to return
            // the new buffer.
            entry->resource = Dx12MemoryManager::getInstanceRef().createBuffer(entry->description);
            if (entry->resource == nullptr)
            {
                const std::string message = "Could not create the buffer of resource handle " + std::to_string(_handle) +
                                            ". Requests naming it will find no resource.";
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12ResourceEngine");
            }
            return REQUEST_DONE;
        }

        Dx12StateTransitionRequest::Dx12StateTransitionRequest(Dx12Buffer* buffer, uint32_t before, uint32_t after,
                                                               uint32_t subresource)
        : _buffer(buffer)
        , _before(before)
        , _after(after)
        , _subresource(subresource)
        {
            // Paired with the drop in the destructor, so the count balances whether the request is
            // carried out, dropped or deleted with the engine.
            if (_buffer != nullptr)
                _buffer->addEngineReference();
        }

        Dx12StateTransitionRequest::~Dx12StateTransitionRequest()
        {
            if (_buffer != nullptr)
                _buffer->dropEngineReference();
        }

        REQUEST_RESULT Dx12StateTransitionRequest::recordOnCopy(ID3D12GraphicsCommandList* list)
        {
            // The resource is looked up when the barrier is recorded, not when the request was
            // made, so the buffer may receive its resource in between.
            ID3D12Resource* resource = _buffer != nullptr ? _buffer->getResource() : nullptr;
            if (resource == nullptr)
            {
                // A barrier of no resource is a device error: the transition is skipped instead.
                LogManager::getInstanceRef().log("State transition requested for a buffer without resource. Ignoring it.", "Dx12ResourceEngine");
                return REQUEST_DONE;
            }
            D3D12_RESOURCE_BARRIER barrier = {};
            barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
            barrier.Flags = D3D12_RESOURCE_BARRIER_FLAG_NONE;
            barrier.Transition.pResource = resource;
            barrier.Transition.Subresource = _subresource;
            // Both states are passed on unchecked. D3D12 requires the before state to match the
            // one the resource is in when the list executes, so whoever queues transitions must
            // keep them in order.
            barrier.Transition.StateBefore = static_cast<D3D12_RESOURCE_STATES>(_before);
            barrier.Transition.StateAfter = static_cast<D3D12_RESOURCE_STATES>(_after);
            list->ResourceBarrier(1, &barrier);
            return REQUEST_DONE;
        }

        REQUEST_RESULT Dx12ResourceHandleReleaseRequest::afterCopyFence()
        {
            // The release went through the copy queue first, so requests queued before it could
            // still resolve the handle while they were recorded.
            Dx12ResourceEngine::getInstanceRef().eraseResourceHandle(_handle);
            return REQUEST_DONE;
        }

        // The pointer is held without a reference of its own, so whoever queues the request must
        // keep the resource alive. The null region passed to DiscardResource means the whole
        // resource.
        REQUEST_RESULT Dx12DiscardResourceRequest::recordOnCopy(ID3D12GraphicsCommandList* list)
        {
            if (_resource != nullptr)
                list->DiscardResource(_resource, nullptr);
            return REQUEST_DONE;
        }

        REQUEST_RESULT Dx12FreeDxResourceRequest::afterDirectFence()
        {
            // The constructor adds no reference: the request takes over one the caller already
            // held, and this call gives it up. The caller must not release that same reference
            // too.
            if (_object != nullptr)
                _object->Release();
            return REQUEST_DONE;
        }

        REQUEST_RESULT Dx12FreeResourceRequest::afterDirectFence()
        {
            // The constructor stored the deleteAs of the pointer's static type, so a request made
            // from a Dx12Buffer* runs delete on a Dx12Buffer*. A T without a virtual destructor
            // must therefore be the object's exact type.
            if (_object != nullptr)
                _delete(_object);
            return REQUEST_DONE;
        }

        // The index and type must be those the place was allocated with, and the kind selects
        // which heap's release gets them. The place may be given out again after this call, hence
        // the wait for the direct fence.
        REQUEST_RESULT Dx12ReturnHeapRequest::afterDirectFence()
        {
            Dx12MemoryManager& memory = Dx12MemoryManager::getInstanceRef();
            switch (_heapKind)
            {
            case 0:
                memory.releaseDefaultHeapMemory(_type, _index);
                break;
            case 1:
                memory.releaseUploadHeapMemory(_type, _index);
                break;
            case 2:
                memory.releaseReadbackHeapMemory(_type, _index);
                break;
            default:
                break;
            }
            return REQUEST_DONE;
        }

        // Sharing the ticket keeps it readable even when the mesh itself is gone by the time the
        // fence is reached.
        Dx12FreeMeshCpuBuffersRequest::Dx12FreeMeshCpuBuffersRequest(Mesh* mesh, std::shared_ptr<Dx12MeshLoadTicket> load)
        : _mesh(mesh)
        , _load(std::move(load))
        {
        }

        Dx12FreeMeshCpuBuffersRequest::~Dx12FreeMeshCpuBuffersRequest() = default;

        REQUEST_RESULT Dx12FreeMeshCpuBuffersRequest::afterCopyFence()
        {
            // This test has to come before any use of _mesh, which may dangle once the load was
            // given up. Without a ticket nothing guards the pointer, and the caller must keep the
            // mesh alive until then.
            if (_load && _load->mesh == nullptr)
                return REQUEST_DONE;
            // The qualified name calls Mesh's own function directly, bypassing any override in a
            // derived class.
            if (_mesh != nullptr)
                _mesh->Mesh::freeShadowBuffers();
            return REQUEST_DONE;
        }

        Dx12ResourcePostLoadRequest::Dx12ResourcePostLoadRequest(Resource* resource, std::shared_ptr<Dx12MeshLoadTicket> meshLoad)
        : _resource(resource)
        , _meshLoad(std::move(meshLoad))
        {
        }

        Dx12ResourcePostLoadRequest::~Dx12ResourcePostLoadRequest() = default;

        REQUEST_RESULT Dx12ResourcePostLoadRequest::afterCopyFence()
        {
            // The mesh of a load given up since may be gone: nothing of it is read.
            if (_meshLoad)
            {
                // The mesh is taken from the ticket, and _resource is not read at all on this
                // path, since it can still hold the address of a mesh that no longer exists.
                if (_meshLoad->mesh != nullptr)
                    _meshLoad->mesh->postLoad();
                else
                    LogManager::getInstanceRef().log("Upload finished for a mesh load that was given up since. Nothing is touched.",
                                                     "Dx12ResourceEngine");
                return REQUEST_DONE;
            }
            if (_resource == nullptr)
                return REQUEST_DONE;
            // From here on there is no ticket, so the resource must still be alive for its type to
            // be read.
            const RESOURCE_TYPE type = _resource->getResourceTypeName();
            if (type == TEXTURE)
            {
                // The type value alone does not prove the class: the cast gives null for a texture
                // that is not a Dx12Texture, and the request then ends without a call.
                if (auto* texture = dynamic_cast<Dx12Texture*>(_resource))
                    texture->postLoad();
                return REQUEST_DONE;
            }
            if (type == MESH)
            {
                // Only a mesh queued without a ticket gets here.
                if (auto* mesh = dynamic_cast<Dx12Mesh*>(_resource))
                    mesh->postLoad();
                return REQUEST_DONE;
            }
            const qvMemory::StringView name = _resource->getResourceName();
            const std::string message =
                "ResourcePostLoadRequest's resource type value " + std::to_string(static_cast<unsigned int>(type)) +
                " unknown in updateRequests method. Requested for resources '" +
                std::string(name.getData(), name.getSize()) + " for post loading. Ignoring entry.";
            LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()),
                                             "Dx12ResourceEngine");
            // An unknown type counts as done too, so the requests behind it in the fence queue can
            // go on.
            return REQUEST_DONE;
        }
    }
}
