#pragma once

#include <QuenvarGraphics/Texture.h>

#include <testSupport/nullGraphics/NullResources.h>

namespace qvTestSupport
{
    // A texture whose description is plain fields.
    class NullTexture : public NullLoadable<qvGraphics::Texture>
    {
    public:
        unsigned int getWidth() const override { return width; }
        unsigned int getHeight() const override { return height; }
        unsigned int getDepthOrArraySize() const override { return depthOrArraySize; }
        unsigned int getMips() const override { return mips; }
        qvGraphics::FORMAT getTextureFormat() const override { return format; }
        qvGraphics::BUFFER_CPU_ACCESS_FLAG getCpuAccessFlags() const override { return cpuAccess; }
        qvGraphics::BUFFER_USAGE getTextureUsage() const override { return usage; }
        qvGraphics::BUFFER_BIND_FLAG getBindFlags() const override { return bind; }
        qvGraphics::RESOURCE_MISC_FLAG getMiscFlags() const override { return misc; }
        unsigned int getSampleCount() const override { return 1; }
        unsigned int getSampleQuality() const override { return 0; }
        bool getGenerateMips() const override { return generateMipsFlag; }
        void setWidth(unsigned int value) override { width = value; }
        void setHeight(unsigned int value) override { height = value; }
        void setDepthOrArraySize(unsigned int value) override { depthOrArraySize = value; }
        void setMips(unsigned int value) override { mips = value; }
        void setTextureFormat(qvGraphics::FORMAT value) override { format = value; }
        void setCpuAccessFlags(qvGraphics::BUFFER_CPU_ACCESS_FLAG value) override { cpuAccess = value; }
        void setTextureUsage(qvGraphics::BUFFER_USAGE value) override { usage = value; }
        void setBindFlags(qvGraphics::BUFFER_BIND_FLAG value) override { bind = value; }
        void setGenerateMips(bool value) override { generateMipsFlag = value; }
        void copyParams(const qvGraphics::Texture& other) override
        {
            width = other.getWidth();
            height = other.getHeight();
            depthOrArraySize = other.getDepthOrArraySize();
            mips = other.getMips();
            format = other.getTextureFormat();
            usage = other.getTextureUsage();
            cpuAccess = other.getCpuAccessFlags();
            bind = other.getBindFlags();
            misc = other.getMiscFlags();
        }
        void prepareAsCubemap() override
        {
            Texture::prepareAsCubemap();
            depthOrArraySize = 6;
        }
        void generateMips(unsigned int firstMip) override
        {
            NullGraphicsJournal::instance().record("generateMips " + textOf(getResourceName()) + " " + std::to_string(firstMip));
        }
        qvGraphics::MapResult map(const qvGraphics::MapRequestDescriptor&) override { return qvGraphics::MapResult(); }
        void unmap(const qvGraphics::UnmapRequestDescriptor&) override {}
        void copyFrom(qvGraphics::Texture*, const qvGraphics::ResourceGpuCopyDescriptor&) override {}

        unsigned int width = 1;
        unsigned int height = 1;
        unsigned int depthOrArraySize = 1;
        unsigned int mips = 0;
        qvGraphics::FORMAT format = qvGraphics::R8G8B8A8_UNORM;
        qvGraphics::BUFFER_CPU_ACCESS_FLAG cpuAccess = qvGraphics::CPU_ACCESS_NONE;
        qvGraphics::BUFFER_USAGE usage = qvGraphics::USAGE_DEFAULT;
        qvGraphics::BUFFER_BIND_FLAG bind = qvGraphics::BIND_SHADER_RESOURCE;
        qvGraphics::RESOURCE_MISC_FLAG misc = qvGraphics::RESOURCE_MISC_NONE;
        bool generateMipsFlag = false;
    };
}
