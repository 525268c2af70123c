#pragma once

#include <functional>

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Buffer;

        // CPU access to a buffer's GPU memory. Upload and readback heaps that allow the access are mapped
        // directly; a default heap cannot be, so a staging buffer is mapped in its place, filled by a GPU copy
        // for reading and copied back at the unmap for writing. One map at a time per buffer.
        class QV_GRAPHICS_API Dx12BufferMapper
        {
        public:
            static MapResult map(Dx12Buffer& buffer, const MapRequestDescriptor& request);
            // Nothing without a map in progress.
            static void unmap(Dx12Buffer& buffer, const UnmapRequestDescriptor& request);
            // A staging buffer for the map, named after the buffer; filled with the buffer's bytes for reads.
            static Dx12Buffer* createMapStaging(Dx12Buffer& buffer, const MapRequestDescriptor& request);
            // Deletes a staging target and forgets the map.
            static void endMap(Dx12Buffer& buffer);
            // Copies bytes from one buffer to another through the resource engine and waits for it; the count
            // is bounded by both buffers.
            static void copyNow(Dx12Buffer& destination, Dx12Buffer& source, uint32_t destinationOffset,
                                uint32_t sourceOffset, uint32_t byteCount);
            // The same around the copies that queueCopy queues between the destination and source handles.
            static void copyNow(Dx12Buffer& destination, Dx12Buffer& source,
                                const std::function<void(int destinationHandle, int sourceHandle)>& queueCopy);
        };
    }
}
