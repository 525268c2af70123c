#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>

#include <cstdint>
#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        // What a GPU copy needs to know of one of its sides: the check and the byte ranges depend on the
        // descriptions alone, so that they are the same on every device and tested without one.
        struct Dx12CopySide
        {
            std::string name;
            D3D12_RESOURCE_DESC description;
            bool inReadbackHeap;
        };

        // The bytes a partial copy between two buffers moves.
        struct Dx12BufferCopyRange
        {
            uint32_t sourceOffset;
            uint32_t destinationOffset;
            uint32_t byteCount;
        };

        // How a checked copy reaches the GPU.
        enum class Dx12GpuCopyKind
        {
            WHOLE_RESOURCE,
            BUFFER_RANGE,
            TEXTURE_SUBRESOURCES,
            TEXTURE_TO_BUFFER,
            BUFFER_TO_TEXTURE,
            UNSUPPORTED
        };

        class QV_GRAPHICS_API Dx12BufferSettingsHelper
        {
        public:
            // Logs the first reason the copy cannot be made and refuses it; nothing is changed either way.
            static bool checkGpuCopy(const Dx12CopySide& destination, const Dx12CopySide& source,
                                     const ResourceGpuCopyDescriptor& descriptor);

            static uint32_t subresourceCountOf(const D3D12_RESOURCE_DESC& description);
        };

        // The kind of copy a checked descriptor asks for; the unsupported pairs are logged here.
        QV_GRAPHICS_API Dx12GpuCopyKind gpuCopyKindOf(const D3D12_RESOURCE_DESC& destination, const D3D12_RESOURCE_DESC& source,
                                      const ResourceGpuCopyDescriptor& descriptor);

        // The bytes of a checked partial buffer copy. A buffer is one row, so the box's x range alone counts;
        // an empty range copies from the offsets to the end of the shorter buffer, and no range reaches past
        // either buffer.
        QV_GRAPHICS_API Dx12BufferCopyRange bufferCopyRangeOf(const D3D12_RESOURCE_DESC& destination, const D3D12_RESOURCE_DESC& source,
                                              const ResourceGpuCopyDescriptor& descriptor);
    }
}
