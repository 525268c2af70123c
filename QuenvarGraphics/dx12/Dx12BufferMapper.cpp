/*
 * Gives the CPU a pointer to the bytes of a buffer or texture subresource and brings written bytes
 * back to the GPU at the unmap. The pointer leads either straight into the resource or into a
 * staging buffer, which a GPU copy fills first when the caller reads. The Dx12MapState held by the
 * buffer carries target, type, subresource and pointer from map to unmap, and a non-null target
 * marks a map in progress. Copies go through the resource engine and are flushed before the code
 * goes on.
 */
#include <QuenvarGraphics/dx12/Dx12BufferMapper.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12BufferCopier.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>

#include <cstring>
#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            void logDx12BufferMapper(const std::string& message)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()),
                                                 "Dx12BufferMapper");
            }

            std::string nameOf(const Dx12Buffer& buffer)
            {
                const qvMemory::StringView name = buffer.getResourceName();
                return std::string(name.getData(), name.getSize());
            }

            bool reads(MAP type) { return type == MAP_READ || type == MAP_READ_WRITE; }

            D3D12_HEAP_TYPE heapOf(const Dx12Buffer& buffer) { return buffer.getHeapProperties().Type; }

            // The layout of one subresource as the device copies it.
            D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprintOf(const Dx12Buffer& buffer, uint32_t subresource,
                                                           uint64_t* total)
            {
                D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint = {};
                UINT rows = 0;
                UINT64 rowSize = 0;
                *total = 0;
                const D3D12_RESOURCE_DESC description = buffer.copyableDescription();
                if (ID3D12Device* device = currentDx12Device())
                    device->GetCopyableFootprints(&description, subresource, 1, 0, &footprint, &rows,
                                                  &rowSize, total);
                // For block-compressed formats the device counts rows of blocks, while the
                // footprint's Height is in texels. Storing the row count in Height makes RowPitch
                // * Height in map the real slice size: a 256x256 BC1 level has 64 rows of 512
                // bytes, so 32768 bytes and not 131072. The changed footprint must not be used to
                // describe a GPU copy.
                footprint.Footprint.Height = rows != 0 ? rows : 1;
                return footprint;
            }

            // A staging buffer's bytes for one subresource of the buffer, or back: a texture's subresource
            // travels as its footprint at the staging buffer's start.
            void copySubresource(Dx12Buffer& destination, Dx12Buffer& source, uint32_t subresource, bool intoStaging,
                                 uint32_t byteCount)
            {
                const Dx12Buffer& mapped = intoStaging ? source : destination;
                if (!mapped.isTextureMode())
                {
                    Dx12BufferMapper::copyNow(destination, source, 0, 0, byteCount);
                    return;
                }
                ResourceGpuCopyDescriptor descriptor;
                descriptor._partialCopy = true;
                if (intoStaging)
                    descriptor._srcSubresource = subresource;
                else
                    descriptor._dstSubresource = subresource;
                Dx12BufferMapper::copyNow(destination, source, [&](int destinationHandle, int sourceHandle) {
                    Dx12BufferCopier::queueGpuCopy(destinationHandle, sourceHandle, destination, source, descriptor);
                });
            }
        }

        void Dx12BufferMapper::copyNow(Dx12Buffer& destination, Dx12Buffer& source, uint32_t destinationOffset,
                                       uint32_t sourceOffset, uint32_t byteCount)
        {
            copyNow(destination, source, [&](int destinationHandle, int sourceHandle) {
                Dx12ResourceEngine::getInstanceRef().queueOnCopy(new Dx12GpuToGpuBufferCopyRequest(
                    sourceOffset, destinationOffset, byteCount, sourceHandle, destinationHandle));
            });
        }

        // Queues the transitions into the copy states, then the caller's copy, then the
        // transitions back to the states read at the start. With a destination in COMMON and an
        // upload source, the queue gets COMMON to COPY_DEST, the copy, and COPY_DEST to COMMON.
        void Dx12BufferMapper::copyNow(Dx12Buffer& destination, Dx12Buffer& source,
                                       const std::function<void(int destinationHandle, int sourceHandle)>& queueCopy)
        {
            Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
            const int destinationHandle = engine.registerResourceHandle(&destination);
            const int sourceHandle = engine.registerResourceHandle(&source);
            const uint32_t destinationState = destination.getCurrentState();
            const uint32_t sourceState = source.getCurrentState();
            // A barrier whose before and after states are equal is invalid in Direct3D 12, so a
            // resource already in the needed state is left alone.
            const bool moveDestination = destinationState != D3D12_RESOURCE_STATE_COPY_DEST;
            // An upload heap's resource has to stay in GENERIC_READ, which already includes
            // COPY_SOURCE, so it is not moved.
            const bool moveSource =
                sourceState != D3D12_RESOURCE_STATE_COPY_SOURCE && heapOf(source) != D3D12_HEAP_TYPE_UPLOAD;
            if (moveDestination)
                engine.queueOnCopy(
                    new Dx12StateTransitionRequest(&destination, destinationState, D3D12_RESOURCE_STATE_COPY_DEST));
            if (moveSource)
                engine.queueOnCopy(
                    new Dx12StateTransitionRequest(&source, sourceState, D3D12_RESOURCE_STATE_COPY_SOURCE));
            queueCopy(destinationHandle, sourceHandle);
            if (moveDestination)
                engine.queueOnCopy(
                    new Dx12StateTransitionRequest(&destination, D3D12_RESOURCE_STATE_COPY_DEST, destinationState));
            if (moveSource)
                engine.queueOnCopy(
                    new Dx12StateTransitionRequest(&source, D3D12_RESOURCE_STATE_COPY_SOURCE, sourceState));
            engine.releaseResourceHandle(destinationHandle);
            engine.releaseResourceHandle(sourceHandle);
            // Without this flush, map could hand out staging bytes that the GPU has not written
            // yet, and unmap could delete a staging buffer that the copy still uses.
            engine.flushRequests();
        }

        Dx12Buffer* Dx12BufferMapper::createMapStaging(Dx12Buffer& buffer, const MapRequestDescriptor& request)
        {
            uint64_t size = 0;
            footprintOf(buffer, request._arrayIndex, &size);
            Dx12ManagedBufferRequest description;
            description.size = static_cast<uint32_t>(size);
            description.initialState = D3D12_RESOURCE_STATE_GENERIC_READ;
            // A type with its lowest bit set gets readback memory, which a GPU copy can fill. An
            // upload heap's resource must stay in GENERIC_READ and so cannot be a copy
            // destination.
            description.memoryType = (request._type & 1) != 0 ? MEMORY_READBACK : MEMORY_UPLOAD;
            Dx12Buffer* staging = Dx12MemoryManager::getInstanceRef().createBuffer(description);
            if (staging == nullptr)
            {
                logDx12BufferMapper("Error while creating staging resource for buffer map request. Aborting. [" +
                                    nameOf(buffer) + "]");
                return nullptr;
            }
            const std::string name = nameOf(buffer) + "_MAP_STAGING";
            staging->setResourceName(qvMemory::StringView(name.data(), name.size()));
            // A write-only map skips the copy, so its caller does not see the buffer's current
            // bytes in the staging memory.
            if (reads(request._type))
                copySubresource(*staging, buffer, request._arrayIndex, true, static_cast<uint32_t>(size));
            return staging;
        }

        MapResult Dx12BufferMapper::map(Dx12Buffer& buffer, const MapRequestDescriptor& request)
        {
            const std::string name = nameOf(buffer);
            const qvMemory::StringView nameView(name.data(), name.size());
            if (buffer.getLoadState() == UNLOADED)
            {
                logDx12BufferMapper("Cannot map an uninitialized buffer. [" + name + "]");
                return MapResult();
            }
            Dx12MapState& state = buffer.getMapState();
            if (state.target != nullptr)
            {
                logDx12BufferMapper("Requested map of texture '" + name +
                                    "', but another map is already ongoing. This is not supported. Aborting.");
                return MapResult();
            }
            if (!ResourceSettingsChecker::checkMapRequest(request, buffer.getUsage(), buffer.isTextureMode(), nameView))
                return MapResult();

            Dx12Buffer* target = &buffer;
            const D3D12_HEAP_TYPE heap = heapOf(buffer);
            // The CPU cannot map a default heap, so it takes the staging path. A readback heap is
            // mapped directly, and for the other heaps the settings checker decides from usage and
            // access flags.
            if (heap == D3D12_HEAP_TYPE_DEFAULT ||
                (heap != D3D12_HEAP_TYPE_READBACK &&
                 ResourceSettingsChecker::needsStagingCopyForMap(request, buffer.getUsage(), buffer.getCpuAccessFlags(),
                                                                 nameView)))
                target = createMapStaging(buffer, request);
            if (target == nullptr)
                return MapResult();

            // The state is filled in before Map is called, so that endMap can delete the staging
            // buffer if the call fails.
            state.target = target;
            state.type = request._type;
            state.subresource = request._arrayIndex;
            void* mapped = nullptr;
            // An empty read range tells the driver that the CPU will not read, while a null range
            // means it may read the whole subresource.
            const D3D12_RANGE nothingRead = {0, 0};
            // A staging buffer has just subresource 0, even when it stands for subresource 5 of a
            // texture.
            const UINT subresource = target == &buffer ? request._arrayIndex : 0;
            if (FAILED(
                    target->getResource()->Map(subresource, reads(request._type) ? nullptr : &nothingRead, &mapped)) ||
                mapped == nullptr)
            {
                logDx12BufferMapper("Failed map operation on resource '" + name +
                                    "'. Check that resource has right accesses (STAGING, CPU_READ or CPU_WRITE)");
                endMap(buffer);
                return MapResult();
            }
            state.pointer = static_cast<unsigned char*>(mapped);
            uint64_t total = 0;
            const D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint = footprintOf(buffer, request._arrayIndex, &total);
            MapResult result;
            result._data = state.pointer;
            result._rowPitch = footprint.Footprint.RowPitch;
            result._depthPitch = footprint.Footprint.RowPitch * footprint.Footprint.Height;
            return result;
        }

        void Dx12BufferMapper::unmap(Dx12Buffer& buffer, const UnmapRequestDescriptor& request)
        {
            Dx12MapState& state = buffer.getMapState();
            if (state.target == nullptr)
                return;
            const std::string name = nameOf(buffer);
            // An end below the begin means no usable range: Unmap then gets null, which counts as
            // the whole subresource written. Begin 0 and end 0 is a valid empty range and tells
            // Unmap that nothing was written.
            const D3D12_RANGE written = {request._writtenBegin, request._writtenEnd};
            const bool hasRange = request._writtenEnd >= request._writtenBegin;

            if (state.target != &buffer && state.type == MAP_READ_WRITE)
            {
                // The bytes sit in a readback staging buffer: they go back through an upload one.
                Dx12Buffer* staging = state.target;
                const uint64_t size = staging->getDescription().Width;
                Dx12Buffer* upload = &buffer;
                // A buffer outside the default heap is mapped itself: upload stays equal to
                // &buffer and the bytes go straight into it, with no further GPU copy.
                if (heapOf(buffer) == D3D12_HEAP_TYPE_DEFAULT)
                {
                    Dx12ManagedBufferRequest description;
                    description.size = static_cast<uint32_t>(size);
                    description.initialState = D3D12_RESOURCE_STATE_GENERIC_READ;
                    description.memoryType = MEMORY_UPLOAD;
                    upload = Dx12MemoryManager::getInstanceRef().createBuffer(description);
                }
                void* mapped = nullptr;
                // After either failure below, state.target is still the readback buffer: the code
                // after this block unmaps it, the heap check skips the copy back, and endMap
                // deletes it.
                if (upload == nullptr)
                {
                    logDx12BufferMapper(
                        "Buffer mapped with READ_WRITE request. However, allocation of UPLOAD buffer to upload data "
                        "back to GPU failed. WRITE "
                        "operation will have no effect. [" +
                        name + "]");
                }
                else if (FAILED(
                             upload->getResource()->Map(upload == &buffer ? state.subresource : 0, nullptr, &mapped)) ||
                         mapped == nullptr)
                {
                    logDx12BufferMapper(
                        "Could not map staging buffer for READ_WRITE operation for some reason. WRITE operation will "
                        "have no effect. [" +
                        name + "]");
                    if (upload != &buffer)
                        delete upload;
                }
                else
                {
                    // This has to come before the Unmap and delete, because state.pointer points
                    // into the staging buffer. Afterwards the upload buffer is the target, so the
                    // common code below works on it.
                    std::memcpy(mapped, state.pointer, static_cast<size_t>(size));
                    staging->getResource()->Unmap(0, nullptr);
                    delete staging;
                    state.target = upload;
                    state.pointer = static_cast<unsigned char*>(mapped);
                }
            }

            Dx12Buffer* target = state.target;
            target->getResource()->Unmap(target == &buffer ? state.subresource : 0, hasRange ? &written : nullptr);
            // The copy takes the whole staging contents whatever range was reported, so bytes that
            // a write-only caller left unwritten replace the buffer's too. Read maps, direct maps
            // and a readback target skip it.
            if (state.type != MAP_READ && target != &buffer && heapOf(*target) != D3D12_HEAP_TYPE_READBACK)
                copySubresource(buffer, *target, state.subresource, false,
                                static_cast<uint32_t>(target->getDescription().Width));
            endMap(buffer);
        }

        void Dx12BufferMapper::endMap(Dx12Buffer& buffer)
        {
            Dx12MapState& state = buffer.getMapState();
            // In a direct map the target is the buffer itself, which must survive the unmap; only
            // a staging buffer is deleted.
            if (state.target != nullptr && state.target != &buffer)
                delete state.target;
            state = Dx12MapState();
        }
    }
}
