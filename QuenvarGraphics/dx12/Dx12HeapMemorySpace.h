#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarMemory/MemorySpace.h>

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        // A place in a device heap; a null heap when the page holding it could not be made.
        struct Dx12HeapAllocation
        {
            ID3D12Heap* heap = nullptr;
            uint64_t offset = 0;
        };

        // One page of placed resources: a device heap of one type that takes one class of resource. A heap
        // that cannot be made is logged and leaves the page with a null heap, whose places then tell their
        // callers to make committed resources instead.
        template <D3D12_HEAP_TYPE Type, D3D12_HEAP_FLAGS Flags>
        class Dx12HeapMemorySpace : public qvMemory::MemorySpace<Dx12HeapAllocation>
        {
        public:
            explicit Dx12HeapMemorySpace(uint64_t size);
            ~Dx12HeapMemorySpace() override;
            Dx12HeapMemorySpace(const Dx12HeapMemorySpace&) = delete;
            Dx12HeapMemorySpace& operator=(const Dx12HeapMemorySpace&) = delete;

            Dx12HeapAllocation getBasePtr() const override;
            Dx12HeapAllocation getOffsetPtr(size_t offset) const override;
            ID3D12Heap* getHeap() const;

            // The class name, the source of its log lines.
            static const char* getName();

        private:
            ComPtr<ID3D12Heap> _heap;
        };

        using Dx12DefaultHeapBufferMemorySpace =
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS>;
        using Dx12DefaultHeapTargetMemorySpace =
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES>;
        using Dx12DefaultHeapTextureMemorySpace =
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES>;
        using Dx12UploadHeapBufferMemorySpace =
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_UPLOAD, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS>;
        using Dx12UploadHeapTargetMemorySpace =
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_UPLOAD, D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES>;
        using Dx12UploadHeapTextureMemorySpace =
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_UPLOAD, D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES>;
        using Dx12ReadbackHeapBufferMemorySpace =
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_READBACK, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS>;
        using Dx12ReadbackHeapTargetMemorySpace =
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_READBACK, D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES>;
        using Dx12ReadbackHeapTextureMemorySpace =
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_READBACK, D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES>;

        // Defined and instantiated in the library: MinGW exports no inline member of an explicit instantiation.
        extern template class QV_GRAPHICS_API
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS>;
        extern template class QV_GRAPHICS_API
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES>;
        extern template class QV_GRAPHICS_API
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES>;
        extern template class QV_GRAPHICS_API
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_UPLOAD, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS>;
        extern template class QV_GRAPHICS_API
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_UPLOAD, D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES>;
        extern template class QV_GRAPHICS_API
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_UPLOAD, D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES>;
        extern template class QV_GRAPHICS_API
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_READBACK, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS>;
        extern template class QV_GRAPHICS_API
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_READBACK, D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES>;
        extern template class QV_GRAPHICS_API
            Dx12HeapMemorySpace<D3D12_HEAP_TYPE_READBACK, D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES>;
    }
}
