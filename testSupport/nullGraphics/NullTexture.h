/*
 * Imitates the whole life of a texture in main memory, so that tests can check uploads, copies and
 * mappings byte by byte. Setters only change the description; load() in NullLoadable calls
 * backEndLoad(), which checks the settings, gets the CPU slices ready and has upload() build the
 * subresources. Mapping, copying and gpuBytes() then work on those arrays. They share one
 * numbering, array entry * levels + mip, so levels has to stay as the last upload left it.
 */
#pragma once

#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarResources/ResourceManager.h>

#include <testSupport/nullGraphics/NullGpuMemory.h>
#include <testSupport/nullGraphics/NullResources.h>

#include <algorithm>
#include <cstring>

namespace qvTestSupport
{
    // A texture whose description is plain fields and whose GPU side is a byte array per subresource, loaded
    // as the back-end contract says: creation rules, slice preparation or the image file, upload, CPU data freed
    // after a file load.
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
        // Sample count and quality are fixed: this texture is never multisampled.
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
        // Reads the other texture through its getters, so it may be of any Texture class. The
        // generate-mips flag, the level count and the loaded bytes are not copied; a changed size
        // reaches the bytes only at the next load.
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
            // The base class does its part first; the array size is a field of this class and is
            // set to the six faces of a cube afterwards.
            Texture::prepareAsCubemap();
            depthOrArraySize = 6;
        }
        // Leaves the bytes of all levels as they are; only the request is journaled.
        void generateMips(unsigned int firstMip) override
        {
            NullGraphicsJournal::instance().record("generateMips " + textOf(getResourceName()) + " " + std::to_string(firstMip));
        }
        qvGraphics::MapResult map(const qvGraphics::MapRequestDescriptor& request) override
        {
            // Rejects an entry or mip outside the texture with a default MapResult, before the
            // index is formed. Without the mip test, mip 3 of entry 0 with 3 levels would give
            // index 3, which is mip 0 of entry 1. An array size of 0 counts as 1.
            if (request._arrayIndex >= std::max(depthOrArraySize, 1u) || request._mipIndex >= levels)
                return qvGraphics::MapResult();
            return gpu.map(request, request._arrayIndex * levels + request._mipIndex, usage, cpuAccess, true, getResourceName(), format);
        }
        void unmap(const qvGraphics::UnmapRequestDescriptor&) override { gpu.unmap(getResourceName()); }
        // A region copy between two null textures of the same format carries the texels of the box (clipped to
        // both subresources); other copies change nothing.
        void copyFrom(qvGraphics::Texture* source, const qvGraphics::ResourceGpuCopyDescriptor& copy) override
        {
            // Gives null for a null source as well as for another texture class, so both end in
            // the early return.
            auto* from = dynamic_cast<NullTexture*>(source);
            // Full copies are ignored too: only a request with _partialCopy set moves bytes.
            // Subresources exist only after a load, so an unloaded texture on either side fails
            // the index tests.
            if (from == nullptr || !copy._partialCopy || from->format != format ||
                copy._srcSubresource >= from->gpu.subresources.size() || copy._dstSubresource >= gpu.subresources.size())
                return;
            const NullGpuMemory::Subresource& in = from->gpu.subresources[copy._srcSubresource];
            NullGpuMemory::Subresource& out = gpu.subresources[copy._dstSubresource];
            const size_t texel = qvGraphics::TextureUtils::getFormatByteSize(format);
            for (unsigned int row = copy._srcTop; row < copy._srcBottom; ++row)
                for (unsigned int column = copy._srcLeft; column < copy._srcRight; ++column)
                {
                    // With 4-byte texels and a row pitch of 16, row 1, column 2 starts at byte 1 *
                    // 16 + 2 * 4 = 24. The target position is worked out the same way from the
                    // offset inside the box, with the target's own pitch.
                    const size_t at = size_t(row) * in.rowPitch + column * texel;
                    const size_t to = size_t(copy._dstY + row - copy._srcTop) * out.rowPitch +
                                      (copy._dstX + column - copy._srcLeft) * texel;
                    // Clips texel by texel. The pitch tests are needed besides the size tests: at
                    // pitch 16, column 4 of row 0 is byte 16, which lies inside the array but
                    // belongs to row 1.
                    if (column * texel + texel <= in.rowPitch && at + texel <= in.bytes.size() &&
                        (copy._dstX + column - copy._srcLeft) * texel + texel <= out.rowPitch && to + texel <= out.bytes.size())
                        std::memcpy(out.bytes.data() + to, in.bytes.data() + at, texel);
                }
        }

        // The "GPU" bytes of one subresource; empty before load.
        const std::vector<unsigned char>& gpuBytes(unsigned int arrayIndex, unsigned int mip) const
        {
            // Static, because the method returns a reference and needs an empty vector that
            // outlives the call. A reference to real bytes is valid only until the next load,
            // which clears the subresources.
            static const std::vector<unsigned char> none;
            const size_t index = static_cast<size_t>(arrayIndex) * levels + mip;
            return index < gpu.subresources.size() ? gpu.subresources[index].bytes : none;
        }
        // Lets a test run the slice preparation alone, without a load or an upload.
        bool prepareCpuData() { return _prepareCpuDataForLoad(); }

    protected:
        bool backEndLoad() override
        {
            // Cleared before the checks, so a failed load leaves no bytes from an earlier one.
            gpu.subresources.clear();
            if (!qvGraphics::ResourceSettingsChecker::checkCreationSettings(usage, bind, cpuAccess, getCpuData(), getResourceName()))
                return false;
            // Having no CPU data is no error: upload() then leaves the subresources filled with
            // zeros.
            if (getCpuData() != nullptr && !_prepareCpuDataForLoad())
                return false;
            // The file is read only if no decoded image is held already, in which case the step
            // above has prepared it.
            if (isFromFile() && !_holdsDecodedImage())
            {
                qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
                const qvMemory::Buffer file = files.loadFileIntoMemory(files.getAbsoluteFromWorkingDir(getResourcePath()), false);
                // The decoder gets a view of the file's bytes, not a copy, so file has to stay
                // alive through this call.
                qvImages::Image image = qvImages::CompositeEncoder::decode(
                    qvMemory::BufferView<unsigned char>(file.getData(), file.getSize()), qvImages::AlignmentDescriptor{1, 1, 0, true, true});
                setFromImageForward(std::move(image));
                // No slices means the file gave no usable image, so the load fails before anything
                // is uploaded.
                if (getCpuSliceCount() == 0 || !_prepareCpuDataForLoad())
                    return false;
            }
            upload();
            // Has to come after upload(), which reads the slices. A texture that was not loaded
            // from a file keeps its CPU data.
            if (isFromFile())
                freeCpuData();
            return true;
        }

    public:
        // Levels as the preparation counts them.
        unsigned int levels = 1;
        // Filled by upload(), with all levels of entry 0 first, then those of entry 1, and so on.
        NullGpuMemory gpu;

        unsigned int width = 1;
        unsigned int height = 1;
        unsigned int depthOrArraySize = 1;
        // 0 asks for as many levels as the size needs; upload() turns this wish into levels.
        unsigned int mips = 0;
        qvGraphics::FORMAT format = qvGraphics::R8G8B8A8_UNORM;
        qvGraphics::BUFFER_CPU_ACCESS_FLAG cpuAccess = qvGraphics::CPU_ACCESS_NONE;
        qvGraphics::BUFFER_USAGE usage = qvGraphics::USAGE_DEFAULT;
        qvGraphics::BUFFER_BIND_FLAG bind = qvGraphics::BIND_SHADER_RESOURCE;
        // This class has no setter for it; it changes through copyParams() or a direct write.
        qvGraphics::RESOURCE_MISC_FLAG misc = qvGraphics::RESOURCE_MISC_NONE;
        bool generateMipsFlag = false;

    private:
        void upload()
        {
            levels = getNeededMipsForSize();
            // Takes the requested count only if it fits: when the size needs 9 levels, mips = 3
            // gives 3, while 0 or 12 gives 9.
            if (mips != 0 && mips <= levels)
                levels = mips;
            const unsigned int entries = std::max(depthOrArraySize, 1u);
            const unsigned int elementBytes = qvGraphics::TextureUtils::getFormatByteSize(format);
            const bool blocks = qvGraphics::TextureUtils::isFormatCompressed(format);
            for (unsigned int entry = 0; entry < entries; ++entry)
                for (unsigned int mip = 0; mip < levels; ++mip)
                {
                    NullGpuMemory::Subresource subresource;
                    // Halves the size per level but never goes below 1: for an 8x2 texture, level
                    // 2 is 2 wide, and its height of 2 >> 2 = 0 becomes 1.
                    unsigned int levelWidth = std::max(width >> mip, 1u);
                    unsigned int rows = std::max(height >> mip, 1u);
                    if (blocks)
                    {
                        // Compressed formats store blocks of 4x4 texels, so partial blocks are
                        // rounded up: a 5x5 level gets a width of 8 and 2 rows of blocks.
                        levelWidth = (levelWidth + 3) / 4 * 4;
                        rows = (rows + 3) / 4;
                    }
                    subresource.rowPitch = elementBytes * levelWidth;
                    subresource.bytes.assign(static_cast<size_t>(rows) * subresource.rowPitch, 0);
                    // Matches the position that push_back gives below. With 3 levels, entry 2, mip
                    // 1 is index 7.
                    const size_t index = static_cast<size_t>(entry) * levels + mip;
                    if (getCpuData() != nullptr && index < getCpuSliceCount())
                    {
                        const qvMemory::BufferView<unsigned char> data = _getCpuSliceData(static_cast<unsigned int>(index));
                        const size_t offset = _getCpuSliceByteOffset(static_cast<unsigned int>(index));
                        // Never copies more than the subresource holds; if the slice is shorter,
                        // the rest stays zero. The bytes go over as one run, so the slice's rows
                        // must already be packed at rowPitch.
                        const size_t size = std::min<size_t>(_getCpuSliceByteSize(static_cast<unsigned int>(index)), subresource.bytes.size());
                        // A slice that would reach past the end of its data is left out, and its
                        // subresource stays zero while the load still succeeds.
                        if (offset + size <= data.getSize() && size != 0)
                            std::memcpy(subresource.bytes.data(), data.getData() + offset, size);
                    }
                    gpu.subresources.push_back(std::move(subresource));
                }
        }
    };
}
