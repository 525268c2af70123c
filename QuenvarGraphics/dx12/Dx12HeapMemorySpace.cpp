/*
 * Turns a heap type and a resource class, both fixed at compile time, into one device heap made by
 * the constructor. Places are handed out as that heap plus a byte offset, with no bookkeeping of
 * what is in use. The constructor does not throw on failure: it logs under the name built by
 * getName and keeps the heap pointer null, so callers learn of it from the places they get. The
 * word helpers serve just the names and the log text.
 */
#include <QuenvarGraphics/dx12/Dx12HeapMemorySpace.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>

#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // The heap types, in the words of the class names and of the failure texts.
            const char* familyWord(D3D12_HEAP_TYPE type)
            {
                switch (type)
                {
                case D3D12_HEAP_TYPE_DEFAULT:
                    return "Default";
                case D3D12_HEAP_TYPE_UPLOAD:
                    return "Upload";
                // The explicit instantiations at the end use three heap types, so readback is the
                // one that lands here. A further type would be named wrongly without a case of its
                // own.
                default:
                    return "Readback";
                }
            }

            const char* familyArticle(D3D12_HEAP_TYPE type)
            {
                return type == D3D12_HEAP_TYPE_DEFAULT  ? "a default"
                       : type == D3D12_HEAP_TYPE_UPLOAD ? "an upload"
                                                        : "a readback";
            }

            const char* classWord(D3D12_HEAP_FLAGS flags)
            {
                if (flags == D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS)
                    return "Buffer";
                return flags == D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES ? "Target" : "Texture";
            }
        }

        template <D3D12_HEAP_TYPE Type, D3D12_HEAP_FLAGS Flags>
        const char* Dx12HeapMemorySpace<Type, Flags>::getName()
        {
            // Built once per instantiation and kept as a static, so the returned pointer stays
            // valid after the call. Upload with buffers gives "Dx12UploadHeapBufferMemorySpace".
            static const std::string name =
                std::string("Dx12") + familyWord(Type) + "Heap" + classWord(Flags) + "MemorySpace";
            return name.c_str();
        }

        template <D3D12_HEAP_TYPE Type, D3D12_HEAP_FLAGS Flags>
        Dx12HeapMemorySpace<Type, Flags>::Dx12HeapMemorySpace(uint64_t size)
        {
            D3D12_HEAP_DESC description = {};
            description.SizeInBytes = size;
            description.Properties.Type = Type;
            // D3D12 demands UNKNOWN for both the page property and the pool unless the heap type
            // is CUSTOM.
            description.Properties.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_UNKNOWN;
            description.Properties.MemoryPoolPreference = D3D12_MEMORY_POOL_UNKNOWN;
            description.Properties.CreationNodeMask = 1;
            description.Properties.VisibleNodeMask = 1;
            // The 4 MB alignment is what D3D12 asks of a heap that is to hold multisampled
            // textures; it also satisfies the smaller alignment of other resources.
            description.Alignment = D3D12_DEFAULT_MSAA_RESOURCE_PLACEMENT_ALIGNMENT;
            description.Flags = Flags;
            const HRESULT result = createDx12Heap(description, _heap);
            if (SUCCEEDED(result) && _heap)
                return;
            // A success code without a heap counts as failure too, and the reset makes sure that
            // getHeap gives null in either case.
            _heap.Reset();
            const std::string message =
                std::string("Failed in creating ") + familyArticle(Type) + " heap of size " + std::to_string(size) +
                " for a MemorySpace. Reason : " + (result == E_OUTOFMEMORY ? "Out of memory." : "Unknown.");
            LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), getName());
        }

        template <D3D12_HEAP_TYPE Type, D3D12_HEAP_FLAGS Flags>
        Dx12HeapMemorySpace<Type, Flags>::~Dx12HeapMemorySpace() = default;

        template <D3D12_HEAP_TYPE Type, D3D12_HEAP_FLAGS Flags>
        Dx12HeapAllocation Dx12HeapMemorySpace<Type, Flags>::getBasePtr() const
        {
            return {_heap.Get(), 0};
        }

        template <D3D12_HEAP_TYPE Type, D3D12_HEAP_FLAGS Flags>
        Dx12HeapAllocation Dx12HeapMemorySpace<Type, Flags>::getOffsetPtr(size_t offset) const
        {
            // The offset is neither checked against the size nor cleared when the heap is null, so
            // test the heap and not the offset.
            return {_heap.Get(), offset};
        }

        template <D3D12_HEAP_TYPE Type, D3D12_HEAP_FLAGS Flags>
        ID3D12Heap* Dx12HeapMemorySpace<Type, Flags>::getHeap() const
        {
            return _heap.Get();
        }

        // The members are defined in this source, so a new combination needs a line here and a
        // matching extern declaration in the header, or its users fail to link.
        template class Dx12HeapMemorySpace<D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS>;
        template class Dx12HeapMemorySpace<D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES>;
        template class Dx12HeapMemorySpace<D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES>;
        template class Dx12HeapMemorySpace<D3D12_HEAP_TYPE_UPLOAD, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS>;
        template class Dx12HeapMemorySpace<D3D12_HEAP_TYPE_UPLOAD, D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES>;
        template class Dx12HeapMemorySpace<D3D12_HEAP_TYPE_UPLOAD, D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES>;
        template class Dx12HeapMemorySpace<D3D12_HEAP_TYPE_READBACK, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS>;
        template class Dx12HeapMemorySpace<D3D12_HEAP_TYPE_READBACK, D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES>;
        template class Dx12HeapMemorySpace<D3D12_HEAP_TYPE_READBACK, D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES>;
    }
}
