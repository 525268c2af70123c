#pragma once

#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequest.h>
#include <QuenvarGraphics/dx12/portable/Dx12MemoryTypes.h>

#include <cstdint>
#include <memory>

namespace qvGraphics
{
    class Mesh;
    class Resource;

    namespace dx12
    {
        // The two hand-overs most requests end their recording with. After the copy: the request runs once
        // the copy batch being recorded, and every earlier one, has completed. After the direct queue: once
        // the direct queue has passed the signal after its next one, so every frame recorded before is done.
        QV_GRAPHICS_API REQUEST_RESULT handOverAfterCopy(Dx12ResourceEngineRequest* request);
        QV_GRAPHICS_API REQUEST_RESULT handOverAfterDirect(Dx12ResourceEngineRequest* request);

        class Dx12Buffer;
        struct Dx12MeshLoadTicket;

        // Makes the buffer of a handle the engine owns. A buffer that cannot be made fails once: the entry stays
        // without a resource and the queue goes on, instead of holding every later request for ever.
        class QV_GRAPHICS_API Dx12ResourceHandleRequest : public Dx12ResourceEngineRequest
        {
        public:
            explicit Dx12ResourceHandleRequest(int handle) : _handle(handle) {}
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList*) override;

        private:
            int _handle;
        };

        // One transition barrier of a buffer's resource; its owner keeps the buffer's own record of the state.
        class QV_GRAPHICS_API Dx12StateTransitionRequest : public Dx12ResourceEngineRequest
        {
        public:
            Dx12StateTransitionRequest(Dx12Buffer* buffer, uint32_t before, uint32_t after,
                                       uint32_t subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES);
            ~Dx12StateTransitionRequest() override;
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList* list) override;
            bool namesBuffer(const Dx12Buffer* buffer) const override { return buffer == _buffer; }

        private:
            Dx12Buffer* _buffer;
            uint32_t _before;
            uint32_t _after;
            uint32_t _subresource;
        };

        // Removes a handle's entry once the copies queued before it have completed.
        class QV_GRAPHICS_API Dx12ResourceHandleReleaseRequest : public Dx12ResourceEngineRequest
        {
        public:
            explicit Dx12ResourceHandleReleaseRequest(int handle) : _handle(handle) {}
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList*) override { return handOverAfterCopy(this); }
            REQUEST_RESULT afterCopyFence() override;

        private:
            int _handle;
        };

        // Discards the resource's contents, on whichever list it is recorded.
        class QV_GRAPHICS_API Dx12DiscardResourceRequest : public Dx12ResourceEngineRequest
        {
        public:
            explicit Dx12DiscardResourceRequest(ID3D12Resource* resource) : _resource(resource) {}
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList* list) override;
            REQUEST_RESULT recordOnDirect(ID3D12GraphicsCommandList* list) override { return recordOnCopy(list); }

        private:
            ID3D12Resource* _resource;
        };

        // Releases one reference of a device object once no frame in flight can use it.
        class QV_GRAPHICS_API Dx12FreeDxResourceRequest : public Dx12ResourceEngineRequest
        {
        public:
            explicit Dx12FreeDxResourceRequest(IUnknown* object) : _object(object) {}
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList*) override { return handOverAfterDirect(this); }
            // Pipelines are given back on the direct-record queue: finished there, the reference would be lost.
            REQUEST_RESULT recordOnDirect(ID3D12GraphicsCommandList*) override { return handOverAfterDirect(this); }
            REQUEST_RESULT afterDirectFence() override;

        private:
            IUnknown* _object;
        };

        // Deletes an object of the back-end (null allowed) once no frame in flight can use it.
        class QV_GRAPHICS_API Dx12FreeResourceRequest : public Dx12ResourceEngineRequest
        {
        public:
            template <class T>
            explicit Dx12FreeResourceRequest(T* object) : _object(object)
                                                        , _delete(&deleteAs<T>)
            {
            }
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList*) override { return handOverAfterDirect(this); }
            REQUEST_RESULT recordOnDirect(ID3D12GraphicsCommandList*) override { return handOverAfterDirect(this); }
            REQUEST_RESULT afterDirectFence() override;

        private:
            template <class T>
            static void deleteAs(void* object)
            {
                delete static_cast<T*>(object);
            }

            void* _object;
            void (*_delete)(void*);
        };

        // Gives a place back to the memory manager once no frame in flight can use it. Heap kinds: 0 default,
        // 1 upload, 2 readback; any other does nothing.
        class QV_GRAPHICS_API Dx12ReturnHeapRequest : public Dx12ResourceEngineRequest
        {
        public:
            Dx12ReturnHeapRequest(uint64_t index, int heapKind, DX12_ALLOCATION_TYPE type)
            : _index(index)
            , _heapKind(heapKind)
            , _type(type)
            {
            }
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList*) override { return handOverAfterDirect(this); }
            REQUEST_RESULT afterDirectFence() override;

        private:
            uint64_t _index;
            int _heapKind;
            DX12_ALLOCATION_TYPE _type;
        };

        // Frees a mesh's CPU copies once the uploads queued before have completed. With the ticket of the load
        // it was asked during, a load given up since (the mesh unloaded, loaded again or gone) frees nothing.
        class QV_GRAPHICS_API Dx12FreeMeshCpuBuffersRequest : public Dx12ResourceEngineRequest
        {
        public:
            explicit Dx12FreeMeshCpuBuffersRequest(Mesh* mesh, std::shared_ptr<Dx12MeshLoadTicket> load = nullptr);
            ~Dx12FreeMeshCpuBuffersRequest() override;
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList*) override { return handOverAfterCopy(this); }
            REQUEST_RESULT afterCopyFence() override;

        private:
            Mesh* _mesh;
            std::shared_ptr<Dx12MeshLoadTicket> _load;
        };

        // Ends a resource's load by its type once its uploads have completed. A mesh's carries the ticket of
        // its load: one given up since ends without touching the mesh.
        class QV_GRAPHICS_API Dx12ResourcePostLoadRequest : public Dx12ResourceEngineRequest
        {
        public:
            explicit Dx12ResourcePostLoadRequest(Resource* resource, std::shared_ptr<Dx12MeshLoadTicket> meshLoad = nullptr);
            ~Dx12ResourcePostLoadRequest() override;
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList*) override { return handOverAfterCopy(this); }
            REQUEST_RESULT afterCopyFence() override;

        private:
            Resource* _resource;
            std::shared_ptr<Dx12MeshLoadTicket> _meshLoad;
        };
    }
}
