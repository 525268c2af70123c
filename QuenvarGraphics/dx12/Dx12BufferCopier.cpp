/*
 * Moves bytes into buffers and between resources. copyCpuData writes straight into mappable heaps,
 * and for a default heap queues a chain on the resource engine: fill a staging buffer, make the
 * target a copy destination, copy, and change the state back. queueGpuCopy turns a copy descriptor
 * into the one request that fits the two resources. The requests hold handles rather than buffers
 * and look them up when they are recorded, so each checks again that its resources exist. A copy
 * that cannot be made is skipped and still reported done.
 */
#include <QuenvarGraphics/dx12/Dx12BufferCopier.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/dx12/Dx12TextureRequests.h>
#include <QuenvarGraphics/dx12/portable/Dx12BufferSettingsHelper.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            void logDx12BufferCopier(const std::string& message)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()),
                                                 "Dx12BufferCopier");
            }

            // The bytes of data that fit, then zeros up to capacity; false when the resource cannot be mapped.
            bool writeMapped(ID3D12Resource* resource, uint64_t offset, uint64_t capacity, const void* data,
                             size_t size)
            {
                void* mapped = nullptr;
                // An empty range tells Direct3D that the CPU will not read the mapped memory.
                const D3D12_RANGE nothingRead = {0, 0};
                if (resource == nullptr || FAILED(resource->Map(0, &nothingRead, &mapped)) || mapped == nullptr)
                    return false;
                unsigned char* target = static_cast<unsigned char*>(mapped) + offset;
                // With a capacity of 16 and 10 bytes of data, 10 are copied and the last 6 become
                // zero. Data longer than the capacity is cut.
                const size_t copied = static_cast<size_t>(std::min<uint64_t>(capacity, size));
                // With no bytes to copy, memcpy is not called, so the data pointer may then be
                // null.
                if (copied != 0)
                    std::memcpy(target, data, copied);
                if (copied < capacity)
                    std::memset(target + copied, 0, static_cast<size_t>(capacity - copied));
                // A null range means the whole resource may have been written.
                resource->Unmap(0, nullptr);
                return true;
            }
        }

        // Fills the buffer from its start. The data may be freed on return: a default heap's
        // request takes its own copy, and the other heaps are written at once.
        void Dx12BufferCopier::copyCpuData(Dx12Buffer& buffer, const void* data, size_t size)
        {
            const uint64_t count = static_cast<uint64_t>(buffer.getElementByteSize()) * buffer.getElementCount();
            // The smaller of the elements' bytes and the buffer's width, so nothing is written
            // past the end. 100 elements of 12 bytes make 1200 bytes, but a width of 1024 limits
            // the copy to 1024.
            const uint64_t capacity = std::min<uint64_t>(count, buffer.getDescription().Width);
            if (size < capacity)
            {
                const qvMemory::StringView name = buffer.getResourceName();
                logDx12BufferCopier("CPU data of buffer '" + std::string(name.getData(), name.getSize()) + "' holds " +
                                    std::to_string(size) + " bytes of the " + std::to_string(capacity) +
                                    " expected. The rest is zero.");
            }
            switch (buffer.getHeapProperties().Type)
            {
            case D3D12_HEAP_TYPE_DEFAULT:
            {
                // The CPU cannot map a default heap, so the bytes travel through an upload buffer
                // and a copy on the GPU. The four requests below must be queued in this order.
                Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
                Dx12ManagedBufferRequest staging;
                staging.size = static_cast<uint32_t>(buffer.getDescription().Width);
                // This state includes being a copy source, so the staging buffer needs no
                // transition of its own.
                staging.initialState = D3D12_RESOURCE_STATE_GENERIC_READ;
                staging.memoryType = MEMORY_UPLOAD;
                const int stagingHandle = engine.createResourceHandle(staging);
                const int bufferHandle = engine.registerResourceHandle(&buffer);
                const uint32_t bytes = static_cast<uint32_t>(capacity);
                // Both the data's size and the wanted byte count are given, so the request can
                // fill what is lacking with zeros.
                engine.queueOnCopy(new Dx12CpuToGpuBufferCopyRequest(data, size, stagingHandle, bytes, 0, 0));
                engine.queueOnCopy(
                    new Dx12StateTransitionRequest(&buffer, buffer.getCurrentState(), D3D12_RESOURCE_STATE_COPY_DEST));
                engine.queueOnCopy(new Dx12GpuToGpuBufferCopyRequest(0, 0, bytes, stagingHandle, bufferHandle));
                // Takes the buffer out of the copy state again, so that later commands find it in
                // the state it reports.
                engine.queueOnCopy(
                    new Dx12StateTransitionRequest(&buffer, D3D12_RESOURCE_STATE_COPY_DEST, buffer.getCurrentState()));
                // Released only once the requests naming these handles are queued; the requests
                // resolve them when they are recorded.
                engine.releaseResourceHandle(stagingHandle);
                engine.releaseResourceHandle(bufferHandle);
                break;
            }
            // Both heaps can be mapped, so the bytes are written immediately and nothing is
            // queued.
            case D3D12_HEAP_TYPE_UPLOAD:
            case D3D12_HEAP_TYPE_READBACK:
                if (!writeMapped(buffer.getResource(), 0, capacity, data, size))
                    logDx12BufferCopier("Failure in mapping buffer to copy data into it. Aborting data copy.");
                break;
            default:
                break;
            }
        }

        // Takes a copy of the bytes, because the request is recorded later, when the caller's
        // memory may be gone.
        Dx12CpuToGpuBufferCopyRequest::Dx12CpuToGpuBufferCopyRequest(const void* data, size_t size, int stagingHandle,
                                                                     uint32_t byteCount, uint32_t sourceOffset,
                                                                     uint32_t destinationOffset)
        : _stagingHandle(stagingHandle)
        , _destinationOffset(destinationOffset)
        {
            // Zeros first, so whatever the data does not cover is defined. With 64 bytes wanted,
            // 40 given and a source offset of 8, 32 bytes are copied and 32 stay zero. A source
            // offset at or past the size leaves only zeros.
            _bytes.assign(byteCount, 0);
            if (data != nullptr && sourceOffset < size)
            {
                const size_t available = std::min<size_t>(byteCount, size - sourceOffset);
                std::memcpy(_bytes.data(), static_cast<const unsigned char*>(data) + sourceOffset, available);
            }
        }

        // Records nothing into the list: the CPU writes the staging buffer while the requests are
        // being recorded. The GPU copy that reads it must therefore be queued after this request.
        REQUEST_RESULT Dx12CpuToGpuBufferCopyRequest::recordOnCopy(ID3D12GraphicsCommandList*)
        {
            Dx12Buffer* staging = Dx12ResourceEngine::getInstanceRef().getHandleResource(_stagingHandle);
            if (staging == nullptr || staging->getResource() == nullptr)
                return REQUEST_DONE;
            const uint64_t width = staging->getDescription().Width;
            // Has to come before the subtraction below, which is unsigned and would wrap to a huge
            // capacity.
            if (_destinationOffset >= width)
                return REQUEST_DONE;
            // With a width of 256 and an offset of 200, at most 56 bytes are written, however many
            // the request holds.
            const uint64_t capacity = std::min<uint64_t>(_bytes.size(), width - _destinationOffset);
            const MapResult mapped = Dx12ResourceEngine::getInstanceRef().mapResource(*staging);
            if (mapped._data == nullptr)
            {
                logDx12BufferCopier("Failure in mapping buffer to copy data into it. Aborting data copy.");
                return REQUEST_DONE;
            }
            if (capacity != 0)
                std::memcpy(mapped._data + _destinationOffset, _bytes.data(), static_cast<size_t>(capacity));
            Dx12ResourceEngine::getInstanceRef().unmapResource(*staging);
            return REQUEST_DONE;
        }

        // Expects the destination to be a copy destination already; copyCpuData queues the
        // transitions around it.
        REQUEST_RESULT Dx12GpuToGpuBufferCopyRequest::recordOnCopy(ID3D12GraphicsCommandList* list)
        {
            Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
            Dx12Buffer* source = engine.getHandleResource(_sourceHandle);
            Dx12Buffer* destination = engine.getHandleResource(_destinationHandle);
            if (source == nullptr || destination == nullptr || source->getResource() == nullptr ||
                destination->getResource() == nullptr)
                return REQUEST_DONE;
            // The widths come from the created resources, not from the buffers' descriptions,
            // which their owners can edit.
            const uint64_t sourceWidth = descriptionOf(source->getResource()).Width;
            const uint64_t destinationWidth = descriptionOf(destination->getResource()).Width;
            // An offset at or past either end leaves nothing to copy, and leaving here keeps the
            // subtractions below from wrapping.
            if (_sourceOffset >= sourceWidth || _destinationOffset >= destinationWidth)
                return REQUEST_DONE;
            // The smallest of what is asked, what the source still has and what the destination
            // still takes. Asking for 1000 bytes from offset 256 of 1024 into an empty offset of
            // 512 bytes gives min(1000, 768, 512), so 512.
            const uint64_t count =
                std::min<uint64_t>({_byteCount, sourceWidth - _sourceOffset, destinationWidth - _destinationOffset});
            if (count != 0)
                list->CopyBufferRegion(destination->getResource(), _destinationOffset, source->getResource(),
                                       _sourceOffset, count);
            return REQUEST_DONE;
        }

        // Tells how one subresource is laid out in a buffer, starting at offset 0. Rows are padded
        // to a multiple of 256 bytes: 100 texels of four bytes are 400 bytes, but the next row
        // begins 512 bytes on. Without a device the footprint and the total are zero. The total
        // may be left out by passing null.
        D3D12_PLACED_SUBRESOURCE_FOOTPRINT subresourceFootprintOf(const D3D12_RESOURCE_DESC& description, uint32_t subresource,
                                                                  uint64_t* total)
        {
            D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint = {};
            UINT rows = 0;
            UINT64 rowSize = 0;
            UINT64 bytes = 0;
            if (ID3D12Device* device = currentDx12Device())
                device->GetCopyableFootprints(&description, subresource, 1, 0, &footprint, &rows, &rowSize, &bytes);
            if (total != nullptr)
                *total = bytes;
            return footprint;
        }

        // Each handle must stand for the buffer passed beside it: the descriptions choose the kind
        // of copy here, while the recorded request sees only the handles. Nothing is copied until
        // the engine records the request.
        void Dx12BufferCopier::queueGpuCopy(int destinationHandle, int sourceHandle, const Dx12Buffer& destination,
                                            const Dx12Buffer& source, const ResourceGpuCopyDescriptor& descriptor)
        {
            Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
            switch (gpuCopyKindOf(destination.getDescription(), source.getDescription(), descriptor))
            {
            case Dx12GpuCopyKind::WHOLE_RESOURCE:
                engine.queueOnCopy(new Dx12GpuToGpuResourceCopyRequest(sourceHandle, destinationHandle));
                return;
            case Dx12GpuCopyKind::BUFFER_RANGE:
            {
                // Offsets and byte count are worked out here from both descriptions, and the
                // request limits them again to the real resources when it is recorded.
                const Dx12BufferCopyRange range =
                    bufferCopyRangeOf(destination.getDescription(), source.getDescription(), descriptor);
                engine.queueOnCopy(new Dx12GpuToGpuBufferCopyRequest(range.sourceOffset, range.destinationOffset,
                                                                     range.byteCount, sourceHandle, destinationHandle));
                return;
            }
            // Both sides are textures, so each is named by its subresource index and no buffer
            // layout is needed.
            case Dx12GpuCopyKind::TEXTURE_SUBRESOURCES:
                engine.queueOnCopy(new Dx12GpuToGpuTextureCopyRequest(
                    descriptor._dstX, descriptor._dstY, descriptor._dstZ, descriptor,
                    Dx12TextureCopyLocationDesc::subresource(sourceHandle, descriptor._srcSubresource),
                    Dx12TextureCopyLocationDesc::subresource(destinationHandle, descriptor._dstSubresource)));
                return;
            case Dx12GpuCopyKind::TEXTURE_TO_BUFFER:
                // The texels land at the buffer's start, laid out as the device copies that subresource.
                engine.queueOnCopy(new Dx12GpuToGpuTextureCopyRequest(
                    descriptor._dstX, descriptor._dstY, descriptor._dstZ, descriptor,
                    Dx12TextureCopyLocationDesc::subresource(sourceHandle, descriptor._srcSubresource),
                    Dx12TextureCopyLocationDesc::footprint(destinationHandle,
                                                           subresourceFootprintOf(source.copyableDescription(), descriptor._srcSubresource))));
                return;
            // The reverse of the case above: the texture, now the destination, dictates the
            // layout, and the texels are read from the buffer's start in that layout.
            case Dx12GpuCopyKind::BUFFER_TO_TEXTURE:
                engine.queueOnCopy(new Dx12GpuToGpuTextureCopyRequest(
                    descriptor._dstX, descriptor._dstY, descriptor._dstZ, descriptor,
                    Dx12TextureCopyLocationDesc::footprint(
                        sourceHandle, subresourceFootprintOf(destination.copyableDescription(), descriptor._dstSubresource)),
                    Dx12TextureCopyLocationDesc::subresource(destinationHandle, descriptor._dstSubresource)));
                return;
            // Queues nothing and logs nothing.
            case Dx12GpuCopyKind::UNSUPPORTED:
                return;
            }
        }

        // Unlike the buffer range copy, this has no limits to adjust: CopyResource takes the whole
        // resource and requires both to have matching types and sizes, so the choice made in
        // queueGpuCopy must already ensure that.
        REQUEST_RESULT Dx12GpuToGpuResourceCopyRequest::recordOnCopy(ID3D12GraphicsCommandList* list)
        {
            Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
            Dx12Buffer* source = engine.getHandleResource(_sourceHandle);
            Dx12Buffer* destination = engine.getHandleResource(_destinationHandle);
            if (source != nullptr && destination != nullptr && source->getResource() != nullptr &&
                destination->getResource() != nullptr)
                list->CopyResource(destination->getResource(), source->getResource());
            return REQUEST_DONE;
        }
    }
}
