/*
 * Turns images and caller-supplied slices into the ordered slice list that an upload walks. The
 * setFromImage methods store the image, drop the old slices and let _prepareFromSourceImage
 * convert the pixels if needed, set the texture's parameters and add one view per subresource.
 * Before the GPU texture is created, _prepareCpuDataForLoad settles the mip count, fills gaps with
 * placeholders and derives sizes and offsets. Both paths rely on slice entry x mips + mip
 * belonging to that array entry and mip.
 */
#include <QuenvarGraphics/resources/Texture.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/TextureSourceImage.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarImages/ConversionUtils.h>

#include <algorithm>
#include <cmath>
#include <string>

// How a texture's CPU data becomes a complete list of subresources: from a source image, or from the
// caller's slices completed before upload.
namespace qvGraphics
{
    namespace
    {
        void logTexturePreparation(const qvMemory::StringView& message) { LogManager::getInstanceRef().log(message, "Texture"); }

        // It starts as an empty view marked as sharing, so preparation points it at its
        // predecessor's bytes, and it ends up without data if those bytes do not reach far enough.
        TextureCpuDataSlice placeholder(bool mipToGenerate)
        {
            TextureCpuDataSlice slice;
            slice._isView = true;
            slice._sharesPreviousData = true;
            slice._isPlaceholder = true;
            slice._mipToGenerate = mipToGenerate;
            return slice;
        }

        // Compares the address and length, not the contents: equal bytes in two buffers count as
        // different data.
        bool sameData(const qvMemory::BufferView<unsigned char>& a, const qvMemory::BufferView<unsigned char>& b)
        {
            return a.getData() == b.getData() && a.getSize() == b.getSize();
        }

        // Layouts the GPU cannot take are converted first: 3-byte pixels gain a fourth byte, and the YUV
        // forms become 4-byte YUV 4:4:4.
        bool needsConversion(const qvImages::ImageView& view, qvImages::PIXEL_FORMAT& target, qvImages::AlignmentDescriptor& layout)
        {
            const qvImages::PIXEL_FORMAT format = view.getFormat();
            // RGB8 or BGR8 already stored in four bytes per pixel passes through unconverted.
            const bool wide = view.getPixelByteSize() == 4;
            layout = qvImages::AlignmentDescriptor{1, 1, qvImages::ALPHA_MODE_KEEP, true, false};
            switch (format)
            {
            case qvImages::RGB8:
                target = qvImages::RGBA8;
                return !wide;
            case qvImages::BGR8:
                target = qvImages::BGRA8;
                return !wide;
            case qvImages::YUV444:
            case qvImages::YUV422:
            case qvImages::YUV420:
            case qvImages::YUV411:
                target = qvImages::YUV444;
                layout = qvImages::AlignmentDescriptor{1, 4, qvImages::ALPHA_MODE_ADD, true, false};
                // Only 4:4:4 that already has four bytes per pixel is in the target layout.
                return format != qvImages::YUV444 || !wide;
            default:
                return false;
            }
        }

        // Halving down to one texel takes floor(log2(largest side)) + 1 levels: 300 x 200 gives 8
        // + 1 = 9. The lower bound of 1 keeps log2 away from zero.
        unsigned int fullChainLevels(unsigned int width, unsigned int height)
        {
            const unsigned int largest = std::max(std::max(width, height), 1u);
            return static_cast<unsigned int>(std::log2(static_cast<double>(largest))) + 1;
        }
    }

    // The object is reused from one image to the next and lives until freeCpuData.
    TextureSourceImage& Texture::_makeSourceImage()
    {
        if (_sourceImage == nullptr)
            _sourceImage = new TextureSourceImage();
        return *_sourceImage;
    }

    // Without a conversion the slices point into the caller's memory, which must then outlive
    // their use. The result of the preparation is not passed on; an empty image leaves the texture
    // with no slices.
    void Texture::setFromImage(const qvImages::ImageView& image)
    {
        TextureSourceImage& source = _makeSourceImage();
        source._view = image;
        source._image = qvImages::Image();
        source._useView = true;
        // Must come before the preparation, which appends: old slices would otherwise stay in
        // front of the new ones and refer to the replaced image.
        _freeSlices();
        _prepareFromSourceImage(source);
    }

    void Texture::setFromImageCopy(const qvImages::ImageView& image)
    {
        TextureSourceImage& source = _makeSourceImage();
        source._image = qvImages::Image(image);
        source._view = qvImages::ImageView();
        source._useView = false;
        _freeSlices();
        _prepareFromSourceImage(source);
    }

    void Texture::setFromImageForward(qvImages::Image&& image)
    {
        TextureSourceImage& source = _makeSourceImage();
        source._image = std::move(image);
        // The view is cleared and _useView switched off so that an image borrowed earlier is no
        // longer consulted.
        source._view = qvImages::ImageView();
        source._useView = false;
        _freeSlices();
        _prepareFromSourceImage(source);
    }

    // Appends to the slice list, so the caller empties it first. Returns false before adding a
    // slice if the image, or its converted form, holds no data.
    bool Texture::_prepareFromSourceImage(TextureSourceImage& source)
    {
        qvImages::ImageView view = source.getView();
        if (view.getDataPtr() == nullptr || view.getMipCount() == 0 || view.getWidth(0) == 0 || view.getHeight(0) == 0)
        {
            logTexturePreparation(qvMemory::String("Texture '") + getResourceName() + "' is being set from an empty image. Aborting.");
            return false;
        }
        qvImages::PIXEL_FORMAT target = view.getFormat();
        qvImages::AlignmentDescriptor layout{};
        if (needsConversion(view, target, layout))
        {
            source._image = qvImages::ConversionUtils::convertImage(view, target, layout);
            source._view = qvImages::ImageView();
            source._useView = false;
            // Fetched again because the old view may have pointed into the image that the
            // assignment has just replaced.
            view = source.getView();
            if (view.getDataPtr() == nullptr || view.getMipCount() == 0)
                return false;
        }

        if (view.getCubeMap())
            prepareAsCubemap();
        else
            prepareAsTexture2d();

        const FORMAT format = TextureUtils::getFormatFromImageFormat(view.getFormat());
        unsigned int width = view.getWidth(0);
        unsigned int height = view.getHeight(0);
        if (TextureUtils::isFormatCompressed(format))
        {
            // Block formats store whole 4 x 4 blocks, so sides round up to a multiple of four: 5
            // becomes 8, and 8 stays 8.
            width = (width + 3) / 4 * 4;
            height = (height + 3) / 4 * 4;
        }
        setWidth(width);
        setHeight(height);
        setDepthOrArraySize(view.getDepthOrArraySize(0));
        setTextureFormat(format);
        const unsigned int mipCount = view.getMipCount();
        // With mip generation on, the level count is left alone so that the GPU can supply levels
        // the image lacks. Otherwise a partial chain sets its own count: a 256 x 256 image with
        // one level has 1 instead of the full 9.
        if (!getGenerateMips() && mipCount != fullChainLevels(width, height))
            setMips(mipCount);

        const qvMemory::BufferView<unsigned char> data(view.getDataPtr(), static_cast<size_t>(view.getDataByteSize()));
        // At least one entry is laid out even when the image lists no descriptors.
        const size_t entries = std::max<size_t>(view.getDescriptors().getSize(), 1);
        unsigned int offset = 0;
        for (size_t entry = 0; entry < entries; ++entry)
            for (unsigned int mip = 0; mip < mipCount; ++mip)
            {
                // Every slice views the whole image buffer and differs only in its offset. Two
                // entries with mips of 1024 and 256 bytes get offsets 0, 1024, 1280 and 2304.
                addCpuDataSlice(data, offset, view.getRowByteSize(mip), view.getSliceByteSize(mip));
                offset += view.getSliceByteSize(mip);
            }
        return true;
    }

    // Works on the list in place and may also change the mip count. Having no list at all is a
    // success, since a texture can be created without initial data; false means that a given slice
    // is too short for its level.
    bool Texture::_prepareCpuDataForLoad()
    {
        if (_cpuData == nullptr)
            return true;
        std::vector<TextureCpuDataSlice>& slices = _cpuData->_slices;
        // Placeholders from an earlier call go first, so that the counts below see only the slices
        // that were given.
        slices.erase(std::remove_if(slices.begin(), slices.end(), [](const TextureCpuDataSlice& slice) { return slice._isPlaceholder; }),
                     slices.end());

        // An array size of 0 would leave no entry to lay the slices out in.
        const unsigned int arraySize = std::max(getDepthOrArraySize(), 1u);
        // As for a loaded image: without mip generation the texture has the levels its data gives, not a chain
        // whose missing levels are empty and sample black.
        if (!getGenerateMips())
        {
            // Slices per array entry: 12 slices over 6 cube faces give 2 levels. With mips at 0
            // and three slices for a single 256 x 256 entry, the texture gets 3 levels instead of
            // 9.
            const unsigned int given = std::max(static_cast<unsigned int>(slices.size()) / arraySize, 1u);
            if (getMips() == 0 || getMips() > given)
                setMips(std::min(given, getNeededMipsForSize()));
        }
        unsigned int mips = getNeededMipsForSize();
        // A count of 0 or one beyond the full chain falls back to the full chain.
        if (getMips() != 0 && getMips() <= mips)
            mips = getMips();
        const size_t given = slices.size();
        if (given < static_cast<size_t>(arraySize) * mips)
        {
            // Gives every array entry at least its first level before mips are considered.
            for (size_t missing = given; missing < arraySize; ++missing)
                slices.push_back(placeholder(false));
            // Each entry's missing mips go after its own given ones, so that entry e keeps slices e x mips on.
            const size_t perEntry = std::min<size_t>(mips, std::max<size_t>(1, slices.size() / arraySize));
            // Runs from the last entry to the first so that an insertion does not shift the
            // positions still to be used. With 2 entries, 3 mips and 4 given slices, perEntry is
            // 2: placeholders go in at index 4 and then at 2, giving a0 a1 P b0 b1 P.
            for (size_t entry = arraySize; entry-- > 0;)
                for (size_t i = 0; i < mips - perEntry; ++i)
                    slices.insert(slices.begin() + static_cast<std::ptrdiff_t>((entry + 1) * perEntry + i), placeholder(getGenerateMips()));
        }

        const unsigned int width = getWidth();
        const unsigned int height = getHeight();
        const FORMAT format = getTextureFormat();
        const unsigned int elementBytes = TextureUtils::getFormatByteSize(format);
        const bool blocks = TextureUtils::isFormatCompressed(format);
        size_t running = 0;
        const TextureCpuDataSlice* previous = nullptr;
        for (unsigned int entry = 0; entry < arraySize; ++entry)
            for (unsigned int mip = 0; mip < mips; ++mip)
            {
                TextureCpuDataSlice& slice = slices[static_cast<size_t>(entry) * mips + mip];
                // Levels to generate stand behind the entry's given ones, so the rest of this
                // entry needs no data either. `previous` stays on the last slice that was handled.
                if (slice._mipToGenerate)
                    break;
                // A level is never smaller than one texel, and block formats are measured in whole 4 x 4 blocks.
                unsigned int levelWidth = std::max(width >> mip, 1u);
                unsigned int levelRows = std::max(height >> mip, 1u);
                if (blocks)
                {
                    // The width stays in texels while the rows become rows of blocks: a 10 x 6
                    // level counts as 12 wide with 2 rows.
                    levelWidth = (levelWidth + 3) / 4 * 4;
                    levelRows = (levelRows + 3) / 4;
                }
                // A size the caller gave is kept, which allows padded rows; only 0 is filled in,
                // and the slice size then follows from the row size.
                if (slice._rowByteSize == 0)
                    slice._rowByteSize = elementBytes * levelWidth;
                if (slice._sliceByteSize == 0)
                    slice._sliceByteSize = levelRows * slice._rowByteSize;

                // Widened before the addition so that a large offset plus size does not wrap at 32
                // bits.
                const size_t needed = static_cast<size_t>(slice._byteOffset) + slice._sliceByteSize;
                const size_t available = slice.getData().getSize();
                // Placeholders are exempt because they have no bytes of their own yet; whether the
                // shared data reaches them is decided further down.
                if (!slice._isPlaceholder && available < needed)
                {
                    logTexturePreparation(qvMemory::String("Creating texture ") + getResourceName() + " with provided CPU data slices. However, mip " +
                               std::to_string(mip).c_str() +
                               (arraySize > 1 ? " at array index " + std::to_string(entry) : std::string()).c_str() + " needs " +
                               std::to_string(slice._sliceByteSize).c_str() + " bytes (with an offset of " +
                               std::to_string(slice._byteOffset).c_str() + ") while the specified source buffer is " +
                               std::to_string(available).c_str() + " bytes long, which is too small. Aborting.");
                    return false;
                }

                if (previous == nullptr)
                    running = slice._sliceByteSize;
                else
                {
                    if (slice._sharesPreviousData)
                    {
                        // Placeholders receive their data here, and slices added relative to the
                        // last one have their view refreshed.
                        slice._view = previous->getData();
                        slice._isView = true;
                    }
                    if (sameData(slice.getData(), previous->getData()))
                    {
                        // Offset 0 on shared data means "after what is already used": behind a
                        // first slice of 1024 bytes, a 256-byte slice gets offset 1024 and the
                        // running position moves to 1280.
                        if (slice._byteOffset == 0)
                            slice._byteOffset = static_cast<unsigned int>(running);
                        else
                            running += slice._byteOffset;
                        running += slice._sliceByteSize;
                    }
                    else
                        // Further slices sharing this data start after this slice's own bytes.
                        running = static_cast<size_t>(slice._byteOffset) + slice._sliceByteSize;
                    // Shared data that ends too early counts as no data: in a 1280-byte buffer, a
                    // 64-byte slice at 1280 would need 1344. Clearing _isView makes getData return
                    // the slice's own empty buffer, and sharing slices that follow inherit that
                    // emptiness.
                    if (slice._sharesPreviousData &&
                        slice.getData().getSize() < static_cast<size_t>(slice._byteOffset) + slice._sliceByteSize)
                        slice._isView = false;
                }
                // The pointer stays valid because the vector no longer grows in this loop.
                previous = &slice;
            }
        return true;
    }

    // After preparation this can be lower than getCpuSliceCount, because placeholders that found
    // no data are not counted. Without a list the count is 0 and the loop never touches _cpuData.
    unsigned int Texture::_getFilledCpuSliceCount() const
    {
        unsigned int filled = 0;
        for (unsigned int i = 0; i < getCpuSliceCount(); ++i)
            filled += _cpuData->_slices[i].getData().empty() ? 0 : 1;
        return filled;
    }
}
