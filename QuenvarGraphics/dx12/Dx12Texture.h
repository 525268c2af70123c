#pragma once

#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/portable/Dx12TextureDescriptions.h>
#include <QuenvarGraphics/resources/Texture.h>

#include <cstdint>
#include <memory>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Texture;

        // What the rest of the back-end reads to bind and track a texture. The heaps are CPU-only; binding
        // copies from them. Shader view 0 is linear, 1 sRGB.
        struct Dx12TextureViews
        {
            ID3D12Resource* resource = nullptr;
            ID3D12DescriptorHeap* renderTargetViewHeap = nullptr;
            ID3D12DescriptorHeap* depthStencilViewHeap = nullptr;
            ID3D12DescriptorHeap* shaderResourceViewHeap = nullptr;
            uint32_t resourceState = 0;
            // Taken anew whenever resource is set, never given twice: a view written for one resource is not
            // taken for another that came to the same address.
            uint64_t resourceStamp = 0;
        };

        // The load a queued request was made for. Unloading or destroying the texture forgets it, so a request
        // still queued finds no texture and finishes without touching one that no longer waits for it.
        struct Dx12TextureLoadTicket
        {
            Dx12Texture* texture = nullptr;
        };

        // The back-end's texture. Its resource, memory and description live in a buffer in texture mode, so
        // textures and buffers share one creation and release path; the texture adds the typed views, the
        // clear values, the upload of its CPU slices through the resource engine and its view record.
        class QV_GRAPHICS_API Dx12Texture : public Texture
        {
        public:
            Dx12Texture();
            ~Dx12Texture() override;

            bool load() override;
            void unload() override;

            unsigned int getWidth() const override { return static_cast<unsigned int>(_description().Width); }
            unsigned int getHeight() const override { return _description().Height; }
            unsigned int getDepthOrArraySize() const override { return _description().DepthOrArraySize; }
            unsigned int getMips() const override { return _description().MipLevels; }
            FORMAT getTextureFormat() const override { return static_cast<FORMAT>(_description().Format); }
            BUFFER_CPU_ACCESS_FLAG getCpuAccessFlags() const override { return _holder.getCpuAccessFlags(); }
            BUFFER_USAGE getTextureUsage() const override { return _holder.getUsage(); }
            BUFFER_BIND_FLAG getBindFlags() const override { return _holder.getBindFlags(); }
            RESOURCE_MISC_FLAG getMiscFlags() const override { return _holder.getMiscFlags(); }
            unsigned int getSampleCount() const override { return _description().SampleDesc.Count; }
            unsigned int getSampleQuality() const override { return _description().SampleDesc.Quality; }
            bool getGenerateMips() const override { return (getMiscFlags() & RESOURCE_MISC_GENERATE_MIPS) != 0; }
            // The slices are freed once the copies queued before have read them.
            void freeCpuData() override;
            void setGammaCorrected(bool gammaCorrected) override;
            void setWidth(unsigned int width) override { _holder.getDescription().Width = width; }
            void setHeight(unsigned int height) override { _holder.getDescription().Height = height; }
            void setDepthOrArraySize(unsigned int size) override;
            void setMips(unsigned int mips) override;
            void setTextureFormat(FORMAT format) override;
            void setCpuAccessFlags(BUFFER_CPU_ACCESS_FLAG flags) override { _holder.setCpuAccessFlags(flags); }
            void setTextureUsage(BUFFER_USAGE usage) override { _holder.setUsage(usage); }
            void setBindFlags(BUFFER_BIND_FLAG flags) override { _holder.setBindFlags(flags); }
            void setGenerateMips(bool generate) override;
            void copyParams(const Texture& other) override;
            void prepareAsTexture2d() override;
            void prepareAsCubemap() override;
            void prepareAsTexture3d() override;
            void generateMips(unsigned int sourceMip) override;
            MapResult map(const MapRequestDescriptor& request) override;
            void unmap(const UnmapRequestDescriptor& request) override;
            void copyFrom(Texture* source, const ResourceGpuCopyDescriptor& descriptor) override;

            // Creates the views and ends the load: at once without CPU data, after the upload otherwise.
            bool postLoad();
            // Makes the texture stand for a swap chain's buffer, viewed through the context's heap.
            void _setFromSwapChainBuffer(ID3D12Resource* buffer, ID3D12DescriptorHeap* renderTargetViewHeap);
            // Points the holder at the buffer drawn next.
            void _repointSwapChainBuffer(ID3D12Resource* current);
            bool canGenerateMips() const;
            // The record the views of textures not on the GPU yet are copied from; null until published.
            static void setDefaultViews(const Dx12TextureViews* flat, const Dx12TextureViews* cube);

            const Dx12TextureViews& getViews() const { return *_views; }
            // The state the views' resource is tracked in, written as recorded barriers take effect.
            void setViewsResourceState(uint32_t state) { _views->resourceState = state; }
            Dx12Buffer& getHolder() { return _holder; }
            const Dx12Buffer& getHolder() const { return _holder; }
            // The buffer maps read; for a swap chain's texture the one drawn this frame, so that a frame read
            // back before its present is that frame and not the one presented before it.
            Dx12Buffer& getMappedHolder() { return _holder; }
            uint64_t getTargetKey() const { return _targetKey; }
            bool isReloadPending() const { return _reloadPending; }
            bool isDiscardPending() const { return _discardPending; }
            void setDiscardPending(bool value) { _discardPending = value; }
            bool wrapsSwapChain() const { return _swapChainWrap; }
            uint32_t getEffectiveMipCount() const { return effectiveMipsOf(_description(), _texType); }
            uint32_t getAddressedSlices() const { return addressedSlicesOf(_description(), _texType); }
            // The texture's description and flags as the portable checks take them.
            Dx12TextureSettings settings() const;

            // Ends a load whose upload has finished: a pending reload starts again; mips still to generate
            // from firstMipToGenerate on leave the end to the mip request; otherwise the views are made.
            void _finishUpload(uint32_t firstMipToGenerate);
            // Ends a load whose last GPU work has finished: a pending reload starts again, otherwise the views
            // are made. False when the texture is left unloaded.
            bool _finishLoad();
            // The ticket the requests of the running load carry; made when none is.
            std::shared_ptr<Dx12TextureLoadTicket> _loadTicket();

        private:
            const D3D12_RESOURCE_DESC& _description() const { return _holder.getDescription(); }
            bool _readSourceFile();
            bool _createResource();
            void _uploadCpuData();
            bool _createShaderResourceHeap();
            ID3D12DescriptorHeap* _createRenderTargetHeap();
            ID3D12DescriptorHeap* _createDepthStencilHeap();
            bool _automaticMips() const;
            void _copyTemplate();
            void _forgetLoad();

            std::unique_ptr<Dx12TextureViews> _views;
            Dx12Buffer _holder;
            std::shared_ptr<Dx12TextureLoadTicket> _ticket;
            uint64_t _targetKey = 0;
            bool _swapChainWrap = false;
            bool _hasCpuData = false;
            bool _reloadPending = false;
            bool _discardPending = false;
        };
    }
}
