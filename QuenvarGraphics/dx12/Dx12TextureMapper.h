#pragma once

#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>

#include <cstdint>
#include <memory>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Texture;
        struct Dx12TextureLoadTicket;

        // CPU access to one subresource (array slice, mip) of a texture, through its holder's buffer map. A
        // depth-stencil format's two planes are seen as one image of four bytes a texel: three of depth, then
        // the stencil byte.
        class QV_GRAPHICS_API Dx12TextureMapper
        {
        public:
            static MapResult map(Dx12Texture& texture, const MapRequestDescriptor& request);
            // Nothing without a map in progress.
            static void unmap(Dx12Texture& texture, const UnmapRequestDescriptor& request);
        };

        // Prepares the GPU generation of a texture's mips: one shader view per source mip and one render view
        // per generated mip and array slice, handed to the mip generator after the copies already submitted.
        class QV_GRAPHICS_API Dx12TextureMipGenerator
        {
        public:
            // False, with nothing made, when there is nothing to generate from firstMip on or a heap fails. The
            // queued request is given back when asked for; the engine owns it.
            static bool requestMipGeneration(Dx12Texture& texture, uint32_t firstMip, class Dx12TextureMipsRequest** queued = nullptr);
        };

        // The mips of one texture to render, with the views they are rendered through. When it finishes a
        // load, a texture that has since been unloaded or destroyed is not touched.
        class QV_GRAPHICS_API Dx12TextureMipsRequest : public Dx12ResourceEngineRequest
        {
        public:
            Dx12TextureMipsRequest(std::shared_ptr<Dx12TextureLoadTicket> ticket, ID3D12Resource* resource,
                                   ID3D12DescriptorHeap* shaderResourceViewHeap, ID3D12DescriptorHeap* renderTargetViewHeap,
                                   uint32_t generatedMips, uint32_t firstSourceMip, bool finishLoad);
            ~Dx12TextureMipsRequest() override;
            // The upload it waited for is done: the mip generator draws it next.
            REQUEST_RESULT afterCopyFence() override;
            REQUEST_RESULT afterDirectFence() override;

            ID3D12DescriptorHeap* getShaderResourceViewHeap() const { return _shaderResourceViewHeap; }
            ID3D12DescriptorHeap* getRenderTargetViewHeap() const { return _renderTargetViewHeap; }
            uint32_t getGeneratedMips() const { return _generatedMips; }
            uint32_t getFirstSourceMip() const { return _firstSourceMip; }
            bool getFinishLoad() const { return _finishLoad; }
            ID3D12Resource* getResource() const { return _resource; }
            // Null once the load it was made for was given up.
            Dx12Texture* getTexture() const;

        private:
            std::shared_ptr<Dx12TextureLoadTicket> _ticket;
            ID3D12Resource* _resource;
            ID3D12DescriptorHeap* _shaderResourceViewHeap;
            ID3D12DescriptorHeap* _renderTargetViewHeap;
            uint32_t _generatedMips;
            uint32_t _firstSourceMip;
            bool _finishLoad;
        };
    }
}
