/*
 * Serves heap places from per-type pagers and, apart from that, builds whole buffers on request.
 * An allocate or release call picks the heap family, and the shared templates then pick the
 * family's pager by allocation type. The index that comes back from an allocation is the only key
 * a release takes, so it has to return with the same heap type and allocation type it was handed
 * out for. createBuffer uses none of these pagers directly: it describes a Dx12Buffer and leaves
 * the memory to that buffer's load.
 */
#include <QuenvarGraphics/dx12/Dx12MemoryManager.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>

#include <string>

QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12MemoryManager);

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            void logDx12MemoryManager(const char* message)
            {
                LogManager::getInstanceRef().log(message, "Dx12MemoryManager");
            }

            // The type is stored beside the pager's result because the index means something only
            // to the pager that issued it; whoever keeps the record can then name the right pager
            // at release.
            template <class Pager>
            Dx12MemoryAllocation placeIn(Pager& pager, DX12_ALLOCATION_TYPE type, uint64_t size, uint64_t alignment)
            {
                const auto place = pager.allocate(size, alignment);
                return {place.allocation.heap, place.allocation.offset, place.index, type};
            }

            // Each case uses a different pager type, as the heap flags are a template argument, so
            // the choice has to be a switch and not a table. A type that matches no case falls
            // through to the log.
            template <D3D12_HEAP_TYPE Type>
            Dx12MemoryAllocation allocateIn(Dx12HeapFamily<Type>& family, DX12_ALLOCATION_TYPE type, uint64_t size,
                                            uint64_t alignment)
            {
                switch (type)
                {
                case ALLOCATION_BUFFER:
                    return placeIn(family.buffers, type, size, alignment);
                case ALLOCATION_TARGET:
                    return placeIn(family.targets, type, size, alignment);
                case ALLOCATION_TEXTURE:
                    return placeIn(family.textures, type, size, alignment);
                }
                logDx12MemoryManager("Requested allocation of unknown allocation type. Aborting.");
                // The heap stays null here, which is what tells the caller that there is no place;
                // offset and index stay 0 and the requested type is kept.
                Dx12MemoryAllocation none;
                none.type = type;
                return none;
            }

            // The index goes straight to the pager the type selects, without a check here that
            // this pager issued it. An unmatched type frees nothing and logs the caller's message,
            // which names the heap type.
            template <D3D12_HEAP_TYPE Type>
            void releaseIn(Dx12HeapFamily<Type>& family, DX12_ALLOCATION_TYPE type, uint64_t index,
                           const char* unknownTypeMessage)
            {
                switch (type)
                {
                case ALLOCATION_BUFFER:
                    family.buffers.free(index);
                    return;
                case ALLOCATION_TARGET:
                    family.targets.free(index);
                    return;
                case ALLOCATION_TEXTURE:
                    family.textures.free(index);
                    return;
                }
                logDx12MemoryManager(unknownTypeMessage);
            }
        }

        Dx12MemoryManager::Dx12MemoryManager() = default;
        Dx12MemoryManager::~Dx12MemoryManager() = default;

        Dx12MemoryAllocation Dx12MemoryManager::allocateDefaultHeapMemory(DX12_ALLOCATION_TYPE type, uint64_t size,
                                                                          uint64_t alignment)
        {
            return allocateIn(_default, type, size, alignment);
        }

        Dx12MemoryAllocation Dx12MemoryManager::allocateUploadHeapMemory(DX12_ALLOCATION_TYPE type, uint64_t size,
                                                                         uint64_t alignment)
        {
            return allocateIn(_upload, type, size, alignment);
        }

        Dx12MemoryAllocation Dx12MemoryManager::allocateReadbackHeapMemory(DX12_ALLOCATION_TYPE type, uint64_t size,
                                                                           uint64_t alignment)
        {
            return allocateIn(_readback, type, size, alignment);
        }

        void Dx12MemoryManager::releaseDefaultHeapMemory(DX12_ALLOCATION_TYPE type, uint64_t index)
        {
            releaseIn(_default, type, index,
                      "Requested a default heap memory release with an unknown allocation type. Aborting.");
        }

        void Dx12MemoryManager::releaseUploadHeapMemory(DX12_ALLOCATION_TYPE type, uint64_t index)
        {
            releaseIn(_upload, type, index,
                      "Requested a upload heap memory release with an unknown allocation type. Aborting.");
        }

        void Dx12MemoryManager::releaseReadbackHeapMemory(DX12_ALLOCATION_TYPE type, uint64_t index)
        {
            releaseIn(_readback, type, index,
                      "Requested a readback heap memory release with an unknown allocation type. Aborting.");
        }

        // The whole request becomes a single element: a request of 256 bytes gives an element size
        // of 256 and a count of 1. All settings have to be in place before load, which makes the
        // buffer from them.
        Dx12Buffer* Dx12MemoryManager::createBuffer(const Dx12ManagedBufferRequest& request)
        {
            Dx12Buffer* buffer = new Dx12Buffer();
            // Only the size tells these names apart, so two requests of 256 bytes are both called
            // MEMORY_MANAGER_BUFFER_256 and the name cannot serve as a key.
            const std::string name = "MEMORY_MANAGER_BUFFER_" + std::to_string(request.size);
            buffer->setResourceName(qvMemory::StringView(name.data(), name.size()));
            buffer->setUsageState(request.initialState);
            buffer->prepareForComputeResourceUsage((request.flags & Dx12ManagedBufferRequest::COMPUTE_USE) != 0);
            buffer->setElementByteSize(request.size);
            buffer->setElementCount(1);
            buffer->setWidthFromElements(true);
            // Translates the memory type into the usage, binding and CPU access settings that
            // Dx12Buffer understands.
            switch (request.memoryType)
            {
            case MEMORY_UPLOAD:
                buffer->setUsage(USAGE_DYNAMIC);
                buffer->setBindFlags(BIND_SHADER_RESOURCE);
                buffer->setCpuAccessFlags(CPU_ACCESS_WRITE);
                break;
            // Readback memory is a target for copies that the CPU reads afterwards, not something
            // shaders bind, hence no bind flags.
            case MEMORY_READBACK:
                buffer->setUsage(USAGE_STAGING);
                buffer->setBindFlags(BIND_NONE);
                buffer->setCpuAccessFlags(CPU_ACCESS_READ_WRITE);
                break;
            case MEMORY_DEFAULT:
                buffer->setUsage(USAGE_DEFAULT);
                buffer->setBindFlags(BIND_SHADER_RESOURCE);
                buffer->setCpuAccessFlags(CPU_ACCESS_NONE);
                break;
            default:
                // Nothing is set for such a type, and the load below still runs with the settings
                // a new Dx12Buffer starts with.
                logDx12MemoryManager("Requested a memory type which is not handled concerning its specificities. This "
                                     "has to be implemented.");
                break;
            }
            if (buffer->load())
                return buffer;
            // The buffer has not left this function yet, so it is deleted here and the caller has
            // nothing to clean up.
            logDx12MemoryManager("Failed memory heap creation. Can't return a valid buffer for request.");
            delete buffer;
            return nullptr;
        }
    }
}
