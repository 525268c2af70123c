#pragma once

#include <QuenvarGraphics/dx12/Dx12HeapMemorySpace.h>
#include <QuenvarGraphics/dx12/portable/Dx12MemoryTypes.h>
#include <QuenvarMemory/FreeListPager.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Buffer;
        class Dx12MemoryManager;
    }
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12MemoryManager);

namespace qvGraphics
{
    namespace dx12
    {
        // A place handed out by the memory manager, as the resource placed there keeps it: no heap and index 0
        // when there is none.
        struct Dx12MemoryAllocation
        {
            ID3D12Heap* heap = nullptr;
            uint64_t offset = 0;
            uint64_t index = 0;
            DX12_ALLOCATION_TYPE type = ALLOCATION_BUFFER;
        };

        // The pagers of one heap type, one per resource class.
        template <D3D12_HEAP_TYPE Type>
        struct Dx12HeapFamily
        {
            static constexpr uint64_t PAGE_SIZE = 67108864;

            template <D3D12_HEAP_FLAGS Flags>
            using Pager = qvMemory::FreeListPager<Dx12HeapAllocation, Dx12HeapMemorySpace<Type, Flags>>;

            Pager<D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS> buffers{PAGE_SIZE};
            Pager<D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES> targets{PAGE_SIZE};
            Pager<D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES> textures{PAGE_SIZE};
        };

        // Places for buffers and textures in 64 MiB device heaps, one pager per heap type and resource class,
        // so that a resource costs the device no allocation of its own. Places only: the caller makes the
        // placed resource (or a committed one when a place has no heap) and gives the place back once the GPU
        // no longer uses it. Used from the rendering thread only.
        class QV_GRAPHICS_API Dx12MemoryManager : public qvCommon::SingletonClass<Dx12MemoryManager>
        {
            friend class qvCommon::SingletonClass<Dx12MemoryManager>;

        public:
            // Every heap goes, readback textures first; places still handed out are not looked at.
            ~Dx12MemoryManager() override;

            Dx12MemoryAllocation allocateDefaultHeapMemory(DX12_ALLOCATION_TYPE type, uint64_t size,
                                                           uint64_t alignment);
            Dx12MemoryAllocation allocateUploadHeapMemory(DX12_ALLOCATION_TYPE type, uint64_t size, uint64_t alignment);
            Dx12MemoryAllocation allocateReadbackHeapMemory(DX12_ALLOCATION_TYPE type, uint64_t size,
                                                            uint64_t alignment);
            void releaseDefaultHeapMemory(DX12_ALLOCATION_TYPE type, uint64_t index);
            void releaseUploadHeapMemory(DX12_ALLOCATION_TYPE type, uint64_t index);
            void releaseReadbackHeapMemory(DX12_ALLOCATION_TYPE type, uint64_t index);
            // A loaded buffer of one element of the request's size, owned by the caller; null, logged, when it
            // cannot be made.
            Dx12Buffer* createBuffer(const Dx12ManagedBufferRequest& request);

            const Dx12HeapFamily<D3D12_HEAP_TYPE_DEFAULT>& getDefaultFamily() const { return _default; }
            const Dx12HeapFamily<D3D12_HEAP_TYPE_UPLOAD>& getUploadFamily() const { return _upload; }
            const Dx12HeapFamily<D3D12_HEAP_TYPE_READBACK>& getReadbackFamily() const { return _readback; }

        private:
            Dx12MemoryManager();

            Dx12HeapFamily<D3D12_HEAP_TYPE_DEFAULT> _default;
            Dx12HeapFamily<D3D12_HEAP_TYPE_UPLOAD> _upload;
            Dx12HeapFamily<D3D12_HEAP_TYPE_READBACK> _readback;
        };
    }
}
