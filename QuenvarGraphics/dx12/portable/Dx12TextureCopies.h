#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        // One side of a texture copy: a subresource of a texture, or a footprint laid out in a buffer.
        struct QV_GRAPHICS_API Dx12TextureCopyLocationDesc
        {
            static constexpr uint32_t SUBRESOURCE_INDEX = 0;
            static constexpr uint32_t PLACED_FOOTPRINT = 1;

            int resourceHandle = 0;
            uint32_t copyType = SUBRESOURCE_INDEX;
            // The subresource for SUBRESOURCE_INDEX, the footprint's byte offset for PLACED_FOOTPRINT.
            uint32_t subresourceOrOffset = 0;
            uint32_t width = 0;
            uint32_t height = 0;
            uint32_t depth = 0;
            uint32_t rowPitch = 0;
            uint32_t format = 0;

            static Dx12TextureCopyLocationDesc subresource(int handle, uint32_t index);
            static Dx12TextureCopyLocationDesc footprint(int handle, const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& placed);
        };

        class QV_GRAPHICS_API Dx12ResourceEngineInternals
        {
        public:
            // The caller has set the location's resource; an unknown copy type is logged and leaves the rest.
            static void fillTextureCopyLocation(D3D12_TEXTURE_COPY_LOCATION& location, const Dx12TextureCopyLocationDesc& description);
        };

        // The source box of a partial texture copy; false when the whole subresource is copied (an all-zero
        // box). An axis left at 0 to 0 covers the source subresource's extent at its mip, so the box never
        // reaches outside that subresource.
        QV_GRAPHICS_API bool textureCopyBoxOf(const D3D12_RESOURCE_DESC& source, uint32_t sourceSubresource,
                                              const ResourceGpuCopyDescriptor& descriptor, D3D12_BOX* box);

        // One subresource's CPU bytes; no data uploads as zeros.
        struct Dx12CpuSlice
        {
            std::vector<unsigned char> bytes;
            uint32_t rowSize = 0;
        };

        // Lays the slices out in staging memory by the device's footprints: a row pitch equal to the CPU row
        // size in one piece, shorter CPU rows row by row. Never reads past a slice's bytes; what they do not
        // cover stays zero.
        QV_GRAPHICS_API void layoutCpuSlices(unsigned char* staging, size_t stagingSize, const std::vector<Dx12CpuSlice>& slices,
                                             const D3D12_PLACED_SUBRESOURCE_FOOTPRINT* footprints, const UINT* rowCounts,
                                             const UINT64* rowSizes);
    }
}
