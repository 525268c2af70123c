/*
 * Keeps a texture as a GL object: checks its settings, uploads its data, copies between textures
 * and lets the CPU map a level. load() runs the checks first, as they may lower the mip count,
 * then decodes a file if needed, picks the storage format and hands over to _upload(). map() gives
 * out a CPU block and unmap() sends it back if it was mapped for writing, so the two must come in
 * pairs. The object's name, the load state and the fields of the one open mapping are what the
 * methods share.
 */
#include <QuenvarGraphics/gles/GlesTexture.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesTextureFormats.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarResources/ResourceManager.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace qvGraphics::gles
{
    namespace
    {
        void logTexture(const qvMemory::StringView& message)
        {
            LogManager::getInstanceRef().log(message, "GlesTexture");
        }

        qvMemory::String number(unsigned int value) { return std::to_string(value).c_str(); }

        // Each level halves the one before, rounding down, but never below 1: a side of 5 gives 5,
        // 2, 1 and stays at 1.
        unsigned int levelSize(unsigned int size, unsigned int mip) { return std::max(1u, size >> mip); }

        // A format that is its own uncompressed equivalent is not compressed.
        bool isBlockCompressed(FORMAT format)
        {
            return format != TextureUtils::getFormatUncompressedEquivalent(format);
        }

        // Byte size of one level of one layer as the GL stores it: 4 × 4 blocks for compressed formats.
        size_t levelByteSize(FORMAT format, unsigned int width, unsigned int height)
        {
            if (isBlockCompressed(format))
            {
                // The ranges rely on the order of the FORMAT values. BC2 and BC3 take 16 bytes a
                // block, as do BC5 and the compressed formats after it; BC1 and BC4 fall through
                // to 8.
                const size_t blockBytes = format >= BC2_TYPELESS && format <= BC3_UNORM_SRGB ? 16
                                          : format >= BC5_TYPELESS                           ? 16
                                                                                             : 8;
                // Sides round up to whole blocks, so a 5 x 5 level takes 2 x 2 blocks, 32 bytes at
                // 8 bytes a block, and a 1 x 1 level still takes one.
                return blockBytes * ((width + 3) / 4) * ((height + 3) / 4);
            }
            // The cast comes first so that the whole product is worked out in size_t, not in the
            // narrower unsigned int.
            return static_cast<size_t>(TextureUtils::getFormatByteSize(format)) * width * height;
        }
    }

    GlesTexture::GlesTexture() = default;

    // Needs a current GL context if the texture still has a GL object. A block that is still
    // mapped is freed without being uploaded.
    GlesTexture::~GlesTexture()
    {
        _freeMapping();
        _deleteGlTexture();
    }

    GLenum GlesTexture::_getGlInternalFormat(FORMAT format) { return getGlTextureFormat(format).internalFormat; }
    GLenum GlesTexture::_getGlPixelFormat(FORMAT format) { return getGlTextureFormat(format).pixelFormat; }
    GLenum GlesTexture::_getGlPixelType(FORMAT format) { return getGlTextureFormat(format).pixelType; }

    // The layer count is tested before the cube flag, so a texture with one layer is a plain 2-D
    // texture whatever its flags say. The upload, copy and mapping code all choose their GL calls
    // by this answer.
    GLenum GlesTexture::getGlTarget() const
    {
        if (_depthOrArraySize <= 1)
            return GL_TEXTURE_2D;
        return (_miscFlags & RESOURCE_MISC_TEXTURECUBE) != 0 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D_ARRAY;
    }

    // A _mipLevels of 0 stands for the full chain. If the size needs 9 levels, a setting of 3
    // gives 3, while 0 or 12 gives 9.
    unsigned int GlesTexture::getLevelCount() const
    {
        const unsigned int needed = getNeededMipsForSize();
        return _mipLevels != 0 && _mipLevels < needed ? _mipLevels : needed;
    }

    // Changes only this one flag bit and makes no GL call; _upload() asks for the setting when it
    // has filled the levels.
    void GlesTexture::setGenerateMips(bool generate)
    {
        _miscFlags = static_cast<RESOURCE_MISC_FLAG>(generate ? (_miscFlags | RESOURCE_MISC_GENERATE_MIPS)
                                                              : (_miscFlags & ~RESOURCE_MISC_GENERATE_MIPS));
    }

    // Takes over the description only, neither texels nor the GL object. Storage that fits the new
    // values is made by the next load().
    void GlesTexture::copyParams(const Texture& other)
    {
        _width = other.getWidth();
        _height = other.getHeight();
        _depthOrArraySize = other.getDepthOrArraySize();
        _mipLevels = other.getMips();
        _format = other.getTextureFormat();
        _cpuAccess = other.getCpuAccessFlags();
        _usage = other.getTextureUsage();
        _bindFlags = other.getBindFlags();
    }

    // Clears the cube flag and sets one layer, so getGlTarget() answers GL_TEXTURE_2D. The
    // render-target and depth bind bits go as well; other bind bits stay.
    void GlesTexture::prepareAsTexture2d()
    {
        _bindFlags = static_cast<BUFFER_BIND_FLAG>(_bindFlags & ~(BIND_RENDER_TARGET | BIND_DEPTH_STENCIL));
        _miscFlags = static_cast<RESOURCE_MISC_FLAG>(_miscFlags & ~RESOURCE_MISC_TEXTURECUBE);
        _depthOrArraySize = 1;
        Texture::prepareAsTexture2d();
    }

    void GlesTexture::prepareAsCubemap()
    {
        _miscFlags = static_cast<RESOURCE_MISC_FLAG>(_miscFlags | RESOURCE_MISC_TEXTURECUBE);
        _bindFlags = static_cast<BUFFER_BIND_FLAG>(_bindFlags & ~BIND_DEPTH_STENCIL);
        // Cube faces must be square, and the height decides: 512 x 256 becomes 256 x 256.
        _width = _height;
        _depthOrArraySize = 6;
        Texture::prepareAsCubemap();
    }

    // Setting the name to 0 marks that there is no GL object, so a second call does nothing. A
    // texture that was never loaded makes no GL call here, not even on destruction.
    void GlesTexture::_deleteGlTexture()
    {
        if (_glName == 0)
            return;
        gl().glDeleteTextures(1, &_glName);
        _glName = 0;
    }

    // Drops the GL object but keeps the settings, so load() can make it again. Until then map()
    // and generateMips() refuse to work.
    void GlesTexture::unload()
    {
        _deleteGlTexture();
        _loadState = UNLOADED;
    }

    // Holds the sides and layers against the limits the driver reports, and logs the allowed range
    // on failure. It runs before any GL object is made.
    bool GlesTexture::_checkSizes(const qvMemory::StringView& name) const
    {
        const GLenum target = getGlTarget();
        // A driver that answers nothing gives no limit to hold the sizes against; zero is never a size.
        GLint largest = 0;
        gl().glGetIntegerv(target == GL_TEXTURE_CUBE_MAP ? GL_MAX_CUBE_MAP_TEXTURE_SIZE : GL_MAX_TEXTURE_SIZE, &largest);
        GLint layers = 0;
        // Only arrays have a layer limit to ask for. For other targets it stays 0, which the test
        // below takes as no limit.
        if (target == GL_TEXTURE_2D_ARRAY)
            gl().glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &layers);
        // With a limit of 4096 a side of 4096 passes and 8192 does not; a limit of 0 lets any size
        // pass.
        const auto beyond = [](unsigned int size, GLint limit) { return limit > 0 && size > static_cast<unsigned int>(limit); };
        if (_width != 0 && _height != 0 && !beyond(_width, largest) && !beyond(_height, largest) &&
            !beyond(_depthOrArraySize, layers))
            return true;
        qvMemory::String limits = largest > 0 ? qvMemory::String("sides 1 to ") + number(static_cast<unsigned int>(largest)) : "sides from 1";
        if (layers > 0)
            limits += qvMemory::String(", layers up to ") + number(static_cast<unsigned int>(layers));
        logTexture(qvMemory::String("Texture size ") + number(_width) + "x" + number(_height) + "x" + number(_depthOrArraySize) +
                   " is not one this OpenGL makes (" + limits + "). Preventing texture creation. [" + name + "]");
        return false;
    }

    // Returns false when no texture may be made, after logging the reason for the checks done
    // here. Some mismatches are mended instead by lowering _mipLevels, so load() must call this
    // before it asks for getLevelCount().
    bool GlesTexture::_checkSettings()
    {
        const qvMemory::String name = getResourceName();
        if (!_checkSizes(name))
            return false;
        if (!ResourceSettingsChecker::checkCreationSettings(_usage, _bindFlags, _cpuAccess, getCpuData(), name))
            return false;
        if (!TextureUtils::isFormatCompatibleForRenderFlag(_format, getRenderFlag(), _bindFlags))
        {
            const TEX_RENDER_FLAG flag = getRenderFlag();
            const qvMemory::StringView flagName = flag == NO_RENDER             ? "NO_RENDER"
                                                  : flag == RENDER_TARGET       ? "RENDER_TARGET"
                                                  : flag == DEPTH_RENDER_TARGET ? "DEPTH_RENDER_TARGET"
                                                                                : "UNKNOWN";
            logTexture(qvMemory::String("Texture has render flag ") + flagName + " and Format " +
                       StructToString::getFormatString(_format) +
                       " but those are incompatible. Preventing texture creation. [" + name + "]");
            return false;
        }
        if (_bindFlags == BIND_VERTEX_BUFFER || _bindFlags == BIND_INDEX_BUFFER || _bindFlags == BIND_CONSTANT_BUFFER ||
            _bindFlags == BIND_STREAM_OUTPUT)
        {
            logTexture(
                qvMemory::String("Texture is said to be bound as ") + StructToString::getBindFlagString(_bindFlags) +
                " but a texture can't be have following bind bits : VERTEX, INDEX, CONSTANT, STREAM. [" + name + "]");
            return false;
        }
        const unsigned int sliceCount = getCpuSliceCount();
        unsigned int wanted = static_cast<unsigned int>(TextureUtils::getNeededMipsForSize(
            static_cast<int>(_width), static_cast<int>(_height), static_cast<int>(_depthOrArraySize), false));
        // A smaller level count asked for by the user lowers what the data has to cover; 0 asks
        // for the full chain and leaves it alone.
        if (_mipLevels != 0 && _mipLevels < wanted)
            wanted = _mipLevels;
        // A cube map or array gives one slice per level and layer: what counts is the levels of one layer.
        const unsigned int layers = std::max(1u, _depthOrArraySize);
        // A cube map with 18 slices gives 18 / 6 = 3 levels for each face. If 9 are wanted and the
        // usage is immutable, _mipLevels becomes 3.
        const unsigned int givenLevels = sliceCount / layers;
        if (_usage == USAGE_IMMUTABLE && sliceCount != 0 && givenLevels < wanted)
        {
            logTexture(qvMemory::String("Texture is providing ") + number(givenLevels) + " / " + number(wanted) +
                       " mip levels (" + number(_width) + "x" + number(_height) +
                       (getGenerateMips() ? "), requesting remaining mips generation." : "). ") +
                       " If usage is IMMUTABLE, all data must be provided at creation. Creating resource with a "
                       "limited number of "
                       "mips to fit provided data. [" +
                       name + "]");
            // Fewer slices than layers would give 0 here, which getLevelCount() reads as the full
            // chain; hence at least 1.
            _mipLevels = std::max(1u, givenLevels);
        }
        else if (_usage == USAGE_DYNAMIC && _mipLevels != 1)
        {
            logTexture(qvMemory::String("Texture is told to have many mip levels (") + number(_mipLevels) +
                       "). However if usage is DYNAMIC, only 1 mip level is possible. Creating resource while "
                       "defaulting mip levels "
                       "to 1. [" +
                       name + "]");
            _mipLevels = 1;
        }
        // These formats store blocks of 4 x 4 texels. A 6 x 8 texture is refused because 6 leaves
        // a remainder of 2.
        if (_format >= BC1_TYPELESS && _format <= BC5_SNORM && (_width % 4 != 0 || _height % 4 != 0))
        {
            logTexture(
                qvMemory::String("Texture is compressed (format BCx), and needs a width and height multiple of 4.") +
                " However this is not the case (" + number(_width) + "x" + number(_height) + "). [" + name + "]");
            return false;
        }
        return true;
    }

    // Reads the file whole, then decodes it from memory. Both an empty read and a failed decode
    // return an image whose format is 0, which is what load() tests for.
    qvImages::Image GlesTexture::_loadImageFromFile(const qvMemory::StringView& path)
    {
        qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
        const qvMemory::Buffer file = files.loadFileIntoMemory(files.getAbsoluteFromWorkingDir(path), false);
        if (file.getSize() == 0)
        {
            logTexture(qvMemory::String("Texture loading from file failed : ") + path);
            return qvImages::Image();
        }
        qvImages::Image image =
            qvImages::CompositeEncoder::decode(qvMemory::BufferView<unsigned char>(file.getData(), file.getSize()),
                                               qvImages::AlignmentDescriptor{1, 1, 2, true, true});
        if (image.getFormat() == 0)
            logTexture(qvMemory::String("Texture parsing from file failed, format might be not supported : ") + path);
        return image;
    }

    // Makes the GL object anew each time, dropping an earlier one first. Each early return comes
    // before glGenTextures, so a failed load has no GL object to clean up. The state turns to
    // LOADED only once the upload is done.
    bool GlesTexture::load()
    {
        _deleteGlTexture();
        // A failed load leaves no LOADED texture without a GL object.
        _loadState = UNLOADED;
        if (!_checkSettings())
            return false;
        // Data that is already in memory is prepared before the upload looks at its slices. A
        // texture without any skips this and may still be loaded, as a render target is.
        if (getCpuData() != nullptr && !_prepareCpuDataForLoad())
            return false;
        // A decoded image that is still held is used again, which saves reading the file a second
        // time.
        if (isFromFile() && !_holdsDecodedImage())
        {
            qvImages::Image image = _loadImageFromFile(getResourcePath());
            if (image.getFormat() == 0)
                return false;
            setFromImageForward(std::move(image));
            // The decoded image must have given at least one slice, and that must be prepared like
            // data handed in by the caller.
            if (getCpuSliceCount() == 0 || !_prepareCpuDataForLoad())
                return false;
        }
        // When the linear and sRGB equivalents are the same format, there is no sRGB form to
        // choose. This only warns; the texture is still loaded.
        if (getRenderFlag() != DEPTH_RENDER_TARGET && isGammaCorrected() &&
            TextureUtils::getFormatRgbEquivalent(_format) == TextureUtils::getFormatSrgbEquivalent(_format))
            logTexture(qvMemory::String(
                           "Texture format given doesn't support native sRGB format addressing. Gamma correction won't "
                           "happen automatically. The flag will have no effect for ") +
                       getResourceName() + " (" + StructToString::getFormatString(_format) + ").");

        const FORMAT internal = _storageFormat();
        // Read after the checks and the decoding, both of which come before the storage is laid
        // out, so that the level count matches the final settings.
        const unsigned int mips = getLevelCount();
        gl().glGenTextures(1, &_glName);
        _upload(_getGlInternalFormat(internal), _getGlPixelFormat(internal), _getGlPixelType(internal), mips);
        // The texels are now in GL and the path allows decoding them again, so the CPU copy of a
        // file texture is given up. Data set by the caller is kept.
        if (isFromFile())
            freeCpuData();
        _loadState = LOADED;
        return true;
    }

    // Allocates and fills every level of every layer, then sets the sampling state. The GL object
    // must have its name already. Cube faces and 2-D textures are specified one image at a time;
    // an array level is allocated for all layers at once and then filled layer by layer.
    void GlesTexture::_upload(GLenum internalFormat, GLenum pixelFormat, GLenum pixelType, unsigned int mips)
    {
        GlFunctions& f = gl();
        const GLenum target = getGlTarget();
        const bool compressed = isBlockCompressed(_format);
        const unsigned int layers = std::max(1u, _depthOrArraySize);
        const bool hasCpuData = getCpuData() != nullptr;
        const unsigned int sliceCount = getCpuSliceCount();
        // Counts the levels for which every layer has data, never more than the texture has.
        // Levels from this number on get zeros, or no contents if there is no CPU data at all.
        const unsigned int given = hasCpuData ? std::min(mips, _getFilledCpuSliceCount() / layers) : 0;
        // Slices are ordered layer by layer, with all levels of a layer together. With 3 levels a
        // layer, level 1 of layer 2 is slice 2 * 3 + 1 = 7.
        const unsigned int stride = std::min(sliceCount / layers, mips);
        // Zeros for levels and slices without data; without CPU data levels are allocated without contents.
        std::vector<unsigned char> zeros;
        // Sized for the largest level times all layers, so the same block serves each smaller
        // level and also a whole array level in one call.
        if (hasCpuData)
            zeros.assign(levelByteSize(_format, _width, _height) * layers, 0);
        const void* zeroData = zeros.empty() ? nullptr : zeros.data();

        // CPU rows are tightly packed; GL's default row alignment of 4 would read past odd-sized rows.
        f.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        f.glBindTexture(target, _glName);
        for (unsigned int layer = 0; layer < layers; ++layer)
        {
            // The six face targets follow one another in value, so the layer number picks the
            // face. For the other targets the texture target itself is used.
            const GLenum face = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + layer : target;
            for (unsigned int mip = 0; mip < mips; ++mip)
            {
                const GLsizei w = static_cast<GLsizei>(levelSize(_width, mip));
                const GLsizei h = static_cast<GLsizei>(levelSize(_height, mip));
                const size_t needed =
                    levelByteSize(_format, static_cast<unsigned int>(w), static_cast<unsigned int>(h));
                // Starts out as zeros and is replaced only when a slice covers the level. A slice
                // that is too short thus gives a zeroed image, not stray memory.
                const void* data = zeroData;
                if (mip < given)
                {
                    const unsigned int index = layer * stride + mip;
                    const qvMemory::BufferView<unsigned char> slice = _getCpuSliceData(index);
                    const size_t offset = _getCpuSliceByteOffset(index);
                    // A slice shorter than its level is never read past its end.
                    if (slice.getData() != nullptr && offset + needed <= slice.getSize())
                        data = slice.getData() + offset;
                }
                const GLsizei imageSize = static_cast<GLsizei>(needed);
                // A 2-D texture or a cube face is complete with this one call, so the array steps
                // below are skipped.
                if (target != GL_TEXTURE_2D_ARRAY)
                {
                    if (compressed)
                        f.glCompressedTexImage2D(face, static_cast<GLint>(mip), internalFormat, w, h, 0, imageSize,
                                                 data);
                    else
                        f.glTexImage2D(face, static_cast<GLint>(mip), static_cast<GLint>(internalFormat), w, h, 0,
                                       pixelFormat, pixelType, data);
                    continue;
                }
                if (layer == 0)
                {
                    // Every layer of the level at once; the given layers are then written one by one.
                    const void* whole = mip < given ? nullptr : zeroData;
                    // For compressed data GL checks the byte count against the size and format, so
                    // it has to cover all layers: 4 layers of 32 bytes give 128.
                    if (compressed)
                        f.glCompressedTexImage3D(target, static_cast<GLint>(mip), internalFormat, w, h,
                                                 static_cast<GLsizei>(layers), 0,
                                                 imageSize * static_cast<GLsizei>(layers), whole);
                    else
                        f.glTexImage3D(target, static_cast<GLint>(mip), static_cast<GLint>(internalFormat), w, h,
                                       static_cast<GLsizei>(layers), 0, pixelFormat, pixelType, whole);
                }
                // Levels past the given ones were already zeroed for all layers at once, and
                // without CPU data there is nothing to write.
                if (mip < given && data != nullptr)
                {
                    if (compressed)
                        f.glCompressedTexSubImage3D(target, static_cast<GLint>(mip), 0, 0, static_cast<GLint>(layer), w,
                                                    h, 1, internalFormat, imageSize, data);
                    else
                        f.glTexSubImage3D(target, static_cast<GLint>(mip), 0, 0, static_cast<GLint>(layer), w, h, 1,
                                          pixelFormat, pixelType, data);
                }
            }
        }
        // The minifying filter reads mip levels, so the texture can be sampled only if its whole
        // chain is defined; the maximum level set below limits that chain.
        f.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        f.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
        f.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // Levels count from 0, so 3 levels give a maximum of 2. Without this GL would expect the
        // chain down to 1 x 1 and treat a shorter one as incomplete. It must come before the mip
        // generation, which fills levels up to this maximum.
        f.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(mips) - 1);
        // Builds the levels after the first from level 0, replacing any contents uploaded for them
        // above.
        if (getGenerateMips())
            f.glGenerateMipmap(target);
        // Leaves nothing bound to this target on the active texture unit; an earlier binding there
        // is not put back, so whoever relied on it must bind again.
        f.glBindTexture(target, 0);
    }

    // Rebuilds the lower levels from the current level 0, for instance after it was drawn to. The
    // argument is not used. The texture must be loaded and must have been marked for manual
    // generation; otherwise the call logs and changes nothing.
    void GlesTexture::generateMips(unsigned int)
    {
        if (_loadState != LOADED)
        {
            logTexture(qvMemory::String("Requesting a mip generation on texture '") + getResourceName() +
                       "' which is not loaded. Aborting.");
            return;
        }
        if (!getMightManuallyGenerateMip())
        {
            logTexture(qvMemory::String("Requesting a mip generation on texture '") + getResourceName() +
                       "' but the necessary flag has not been turned on. Please call setMightManuallyGenerateMip(true) "
                       "if manual mip "
                       "generation is required. Aborting.");
            return;
        }
        GlFunctions& f = gl();
        const GLenum target = getGlTarget();
        f.glBindTexture(target, _glName);
        f.glGenerateMipmap(target);
        f.glBindTexture(target, 0);
    }

    // Chooses the format the texels are stored in, which can differ from _format. load() and
    // unmap() both go through here, so a level written back after mapping gets the same internal
    // format as the rest of the chain.
    FORMAT GlesTexture::_storageFormat() const
    {
        // Depth targets keep their depth format: its "sRGB equivalent" is a colour format they cannot be stored in.
        // A depth target given the float colour format is stored as the float depth format, as Direct3D views
        // it: as a colour format it cannot be a framebuffer's depth attachment.
        if (getRenderFlag() == DEPTH_RENDER_TARGET)
            return _format == R32_FLOAT ? D32_FLOAT : _format;
        // The gamma flag decides how texels are read, whichever of the two forms the format names, as the
        // Direct3D back-ends choose their linear or sRGB view by it: an sRGB form without the flag is stored
        // as its linear form.
        if (isGammaCorrected())
            return TextureUtils::getFormatSrgbEquivalent(_format);
        // BC3_UNORM_SRGB without the gamma flag is stored as its linear form, while a format that
        // is linear already stays as it is.
        return _format == TextureUtils::getFormatSrgbEquivalent(_format) ? TextureUtils::getFormatRgbEquivalent(_format)
                                                                          : _format;
    }

    // Gives map() the bytes per texel of the CPU block, from which the pitches follow: a
    // compressed level 256 texels wide has rows of 1024 bytes.
    unsigned int GlesTexture::_readBackTexelSize() const
    {
        // Compressed textures read back decompressed as RGBA8.
        return isBlockCompressed(_format) ? 4u : TextureUtils::getFormatByteSize(_format);
    }

    // Copies texels on the GPU by attaching the source level to a temporary read framebuffer and
    // copying from there into this texture. Both must be loaded 2-D textures and not the same one;
    // otherwise the call returns without a message.
    void GlesTexture::copyFrom(Texture* source, const ResourceGpuCopyDescriptor& descriptor)
    {
        auto* from = dynamic_cast<GlesTexture*>(source);
        if (from == nullptr || from == this || _glName == 0 || from->_glName == 0 || getGlTarget() != GL_TEXTURE_2D ||
            from->getGlTarget() != GL_TEXTURE_2D)
            return;
        // A partial copy with all six box values at 0 means the whole of the chosen level, not an
        // empty box.
        const bool region = descriptor._partialCopy &&
                            (descriptor._srcLeft | descriptor._srcTop | descriptor._srcFront | descriptor._srcRight |
                             descriptor._srcBottom | descriptor._srcBack) != 0;
        // The subresource numbers count only for a partial copy and serve as mip levels here; a
        // full copy goes from level 0 to level 0.
        const unsigned int sourceMip = descriptor._partialCopy ? descriptor._srcSubresource : 0;
        const unsigned int destinationMip = descriptor._partialCopy ? descriptor._dstSubresource : 0;
        const unsigned int left = region ? descriptor._srcLeft : 0;
        const unsigned int top = region ? descriptor._srcTop : 0;
        // Right and bottom are exclusive: left 16 and right 48 copy 32 columns.
        const unsigned int right = region ? descriptor._srcRight : levelSize(from->_width, sourceMip);
        const unsigned int bottom = region ? descriptor._srcBottom : levelSize(from->_height, sourceMip);
        // Refusing empty or reversed boxes also keeps the unsigned differences below from wrapping
        // round to huge sizes.
        if (right <= left || bottom <= top || sourceMip >= from->getLevelCount() || destinationMip >= getLevelCount())
            return;

        GlFunctions& f = gl();
        // The read binding is saved and restored, so a copy made in the middle of a render does
        // not disturb it. The draw binding is not touched.
        GLint previousRead = 0;
        f.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
        GLuint framebuffer = 0;
        f.glGenFramebuffers(1, &framebuffer);
        f.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        f.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from->_glName,
                                 static_cast<GLint>(sourceMip));
        f.glBindTexture(GL_TEXTURE_2D, _glName);
        f.glCopyTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(destinationMip), static_cast<GLint>(descriptor._dstX),
                              static_cast<GLint>(descriptor._dstY), static_cast<GLint>(left), static_cast<GLint>(top),
                              static_cast<GLsizei>(right - left), static_cast<GLsizei>(bottom - top));
        f.glBindTexture(GL_TEXTURE_2D, 0);
        f.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
        f.glDeleteFramebuffers(1, &framebuffer);
    }

    // Hands out a zeroed CPU block in place of GL memory, filled from the texture when the request
    // reads. The pointer stays good until unmap(). Each refusal returns an empty result, and
    // nothing is then mapped.
    MapResult GlesTexture::map(const MapRequestDescriptor& request)
    {
        const qvMemory::String name = getResourceName();
        if (_loadState == UNLOADED)
        {
            logTexture(qvMemory::String("Cannot map an uninitialized texture. [") + name + "]");
            return MapResult();
        }
        // The fields describe a single mapping, so a second one would lose the first block and its
        // position.
        if (_mappedBlock != nullptr)
        {
            logTexture(
                qvMemory::String("Cannot map a texture more than once. Please call unmap before mapping again. [") +
                name + "]");
            return MapResult();
        }
        if (request._arrayIndex >= _depthOrArraySize)
        {
            logTexture(qvMemory::String("Requested map of texture '") + name + "' with an index in array being " +
                       number(request._arrayIndex) + ", while the texture only has " + number(_depthOrArraySize) +
                       "entries in its array available. Aborting.");
            return MapResult();
        }
        const unsigned int mips = getLevelCount();
        if (request._mipIndex >= mips)
        {
            logTexture(qvMemory::String("Requested map of texture '") + name + "' with a mip index being " +
                       number(request._mipIndex) + ", while the texture only has " + number(mips) +
                       "mips available. Aborting.");
            return MapResult();
        }
        if (!ResourceSettingsChecker::checkMapRequest(request, _usage, true, name))
            return MapResult();

        const bool cube = getTexType() == TEX_CUBEMAP;
        const unsigned int rowPitch = _readBackTexelSize() * levelSize(_width, request._mipIndex);
        const unsigned int depthPitch = rowPitch * levelSize(_height, request._mipIndex);
        // A cube map reads one face at a time, but GL reads an array level back with all its
        // layers, so the block must hold them all. Level 1 of a 64 x 64 array with 4 layers and 4
        // bytes a texel has rows of 128 bytes, layers of 4096 and a block of 16384.
        const size_t blockSize = static_cast<size_t>(depthPitch) * (cube ? 1 : std::max(1u, _depthOrArraySize));
        // Zeroed because a write-only mapping is not filled from the texture: texels the caller
        // leaves alone go back as zeros.
        _mappedBlock = static_cast<unsigned char*>(std::calloc(blockSize, 1));
        if (_mappedBlock == nullptr)
            return MapResult();

        if (request._type == MAP_READ || request._type == MAP_READ_WRITE)
        {
            GlFunctions& f = gl();
            const GLenum target = getGlTarget();
            const GLenum readTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + request._arrayIndex : target;
            // A compressed texture is asked for as RGBA8, which makes GL decompress it and matches
            // the texel size used for the block.
            const FORMAT readFormat = isBlockCompressed(_format) ? R8G8B8A8_UNORM : _format;
            // Rows in the block follow each other without gaps. At the default alignment of 4, GL
            // would pad a row of 3 bytes to 4 and write past the block's end.
            f.glPixelStorei(GL_PACK_ALIGNMENT, 1);
            f.glBindTexture(target, _glName);
            f.glGetTexImage(readTarget, static_cast<GLint>(request._mipIndex), _getGlPixelFormat(readFormat),
                            _getGlPixelType(readFormat), _mappedBlock);
            f.glBindTexture(target, 0);
        }
        // Everything but a pure read is uploaded by unmap(), which finds the level and layer in
        // the fields set here.
        _writePending = request._type != MAP_READ;
        _mappedMip = request._mipIndex;
        _mappedArrayIndex = request._arrayIndex;
        _mappedDepthPitch = depthPitch;

        MapResult result;
        // A cube block holds just the face asked for, so it starts at 0. In an array the layer is
        // skipped to: with layers of 4096 bytes, layer 2 starts at byte 8192.
        result._data = _mappedBlock + (cube ? 0 : static_cast<size_t>(request._arrayIndex) * depthPitch);
        result._rowPitch = rowPitch;
        result._depthPitch = depthPitch;
        result._format = _format;
        return result;
    }

    // Ends the mapping. A block mapped for writing goes back to the level and layer that map()
    // noted, and the argument is not used. Without an open mapping nothing is uploaded and the
    // call does no harm.
    void GlesTexture::unmap(const UnmapRequestDescriptor&)
    {
        if (_mappedBlock != nullptr && _writePending)
        {
            GlFunctions& f = gl();
            const GLsizei w = static_cast<GLsizei>(levelSize(_width, _mappedMip));
            const GLsizei h = static_cast<GLsizei>(levelSize(_height, _mappedMip));
            const FORMAT internal = _storageFormat();
            const GLint internalFormat = static_cast<GLint>(_getGlInternalFormat(internal));
            // Describes the texels in the block, while the internal format describes how GL stores
            // them. The block of a compressed texture is RGBA8, just as map() laid it out.
            const FORMAT dataFormat = isBlockCompressed(_format) ? R8G8B8A8_UNORM : _format;
            const GLenum pixelFormat = _getGlPixelFormat(dataFormat);
            const GLenum pixelType = _getGlPixelType(dataFormat);
            const GLenum target = getGlTarget();
            const GLint mip = static_cast<GLint>(_mappedMip);
            f.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            f.glBindTexture(target, _glName);
            // The whole image of the level is specified again with the size it had, so the mip
            // chain remains complete. A cube map does the same for the one mapped face.
            if (target == GL_TEXTURE_2D)
                f.glTexImage2D(GL_TEXTURE_2D, mip, internalFormat, w, h, 0, pixelFormat, pixelType, _mappedBlock);
            else if (target == GL_TEXTURE_CUBE_MAP)
                f.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + _mappedArrayIndex, mip, internalFormat, w, h, 0,
                               pixelFormat, pixelType, _mappedBlock);
            else
                // The block holds every layer of the level; only the mapped one was written, so only it goes back.
                f.glTexSubImage3D(GL_TEXTURE_2D_ARRAY, mip, 0, 0, static_cast<GLint>(_mappedArrayIndex), w, h, 1,
                                  pixelFormat, pixelType,
                                  _mappedBlock + static_cast<size_t>(_mappedArrayIndex) * _mappedDepthPitch);
            f.glBindTexture(target, 0);
        }
        // Comes last because the upload above still needs the block and the fields that this
        // clears.
        _freeMapping();
    }

    // Shared by unmap() and the destructor. Freeing a null block does nothing, and setting the
    // pointer to null is what allows the next map().
    void GlesTexture::_freeMapping()
    {
        std::free(_mappedBlock);
        _mappedBlock = nullptr;
        _writePending = false;
        _mappedMip = 0;
        _mappedArrayIndex = 0;
        _mappedDepthPitch = 0;
    }
}
