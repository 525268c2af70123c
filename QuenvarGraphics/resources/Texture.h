#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <QuenvarGraphics/resources/Resource.h>
#include <QuenvarGraphics/resources/TextureCpuData.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>

namespace qvGraphics
{
    struct TextureSourceImage;

    // A 2-D texture, cube map or 3-D texture, possibly an array with a mip chain. This class owns what does
    // not depend on the graphics API (CPU data slices, source image, type, render role, declaration form);
    // sizes, format and flags live in the back-end's description behind the virtual accessors.
    class QV_GRAPHICS_API Texture : public ShaderResource, public qvExport::Exportable
    {
    public:
        Texture();
        Texture(const Texture&) = delete;
        Texture& operator=(const Texture&) = delete;
        ~Texture() override;

        // A non-empty path makes the texture load from that image file.
        void setResourcePath(const qvMemory::StringView& path) override;

        virtual unsigned int getWidth() const = 0;
        virtual unsigned int getHeight() const = 0;
        // Depth for a 3-D texture, array size otherwise (6 for a cube map).
        virtual unsigned int getDepthOrArraySize() const = 0;
        // 0: the full chain.
        virtual unsigned int getMips() const = 0;
        virtual FORMAT getTextureFormat() const = 0;
        virtual BUFFER_CPU_ACCESS_FLAG getCpuAccessFlags() const = 0;
        virtual BUFFER_USAGE getTextureUsage() const = 0;
        virtual BUFFER_BIND_FLAG getBindFlags() const = 0;
        virtual RESOURCE_MISC_FLAG getMiscFlags() const = 0;
        virtual unsigned int getSampleCount() const = 0;
        virtual unsigned int getSampleQuality() const = 0;
        virtual bool getGenerateMips() const = 0;
        // Frees the slices and the source image.
        virtual void freeCpuData();
        virtual void setGammaCorrected(bool gammaCorrected) { _gammaCorrected = gammaCorrected; }
        virtual void setWidth(unsigned int width) = 0;
        virtual void setHeight(unsigned int height) = 0;
        virtual void setDepthOrArraySize(unsigned int size) = 0;
        virtual void setMips(unsigned int mips) = 0;
        virtual void setTextureFormat(FORMAT format) = 0;
        virtual void setCpuAccessFlags(BUFFER_CPU_ACCESS_FLAG flags) = 0;
        virtual void setTextureUsage(BUFFER_USAGE usage) = 0;
        virtual void setBindFlags(BUFFER_BIND_FLAG flags) = 0;
        virtual void setGenerateMips(bool generate) = 0;
        // The creation parameters of another texture.
        virtual void copyParams(const Texture& other) = 0;
        virtual void prepareAsTexture2d() { _texType = TEX_2D; }
        virtual void prepareAsCubemap() { _texType = TEX_CUBEMAP; }
        virtual void prepareAsTexture3d() { _texType = TEX_3D; }
        virtual void setRenderFlag(TEX_RENDER_FLAG flag) { _renderFlag = flag; }
        // Regenerates every level after firstMip from it, on the GPU, now.
        virtual void generateMips(unsigned int firstMip) = 0;
        virtual MapResult map(const MapRequestDescriptor& request) = 0;
        virtual void unmap(const UnmapRequestDescriptor& request) = 0;
        virtual void copyFrom(Texture* source, const ResourceGpuCopyDescriptor& descriptor) = 0;

        // Null before the first slice and after freeCpuData.
        TextureCpuDataDescriptor* getCpuData() const { return _cpuData; }
        unsigned int getCpuSliceCount() const;
        // Levels of a full chain for the current size.
        unsigned int getNeededMipsForSize() const;
        void addCpuDataSlice(const qvMemory::BufferView<unsigned char>& data, unsigned int byteOffset, unsigned int rowByteSize,
                             unsigned int sliceByteSize);
        void addCpuDataSliceCopy(const qvMemory::BufferView<unsigned char>& data, unsigned int byteOffset,
                                 unsigned int rowByteSize, unsigned int sliceByteSize);
        void addCpuDataSliceForward(qvMemory::Buffer&& data, unsigned int byteOffset, unsigned int rowByteSize,
                                    unsigned int sliceByteSize);
        // Borrows the data of the last slice.
        void addCpuDataSliceRelativeToLast(unsigned int byteOffset, unsigned int rowByteSize, unsigned int sliceByteSize);
        // The image becomes the texture's source (the caller's memory, a copy, or the moved image) and the
        // slices are prepared from it.
        void setFromImage(const qvImages::ImageView& image);
        void setFromImageCopy(const qvImages::ImageView& image);
        void setFromImageForward(qvImages::Image&& image);
        // Reads one subresource of the GPU texture back; an image without data when the map fails.
        qvImages::Image convertToImage(int mipLevel, int arrayIndex);
        // A name that matches no format gives FORCE_UINT, passed on as it is.
        void setTextureFormatFromString(const qvMemory::StringView& name);

        TEX_TYPE getTexType() const { return _texType; }
        TEX_RENDER_FLAG getRenderFlag() const { return _renderFlag; }
        bool isFromFile() const { return _fromFile; }
        bool isGammaCorrected() const { return _gammaCorrected; }
        bool isBackBufferTex() const { return _backBufferTex; }
        void setBackBufferTex(bool value) { _backBufferTex = value; }
        void setMightManuallyGenerateMip(bool value) { _mightManuallyGenerateMip = value; }
        bool getMightManuallyGenerateMip() const { return _mightManuallyGenerateMip; }

        void exportClassToTree(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;
        // The largest side a declaration may give: the largest every back-end makes, so that a file loads
        // alike on each; and the levels of a full chain at that side.
        static constexpr unsigned int maxDeclaredSide = 16384;
        static constexpr unsigned int maxDeclaredMipLevels = 15;

    protected:
        // For the back-ends' load: completes the slice list before the GPU texture is created from it
        // (placeholders for missing subresources, derived sizes, shared data); false, logged, when a slice
        // holds too little data.
        bool _prepareCpuDataForLoad();
        bool _prepareFromSourceImage(TextureSourceImage& source);
        // Slices whose data is not empty.
        unsigned int _getFilledCpuSliceCount() const;
        // Index i is below getCpuSliceCount; not checked.
        qvMemory::BufferView<unsigned char> _getCpuSliceData(unsigned int i) const { return _cpuData->_slices[i].getData(); }
        unsigned int _getCpuSliceByteOffset(unsigned int i) const { return _cpuData->_slices[i]._byteOffset; }
        unsigned int _getCpuSliceRowSize(unsigned int i) const { return _cpuData->_slices[i]._rowByteSize; }
        unsigned int _getCpuSliceByteSize(unsigned int i) const { return _cpuData->_slices[i]._sliceByteSize; }
        bool _getCpuSliceDataIsView(unsigned int i) const { return _cpuData->_slices[i]._isView; }
        // The owned bytes move out; the slice is left empty.
        qvMemory::Buffer _getCpuSliceDataTransfer(unsigned int i) { return std::move(_cpuData->_slices[i]._ownedData); }
        TextureSourceImage* _getSourceImage() const { return _sourceImage; }
        // An image handed over already decoded (an asynchronous load decodes on the pool), its slices
        // prepared: a texture read from a file uploads it rather than reading the file again.
        bool _holdsDecodedImage() const { return _sourceImage != nullptr && getCpuSliceCount() != 0; }
        TextureSourceImage& _makeSourceImage();

        TextureCpuDataSlice& _appendSlice(unsigned int byteOffset, unsigned int rowByteSize, unsigned int sliceByteSize);
        void _freeSlices();

        TextureCpuDataDescriptor* _cpuData = nullptr;
        TextureSourceImage* _sourceImage = nullptr;
        TEX_TYPE _texType = TEX_2D;
        TEX_RENDER_FLAG _renderFlag = NO_RENDER;
        bool _fromFile = false;
        bool _gammaCorrected = true;
        bool _backBufferTex = false;
        bool _mightManuallyGenerateMip = false;
    };
}
