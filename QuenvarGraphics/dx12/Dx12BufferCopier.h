#pragma once

#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequest.h>

#include <cstddef>
#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <cstdint>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Buffer;

        // Puts a buffer's CPU data into its GPU memory: through a direct map for upload and readback heaps, and
        // through an upload staging buffer and a GPU copy in the next engine pass for a default heap. At most
        // the data's size is read, never past it; what it does not cover is written as zeros.
        class QV_GRAPHICS_API Dx12BufferCopier
        {
        public:
            static void copyCpuData(Dx12Buffer& buffer, const void* data, size_t size);
            // Queues the copy a checked descriptor asks for between two registered handles: whole resources,
            // buffer ranges, texture subresources, or a texture subresource to or from a footprint in a buffer.
            static void queueGpuCopy(int destinationHandle, int sourceHandle, const Dx12Buffer& destination,
                                     const Dx12Buffer& source, const ResourceGpuCopyDescriptor& descriptor);
        };

        // The layout of one subresource as the device copies it into a buffer at offset 0 (total: its bytes).
        QV_GRAPHICS_API D3D12_PLACED_SUBRESOURCE_FOOTPRINT subresourceFootprintOf(const D3D12_RESOURCE_DESC& description,
                                                                                  uint32_t subresource, uint64_t* total = nullptr);

        // Writes bytes into a staging handle's buffer when the copy queue reaches it. The bytes are copied
        // when the request is made, so the caller's memory may go as soon as the buffer's load returns.
        class QV_GRAPHICS_API Dx12CpuToGpuBufferCopyRequest : public Dx12ResourceEngineRequest
        {
        public:
            // byteCount bytes from data + sourceOffset (those that lie within size) go to destinationOffset.
            Dx12CpuToGpuBufferCopyRequest(const void* data, size_t size, int stagingHandle, uint32_t byteCount,
                                          uint32_t sourceOffset, uint32_t destinationOffset);
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList*) override;

        private:
            std::vector<unsigned char> _bytes;
            int _stagingHandle;
            uint32_t _destinationOffset;
        };

        // Copies one resource into another of the same description.
        class QV_GRAPHICS_API Dx12GpuToGpuResourceCopyRequest : public Dx12ResourceEngineRequest
        {
        public:
            Dx12GpuToGpuResourceCopyRequest(int sourceHandle, int destinationHandle)
            : _sourceHandle(sourceHandle)
            , _destinationHandle(destinationHandle)
            {
            }
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList* list) override;

        private:
            int _sourceHandle;
            int _destinationHandle;
        };

        // Copies bytes between the buffers of two handles; the count is bounded by both buffers.
        class QV_GRAPHICS_API Dx12GpuToGpuBufferCopyRequest : public Dx12ResourceEngineRequest
        {
        public:
            Dx12GpuToGpuBufferCopyRequest(uint32_t sourceOffset, uint32_t destinationOffset, uint32_t byteCount,
                                          int sourceHandle, int destinationHandle)
            : _sourceOffset(sourceOffset)
            , _destinationOffset(destinationOffset)
            , _byteCount(byteCount)
            , _sourceHandle(sourceHandle)
            , _destinationHandle(destinationHandle)
            {
            }
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList* list) override;

        private:
            uint32_t _sourceOffset;
            uint32_t _destinationOffset;
            uint32_t _byteCount;
            int _sourceHandle;
            int _destinationHandle;
        };
    }
}
