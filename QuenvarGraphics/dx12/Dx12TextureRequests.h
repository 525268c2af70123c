#pragma once

#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/dx12/portable/Dx12TextureCopies.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        struct Dx12TextureLoadTicket;

        // Lays a texture's CPU slices out in a staging handle's buffer by the device's footprints of the
        // texture's subresources. The bytes are copied when the request is made, so the texture may free its
        // CPU data, or go, before the copy queue reaches it.
        class QV_GRAPHICS_API Dx12CpuToGpuTextureCopyRequest : public Dx12ResourceEngineRequest
        {
        public:
            // One slice per subresource, first subresource on, mips × array size of them.
            Dx12CpuToGpuTextureCopyRequest(std::vector<Dx12CpuSlice> slices, const D3D12_RESOURCE_DESC& texture, int stagingHandle,
                                           uint32_t firstSubresource, uint32_t mipCount, uint32_t arraySize);
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList*) override;

        private:
            std::vector<Dx12CpuSlice> _slices;
            D3D12_RESOURCE_DESC _texture;
            int _stagingHandle;
            uint32_t _firstSubresource;
            uint32_t _mipCount;
            uint32_t _arraySize;
        };

        // Copies a texture region between two handles' resources, each side a subresource or a footprint in
        // a buffer.
        class QV_GRAPHICS_API Dx12GpuToGpuTextureCopyRequest : public Dx12ResourceEngineRequest
        {
        public:
            Dx12GpuToGpuTextureCopyRequest(uint32_t x, uint32_t y, uint32_t z, const ResourceGpuCopyDescriptor& box,
                                           const Dx12TextureCopyLocationDesc& source, const Dx12TextureCopyLocationDesc& destination);
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList* list) override;

        private:
            uint32_t _x;
            uint32_t _y;
            uint32_t _z;
            ResourceGpuCopyDescriptor _box;
            Dx12TextureCopyLocationDesc _source;
            Dx12TextureCopyLocationDesc _destination;
        };

        // Ends a texture's load once its upload has completed; a load the texture has since given up on
        // finishes without touching it (logged).
        class QV_GRAPHICS_API Dx12TexturePostDataUploadRequest : public Dx12ResourceEngineRequest
        {
        public:
            Dx12TexturePostDataUploadRequest(std::shared_ptr<Dx12TextureLoadTicket> ticket, uint32_t firstMipToGenerate)
            : _ticket(std::move(ticket))
            , _firstMipToGenerate(firstMipToGenerate)
            {
            }
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList*) override { return handOverAfterCopy(this); }
            REQUEST_RESULT afterCopyFence() override;

        private:
            std::shared_ptr<Dx12TextureLoadTicket> _ticket;
            uint32_t _firstMipToGenerate;
        };
    }
}
