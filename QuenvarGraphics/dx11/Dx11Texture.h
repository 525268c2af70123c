#pragma once

#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>
#include <QuenvarGraphics/dx11/Dx11MapState.h>
#include <QuenvarGraphics/dx11/Dx11ResourceViews.h>

#include <memory>

namespace qvGraphics
{
    namespace dx11
    {
        // A 2-D texture (also arrays and cube maps) or a 3-D texture. Its settings are the Direct3D
        // description, exactly one of the two at a time; load checks them, creates the texture with its CPU
        // data, completes the mip chain on the GPU when asked and creates the views the back-end binds.
        class QV_GRAPHICS_API Dx11Texture : public Texture
        {
        public:
            Dx11Texture();
            ~Dx11Texture() override;

            bool load() override;
            void unload() override;

            unsigned int getWidth() const override;
            unsigned int getHeight() const override;
            unsigned int getDepthOrArraySize() const override;
            unsigned int getMips() const override;
            FORMAT getTextureFormat() const override;
            BUFFER_CPU_ACCESS_FLAG getCpuAccessFlags() const override;
            BUFFER_USAGE getTextureUsage() const override;
            BUFFER_BIND_FLAG getBindFlags() const override;
            RESOURCE_MISC_FLAG getMiscFlags() const override;
            // A 3-D texture reports 1 and 1.
            unsigned int getSampleCount() const override;
            unsigned int getSampleQuality() const override;
            bool getGenerateMips() const override { return _generateMips; }
            void setWidth(unsigned int width) override;
            void setHeight(unsigned int height) override;
            void setDepthOrArraySize(unsigned int size) override;
            void setMips(unsigned int mips) override;
            void setTextureFormat(FORMAT format) override;
            void setCpuAccessFlags(BUFFER_CPU_ACCESS_FLAG flags) override;
            void setTextureUsage(BUFFER_USAGE usage) override;
            void setBindFlags(BUFFER_BIND_FLAG flags) override;
            void setGenerateMips(bool generate) override { _generateMips = generate; }
            // Another Dx11Texture's description.
            void copyParams(const Texture& other) override;
            void prepareAsTexture2d() override;
            void prepareAsCubemap() override;
            void prepareAsTexture3d() override;
            void generateMips(unsigned int firstMip) override;
            MapResult map(const MapRequestDescriptor& request) override;
            void unmap(const UnmapRequestDescriptor& request) override;
            void copyFrom(Texture* source, const ResourceGpuCopyDescriptor& descriptor) override;

            // The created texture: the 2-D one when the description is 2-D, else the 3-D one.
            ID3D11Resource* getTextureResource() const;
            // Takes one reference over; the description is read from the texture. The swap chain's buffers.
            void setExternalTexture(ID3D11Texture2D* texture);
            bool isExternal() const { return _external; }
            const D3D11_TEXTURE2D_DESC* getDescription2d() const { return _description2d.get(); }
            const D3D11_TEXTURE3D_DESC* getDescription3d() const { return _description3d.get(); }
            const Dx11ResourceViews& getViews() const { return _views; }
            // The view shaders read: sRGB when gamma corrected; null while unloaded.
            ID3D11ShaderResourceView* getShaderResourceView() const;
            // Subresource of an array entry and mip level: mip + mip count x entry.
            unsigned int getSubresourceIndex(unsigned int arrayIndex, unsigned int mip) const;
            // MipLevels when set and not above a full chain, else the full chain.
            unsigned int getEffectiveMipCount() const;

        private:
            // Fields shared by both descriptions, so that one accessor serves either.
            template <class Get>
            auto _read(Get get) const
            {
                return _description2d ? get(*_description2d) : get(*_description3d);
            }
            template <class Set>
            void _write(Set set)
            {
                if (_description2d)
                    set(*_description2d);
                else
                    set(*_description3d);
            }

            bool _checkSettings();
            // Decodes the resource path's image into the CPU slices; false, logged, when it cannot.
            bool _loadSourceImage();
            bool _createTexture();
            bool _create2d();
            bool _create3d();
            bool _createViews();
            bool _createShaderResourceViews();
            bool _createRenderTargetViews();
            bool _createDepthStencilView();
            void _generateMipsFrom(unsigned int firstMip);
            // Full chain of one array entry for the current size (depth counts for a 3-D texture), limited
            // to MipLevels when set.
            unsigned int _chainLength() const;
            D3D11_SRV_DIMENSION _shaderResourceDimension() const;
            void _log(const qvMemory::StringView& message) const;

            std::unique_ptr<D3D11_TEXTURE2D_DESC> _description2d;
            std::unique_ptr<D3D11_TEXTURE3D_DESC> _description3d;
            ComPtr<ID3D11Texture2D> _texture2d;
            ComPtr<ID3D11Texture3D> _texture3d;
            Dx11MapState<Dx11Texture> _map;
            Dx11ResourceViews _views;
            bool _external = false;
            bool _generateMips = false;
        };
    }
}
