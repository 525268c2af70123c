#pragma once

#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/gles/GlTypes.h>
#include <QuenvarImages/Image.h>

namespace qvGraphics::gles
{
    // One GL texture object (2D, 2D array or cube map) built from the description and the CPU slices at load.
    class QV_GRAPHICS_API GlesTexture : public Texture
    {
    public:
        GlesTexture();
        ~GlesTexture() override;

        bool load() override;
        void unload() override;

        unsigned int getWidth() const override { return _width; }
        unsigned int getHeight() const override { return _height; }
        unsigned int getDepthOrArraySize() const override { return _depthOrArraySize; }
        unsigned int getMips() const override { return _mipLevels; }
        FORMAT getTextureFormat() const override { return _format; }
        BUFFER_CPU_ACCESS_FLAG getCpuAccessFlags() const override { return _cpuAccess; }
        BUFFER_USAGE getTextureUsage() const override { return _usage; }
        BUFFER_BIND_FLAG getBindFlags() const override { return _bindFlags; }
        RESOURCE_MISC_FLAG getMiscFlags() const override { return _miscFlags; }
        unsigned int getSampleCount() const override { return 1; }
        unsigned int getSampleQuality() const override { return 1; }
        bool getGenerateMips() const override { return (_miscFlags & RESOURCE_MISC_GENERATE_MIPS) != 0; }
        void setWidth(unsigned int width) override { _width = width; }
        void setHeight(unsigned int height) override { _height = height; }
        void setDepthOrArraySize(unsigned int size) override { _depthOrArraySize = size; }
        void setMips(unsigned int mips) override { _mipLevels = mips; }
        void setTextureFormat(FORMAT format) override { _format = format; }
        void setCpuAccessFlags(BUFFER_CPU_ACCESS_FLAG flags) override { _cpuAccess = flags; }
        void setTextureUsage(BUFFER_USAGE usage) override { _usage = usage; }
        void setBindFlags(BUFFER_BIND_FLAG flags) override { _bindFlags = flags; }
        void setGenerateMips(bool generate) override;
        void copyParams(const Texture& other) override;
        void prepareAsTexture2d() override;
        void prepareAsCubemap() override;
        void generateMips(unsigned int firstMip) override;
        MapResult map(const MapRequestDescriptor& request) override;
        void unmap(const UnmapRequestDescriptor& request) override;
        // Two-dimensional textures of one layer: the region of the source's level (the whole level when the
        // copy is not partial or its region is empty) into this texture's level at the destination point,
        // through a read framebuffer of its own; other kinds are left as they are.
        void copyFrom(Texture* source, const ResourceGpuCopyDescriptor& descriptor) override;

        GLuint getGlName() const { return _glName; }
        // GL_TEXTURE_2D for one layer, GL_TEXTURE_CUBE_MAP for a cube map, GL_TEXTURE_2D_ARRAY otherwise.
        GLenum getGlTarget() const;
        // The level count load builds: the full chain, or the mip-levels field when set and smaller.
        unsigned int getLevelCount() const;

        static GLenum _getGlInternalFormat(FORMAT format);
        static GLenum _getGlPixelFormat(FORMAT format);
        static GLenum _getGlPixelType(FORMAT format);

    protected:
        bool _checkSettings();
        bool _checkSizes(const qvMemory::StringView& name) const;
        qvImages::Image _loadImageFromFile(const qvMemory::StringView& path);

    private:
        void _deleteGlTexture();
        void _upload(GLenum internalFormat, GLenum pixelFormat, GLenum pixelType, unsigned int mips);
        FORMAT _storageFormat() const;
        unsigned int _readBackTexelSize() const;
        void _freeMapping();

        GLuint _glName = 0;
        unsigned int _width = 32;
        unsigned int _height = 32;
        unsigned int _depthOrArraySize = 1;
        unsigned int _mipLevels = 0;
        FORMAT _format = R8G8B8A8_UNORM;
        BUFFER_CPU_ACCESS_FLAG _cpuAccess = CPU_ACCESS_NONE;
        BUFFER_USAGE _usage = USAGE_DEFAULT;
        BUFFER_BIND_FLAG _bindFlags = BIND_SHADER_RESOURCE;
        RESOURCE_MISC_FLAG _miscFlags = RESOURCE_MISC_NONE;
        unsigned char* _mappedBlock = nullptr;
        unsigned int _mappedMip = 0;
        unsigned int _mappedArrayIndex = 0;
        unsigned int _mappedDepthPitch = 0;
        bool _writePending = false;
    };
}
