/*
 * Holds the settings of a 2D or 3D texture and turns them into a Direct3D resource with its views.
 * One of _description2d and _description3d is set at a time, and which one it is decides how the
 * accessors, the creation and the views behave. A load checks the settings, obtains pixels from
 * memory or a file, creates the resource and then its views; an external texture skips the
 * creation. Setters change only the description, so they take effect at the next load. Mips that
 * were not provided can be generated by the GPU during or after loading.
 */
#include <QuenvarGraphics/dx11/Dx11Texture.h>

#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarGraphics/dx11/Dx11Log.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarResources/ResourceManager.h>

#include <algorithm>
#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // Takes over the reference the caller holds, without adding one. Not ComPtr::Attach: the MinGW
            // toolchain's Attach adds a reference, so the texture would never be freed, and a swap chain's
            // buffer held so keeps its swap chain and the device alive past the renderer's release.
            void adoptReference(ComPtr<ID3D11Texture2D>& holder, ID3D11Texture2D* texture)
            {
                *holder.ReleaseAndGetAddressOf() = texture;
            }

            D3D11_TEXTURE2D_DESC defaultDescription2d()
            {
                D3D11_TEXTURE2D_DESC description = {};
                description.Width = 32;
                description.Height = 32;
                // Zero asks for the full chain; at 32x32 that is 6 levels: 32, 16, 8, 4, 2 and 1.
                description.MipLevels = 0;
                description.ArraySize = 1;
                description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
                description.SampleDesc.Count = 1;
                description.SampleDesc.Quality = 0;
                description.Usage = D3D11_USAGE_DEFAULT;
                description.BindFlags = D3D11_BIND_SHADER_RESOURCE;
                return description;
            }

            // Formats that cannot be bound as render targets, so the GPU cannot generate their mips.
            bool canGenerateMips(FORMAT format)
            {
                // The range tests need FORMAT to keep the numeric order of DXGI_FORMAT, as do the
                // plain casts between the two in the rest of the code. Inserting a value inside a
                // range would change the answer for it.
                const unsigned int value = format;
                return !((value >= R32G32B32_TYPELESS && value <= R32G32B32_SINT) || value == D32_FLOAT_S8X24_UINT ||
                         value == D32_FLOAT || value == D24_UNORM_S8_UINT || value == D16_UNORM ||
                         (value >= BC1_TYPELESS && value <= BC5_SNORM));
            }

            unsigned int floorLog2(unsigned int value)
            {
                // Counts how often the value can be halved before it reaches 1: 256 and 300 both
                // give 8. Both 0 and 1 give 0, so a chain computed from a zero size still has one
                // level.
                unsigned int result = 0;
                while (value > 1)
                {
                    value >>= 1;
                    ++result;
                }
                return result;
            }

            qvMemory::StringView renderFlagName(TEX_RENDER_FLAG flag)
            {
                switch (flag)
                {
                case NO_RENDER: return "NO_RENDER";
                case RENDER_TARGET: return "RENDER_TARGET";
                case DEPTH_RENDER_TARGET: return "DEPTH_RENDER_TARGET";
                }
                return "UNKNOWN";
            }
        }

        // A new texture starts out as 2D, so that accessors have a description to work on before
        // any prepare function is called.
        Dx11Texture::Dx11Texture() : _description2d(std::make_unique<D3D11_TEXTURE2D_DESC>(defaultDescription2d())) {}

        // Goes through unload so that a mapping still open is ended before the resource is
        // released.
        Dx11Texture::~Dx11Texture() { unload(); }

        void Dx11Texture::_log(const qvMemory::StringView& message) const { logDx11(message, "Dx11Texture"); }

        unsigned int Dx11Texture::getWidth() const
        {
            // The generic lambda works for both kinds because the 2D and 3D descriptions use the
            // same field names. Array size, depth and sampling have no common field and are
            // handled separately below.
            return _read([](const auto& d) { return static_cast<unsigned int>(d.Width); });
        }
        unsigned int Dx11Texture::getHeight() const
        {
            return _read([](const auto& d) { return static_cast<unsigned int>(d.Height); });
        }
        // For a 3D texture this is the number of depth layers, for a 2D one the number of array
        // slices, six in the case of a cube map.
        unsigned int Dx11Texture::getDepthOrArraySize() const { return _description2d ? _description2d->ArraySize : _description3d->Depth; }
        unsigned int Dx11Texture::getMips() const
        {
            return _read([](const auto& d) { return static_cast<unsigned int>(d.MipLevels); });
        }
        FORMAT Dx11Texture::getTextureFormat() const
        {
            return _read([](const auto& d) { return static_cast<FORMAT>(d.Format); });
        }
        BUFFER_CPU_ACCESS_FLAG Dx11Texture::getCpuAccessFlags() const
        {
            return _read([](const auto& d) { return static_cast<BUFFER_CPU_ACCESS_FLAG>(d.CPUAccessFlags); });
        }
        BUFFER_USAGE Dx11Texture::getTextureUsage() const
        {
            return _read([](const auto& d) { return static_cast<BUFFER_USAGE>(d.Usage); });
        }
        BUFFER_BIND_FLAG Dx11Texture::getBindFlags() const
        {
            return _read([](const auto& d) { return static_cast<BUFFER_BIND_FLAG>(d.BindFlags); });
        }
        RESOURCE_MISC_FLAG Dx11Texture::getMiscFlags() const
        {
            return _read([](const auto& d) { return static_cast<RESOURCE_MISC_FLAG>(d.MiscFlags); });
        }
        // A 3D description has no sample settings, so a 3D texture reports a fixed value.
        unsigned int Dx11Texture::getSampleCount() const { return _description2d ? _description2d->SampleDesc.Count : 1; }
        unsigned int Dx11Texture::getSampleQuality() const { return _description2d ? _description2d->SampleDesc.Quality : 1; }

        void Dx11Texture::setWidth(unsigned int width)
        {
            // Only the description changes. A resource that already exists keeps its size until
            // the next load, and until then the getters report the new value rather than that of
            // the resource.
            _write([width](auto& d) { d.Width = width; });
        }
        void Dx11Texture::setHeight(unsigned int height)
        {
            _write([height](auto& d) { d.Height = height; });
        }
        void Dx11Texture::setDepthOrArraySize(unsigned int size)
        {
            if (_description2d)
                _description2d->ArraySize = size;
            else
                _description3d->Depth = size;
        }
        void Dx11Texture::setMips(unsigned int mips)
        {
            _write([mips](auto& d) { d.MipLevels = mips; });
        }
        void Dx11Texture::setTextureFormat(FORMAT format)
        {
            _write([format](auto& d) { d.Format = static_cast<DXGI_FORMAT>(format); });
        }
        void Dx11Texture::setCpuAccessFlags(BUFFER_CPU_ACCESS_FLAG flags)
        {
            _write([flags](auto& d) { d.CPUAccessFlags = flags; });
        }
        void Dx11Texture::setTextureUsage(BUFFER_USAGE usage)
        {
            _write([usage](auto& d) { d.Usage = static_cast<D3D11_USAGE>(usage); });
        }
        void Dx11Texture::setBindFlags(BUFFER_BIND_FLAG flags)
        {
            _write([flags](auto& d) { d.BindFlags = flags; });
        }

        void Dx11Texture::copyParams(const Texture& other)
        {
            // The cast requires the other texture to come from this back-end too. Only settings
            // are copied, never the resource, the views or the pixels. Between textures of the
            // same kind the whole description is taken over; the mixed case leaves this texture's
            // misc flags as they were.
            const auto& source = static_cast<const Dx11Texture&>(other);
            if (_description2d && source._description2d)
                *_description2d = *source._description2d;
            else if (_description3d && source._description3d)
                *_description3d = *source._description3d;
            else
            {
                // Mixed kinds: the shared fields, with the array size and the depth taken for each other.
                setWidth(source.getWidth());
                setHeight(source.getHeight());
                setMips(source.getMips());
                setTextureFormat(source.getTextureFormat());
                setTextureUsage(source.getTextureUsage());
                setBindFlags(source.getBindFlags());
                setCpuAccessFlags(source.getCpuAccessFlags());
                // A 3D source 16 layers deep gives a 2D texture of 16 slices, and an array of 16
                // slices gives a depth of 16.
                setDepthOrArraySize(source.getDepthOrArraySize());
            }
        }

        void Dx11Texture::prepareAsTexture2d()
        {
            if (_description3d)
            {
                // Starting from the defaults supplies the sample count of 1, which the 3D
                // description cannot provide and without which the 2D texture could not be
                // created.
                auto description = std::make_unique<D3D11_TEXTURE2D_DESC>(defaultDescription2d());
                const D3D11_TEXTURE3D_DESC& old = *_description3d;
                description->Width = old.Width;
                description->Height = old.Height;
                description->MipLevels = old.MipLevels;
                description->ArraySize = old.Depth;
                description->Format = old.Format;
                description->Usage = old.Usage;
                description->BindFlags = old.BindFlags;
                description->CPUAccessFlags = old.CPUAccessFlags;
                description->MiscFlags = old.MiscFlags;
                _description2d = std::move(description);
                // Must come after the last use of old, which refers into this description.
                _description3d.reset();
            }
            Texture::prepareAsTexture2d();
        }

        void Dx11Texture::prepareAsCubemap()
        {
            // Makes sure the 2D description exists before the lines below dereference it,
            // whichever kind the texture was.
            prepareAsTexture2d();
            // Cube faces must be square, and the height wins: 512x256 becomes 256x256.
            _description2d->Width = _description2d->Height;
            // One array slice per face. The flag set below is what tells a cube map from an
            // ordinary array of six when the views are made.
            _description2d->ArraySize = 6;
            _description2d->MiscFlags |= D3D11_RESOURCE_MISC_TEXTURECUBE;
            _description2d->BindFlags &= ~D3D11_BIND_DEPTH_STENCIL;
            Texture::prepareAsCubemap();
        }

        void Dx11Texture::prepareAsTexture3d()
        {
            if (_description2d)
            {
                auto description = std::make_unique<D3D11_TEXTURE3D_DESC>();
                const D3D11_TEXTURE2D_DESC& old = *_description2d;
                description->Width = old.Width;
                description->Height = old.Height;
                // The slices become depth layers, so a plain 2D texture with one slice turns into
                // a volume one layer deep.
                description->Depth = old.ArraySize;
                description->MipLevels = old.MipLevels;
                description->Format = old.Format;
                description->Usage = old.Usage;
                description->BindFlags = old.BindFlags;
                description->CPUAccessFlags = old.CPUAccessFlags;
                description->MiscFlags = old.MiscFlags;
                _description3d = std::move(description);
                _description2d.reset();
            }
            // Placed outside the conversion so that a texture that was already 3D loses these
            // flags too. When mips are to be generated, _create3d can add the render target flag
            // back, but only in its own copy of the description.
            _description3d->BindFlags &= ~(D3D11_BIND_RENDER_TARGET | D3D11_BIND_DEPTH_STENCIL);
            // The cube flag may have come along with the copied misc flags, and it is not valid on
            // a 3D resource.
            _description3d->MiscFlags &= ~D3D11_RESOURCE_MISC_TEXTURECUBE;
            Texture::prepareAsTexture3d();
        }

        ID3D11Resource* Dx11Texture::getTextureResource() const
        {
            // Chosen by the kind of description and not by which pointer is set, so the result is
            // null until a load or an external texture has filled the matching one. No reference
            // is added for the caller.
            if (_description2d)
                return _texture2d.Get();
            return _texture3d.Get();
        }

        void Dx11Texture::setExternalTexture(ID3D11Texture2D* texture)
        {
            // The caller's reference now belongs to this object, so the caller must not release
            // it. Whatever texture was held before is released here.
            adoptReference(_texture2d, texture);
            // Passing null turns this back into an ordinary texture: the next load creates its own
            // resource from the description that was last in place.
            _external = texture != nullptr;
            if (texture == nullptr)
                return;
            // Needed only if the texture was 3D until now; otherwise the existing description is
            // simply overwritten.
            if (!_description2d)
                _description2d = std::make_unique<D3D11_TEXTURE2D_DESC>();
            // The real properties of the texture replace everything set earlier, so the getters
            // and the views agree with the resource.
            texture->GetDesc(_description2d.get());
            _description3d.reset();
        }

        ID3D11ShaderResourceView* Dx11Texture::getShaderResourceView() const
        {
            if (_loadState == UNLOADED)
                return nullptr;
            // The indices follow the order in which _createShaderResourceViews adds the views: 0
            // is the RGB one, 1 the sRGB one. Both exist after a load, so switching gamma
            // correction changes the view returned here without a reload.
            return _views.getShaderResourceView(isGammaCorrected() ? 1 : 0);
        }

        unsigned int Dx11Texture::getEffectiveMipCount() const
        {
            const unsigned int needed = getNeededMipsForSize();
            const unsigned int mips = getMips();
            // A count of zero, meaning the full chain, or one larger than the size allows falls
            // back to the needed number. If 9 are needed, 0 and 12 both give 9 while 4 gives 4.
            return mips != 0 && mips <= needed ? mips : needed;
        }

        unsigned int Dx11Texture::getSubresourceIndex(unsigned int arrayIndex, unsigned int mip) const
        {
            // Direct3D numbers the mips of slice 0 first, then those of slice 1 and so on. With 9
            // mips per slice, mip 3 of slice 2 is 3 + 9 * 2 = 21.
            return mip + getEffectiveMipCount() * arrayIndex;
        }

        unsigned int Dx11Texture::_chainLength() const
        {
            // The chain goes on until the largest side has shrunk to 1, so 256x64 has 9 levels,
            // and a set mip count of 4 limits that to 4.
            unsigned int largest = std::max(getWidth(), getHeight());
            // Depth is halved along with the other sides and so counts for a volume: 16x16x64 has
            // 7 levels. Array slices are never halved, so the array size of a 2D texture is left
            // out.
            if (_texType == TEX_3D)
                largest = std::max(largest, getDepthOrArraySize());
            const unsigned int chain = floorLog2(largest) + 1;
            return getMips() != 0 ? std::min(chain, getMips()) : chain;
        }

        void Dx11Texture::unload()
        {
            // An open mapping refers to the resource, so it has to be closed while the resource
            // still exists.
            if (_map.isOngoing())
                unmap(UnmapRequestDescriptor());
            _views.releaseAll();
            _texture2d.Reset();
            _texture3d.Reset();
            // The reference to an external texture has been given up above, so a later load must
            // create a texture of its own. load sets the flag again when it wants to keep the
            // external one.
            _external = false;
            _loadState = UNLOADED;
        }

        bool Dx11Texture::load()
        {
            if (_loadState != UNLOADED)
            {
                // An external texture keeps its reference across a reload of its views.
                ID3D11Texture2D* external = _external ? _texture2d.Detach() : nullptr;
                // This clears the texture pointer and the external flag. The pointer was emptied
                // by Detach beforehand, which does not release, so the external texture survives
                // and is put back below.
                unload();
                if (external != nullptr)
                {
                    adoptReference(_texture2d, external);
                    _external = true;
                }
            }
            // Runs before the creation because it may also lower the mip count in the description,
            // which the creation and the views then read.
            if (!_checkSettings())
                return false;
            if (getCpuSliceCount() != 0 && !_prepareCpuDataForLoad())
                return false;
            if (isFromFile())
            {
                // An image that is still held in decoded form is used as it is; otherwise the file
                // is read and decoded now.
                if (!_holdsDecodedImage() && !_loadSourceImage())
                    return false;
                // The file's pixels are needed only for the upload.
                const bool created = _createTexture();
                // Done before the result is tested, so the pixels are released after a failed
                // creation as well.
                freeCpuData();
                if (!created)
                    return false;
            }
            else if (!_external && !_createTexture())
                return false;
            // The views need the resource, so they come after it. An external texture arrives here
            // without any creation, since only its views are missing.
            if (!_createViews())
                return false;
            // Set last, so getShaderResourceView keeps returning null until the resource and its
            // views are complete.
            _loadState = LOADED;
            return true;
        }

        bool Dx11Texture::_loadSourceImage()
        {
            qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
            const qvMemory::Buffer file = files.loadFileIntoMemory(files.getAbsoluteFromWorkingDir(getResourcePath()), false);
            // A file that could not be read and one that is empty both end here, as neither leaves
            // anything to decode.
            if (file.getSize() == 0)
            {
                _log(qvMemory::String("Texture loading from file failed : ") + getResourcePath());
                return false;
            }
            qvImages::Image image = qvImages::CompositeEncoder::decode(qvMemory::BufferView<unsigned char>(file.getData(), file.getSize()),
                                                                       qvImages::AlignmentDescriptor{1, 1, 2, true, true});
            if (image.getFormat() == qvImages::UNKNOWN_PIXEL_FORMAT)
            {
                _log(qvMemory::String("Texture parsing from file failed, format might be not supported : ") + getResourcePath());
                return false;
            }
            // The image is moved from, so it must not be used after this line.
            setFromImageForward(std::move(image));
            // load prepares CPU data before it looks at the file, when there were no slices yet,
            // so the preparation has to be done here for the decoded image.
            return getCpuSliceCount() != 0 && _prepareCpuDataForLoad();
        }

        bool Dx11Texture::_checkSettings()
        {
            const qvMemory::StringView name = getResourceName();
            // A descriptor without slices counts as having no data, so that the checker does not
            // take an empty one for initial content.
            const void* cpuData = getCpuSliceCount() != 0 ? _cpuData : nullptr;
            if (!ResourceSettingsChecker::checkCreationSettings(getTextureUsage(), getBindFlags(), getCpuAccessFlags(), cpuData, name))
                return false;
            // Refused early, because the flag adds a bind flag in _create2d that the format would
            // have to support.
            if (!TextureUtils::isFormatCompatibleForRenderFlag(getTextureFormat(), _renderFlag, getBindFlags()))
            {
                _log(qvMemory::String("Texture has render flag ") + renderFlagName(_renderFlag) + " and Format " +
                     StructToString::getFormatString(getTextureFormat()) +
                     " but those are incompatible. Preventing texture creation. [" + name + "]");
                return false;
            }
            const BUFFER_BIND_FLAG bind = getBindFlags();
            if (bind == BIND_VERTEX_BUFFER || bind == BIND_INDEX_BUFFER || bind == BIND_CONSTANT_BUFFER || bind == BIND_STREAM_OUTPUT)
            {
                _log(qvMemory::String("Texture is said to be bound as ") + StructToString::getBindFlagString(bind) +
                     " but a texture can't be have following bind bits : VERTEX, INDEX, CONSTANT, STREAM. [" + name + "]");
                return false;
            }
            if (getTextureUsage() == USAGE_IMMUTABLE && getCpuSliceCount() != 0)
            {
                // Counted per array entry: every entry of an array or cube map carries its own chain.
                const unsigned int entries = _description2d ? std::max(1u, _description2d->ArraySize) : 1u;
                // For a 64x64 cube map the chain is 7 levels. With 12 slices for 6 entries, each
                // face provides 2, so the mip count is lowered to 2: an immutable texture cannot
                // be filled later.
                const unsigned int provided = getCpuSliceCount() / entries;
                const unsigned int chain = _chainLength();
                if (provided < chain)
                {
                    const bool generating = (getMiscFlags() & RESOURCE_MISC_GENERATE_MIPS) != 0;
                    _log(qvMemory::String("Texture is providing ") + decimal(provided) + " / " + decimal(chain) + " mip levels (" +
                         decimal(getWidth()) + "x" + decimal(getHeight()) +
                         (generating ? "), requesting remaining mips generation." : "). ") +
                         " If usage is IMMUTABLE, all data must be provided at creation. Creating resource with a limited "
                         "number of mips to fit provided data. [" +
                         name + "]");
                    // This changes the stored description, so getMips reports the lower count from
                    // here on and later loads start from it.
                    setMips(provided);
                }
            }
            // A count of 0 is caught as well, since it asks for the full chain and not for a
            // single level.
            if (getTextureUsage() == USAGE_DYNAMIC && getMips() != 1)
            {
                _log(qvMemory::String("Texture is told to have many mip levels (") + decimal(getMips()) +
                     "). However if usage is DYNAMIC, only 1 mip level is possible. Creating resource while defaulting mip "
                     "levels to 1. [" +
                     name + "]");
                setMips(1);
            }
            // Block compression stores blocks of 4x4 pixels. A width of 130 leaves a remainder of
            // 2 and is refused, while 128 passes.
            if (TextureUtils::isFormatCompressed(getTextureFormat()) && (getWidth() % 4 != 0 || getHeight() % 4 != 0))
            {
                _log(qvMemory::String("Texture is compressed (format BCx), and needs a width and height multiple of 4. However "
                                      "this is not the case (") +
                     decimal(getWidth()) + "x" + decimal(getHeight()) + "). [" + name + "]");
                return false;
            }
            return true;
        }

        bool Dx11Texture::_createTexture() { return _description2d ? _create2d() : _create3d(); }

        namespace
        {
            // The initial data of every subresource, array entry major. Mips past the provided ones reuse the
            // first slice's data as placeholder content, overwritten by the mip generation.
            std::vector<D3D11_SUBRESOURCE_DATA> initialDataOf(const TextureCpuDataDescriptor& cpu, unsigned int entries,
                                                              unsigned int mipsPerEntry, unsigned int providedPerEntry)
            {
                std::vector<D3D11_SUBRESOURCE_DATA> data;
                // With 12 slices and 6 entries, each entry owns 2 consecutive slices, its mips
                // from the largest down.
                const size_t slicesPerEntry = cpu._slices.size() / entries;
                const TextureCpuDataSlice& first = cpu._slices.front();
                const unsigned int provided = std::min(mipsPerEntry, providedPerEntry);
                for (unsigned int entry = 0; entry < entries; ++entry)
                    for (unsigned int mip = 0; mip < mipsPerEntry; ++mip)
                    {
                        // Take 2 entries of 3 mips with 4 slices, 2 for each entry. Entry 1, mip 1
                        // uses slice 1 * 2 + 1 = 3, while mip 2 was not given and falls back to
                        // slice 0. The second test keeps the index inside the slices.
                        const bool given = mip < provided && entry * slicesPerEntry + mip < cpu._slices.size();
                        const TextureCpuDataSlice& slice = given ? cpu._slices[entry * slicesPerEntry + mip] : first;
                        const qvMemory::BufferView<unsigned char> bytes = slice.getData();
                        D3D11_SUBRESOURCE_DATA subresource = {};
                        // Points straight into the CPU data without copying it, so that data must
                        // stay alive until the create call has returned. An empty slice gives a
                        // null pointer.
                        subresource.pSysMem = bytes.getSize() == 0 ? nullptr : bytes.getData() + (given ? slice._byteOffset : 0);
                        subresource.SysMemPitch = slice._rowByteSize;
                        subresource.SysMemSlicePitch = slice._sliceByteSize;
                        // The entries must follow the subresource order Direct3D expects, all mips
                        // of one entry before the next, which is why the mip loop is the inner
                        // one.
                        data.push_back(subresource);
                    }
                return data;
            }
        }

        bool Dx11Texture::_create2d()
        {
            // Works on a copy, so the typeless format and the flags added below reach the resource
            // without changing what the getters report.
            D3D11_TEXTURE2D_DESC description = *_description2d;
            const FORMAT format = static_cast<FORMAT>(description.Format);
            // A typeless resource lets views choose how the bits are read, which is what allows an
            // RGB and an sRGB view of the same texture.
            description.Format = static_cast<DXGI_FORMAT>(TextureUtils::getFormatTypelessEquivalent(format));
            if (_renderFlag == RENDER_TARGET)
                description.BindFlags |= D3D11_BIND_RENDER_TARGET;
            else if (_renderFlag == DEPTH_RENDER_TARGET)
                description.BindFlags |= D3D11_BIND_DEPTH_STENCIL;

            const unsigned int entries = std::max(1u, description.ArraySize);
            // Only filled slices count here, so an entry whose smaller mips are still empty is
            // treated as incomplete.
            const unsigned int providedPerEntry = _getFilledCpuSliceCount() / entries;
            const unsigned int wanted = description.MipLevels != 0 ? description.MipLevels : getNeededMipsForSize();
            // Either setting prepares the resource for generation. Only _generateMips starts it at
            // the end of this method; the other leaves it to a later call of generateMips.
            if (_mightManuallyGenerateMip || _generateMips)
                description.MiscFlags |= D3D11_RESOURCE_MISC_GENERATE_MIPS;
            // Tests the format saved before the typeless swap, because depth formats such as
            // D16_UNORM are listed by their typed names.
            if ((description.MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS) != 0 && !canGenerateMips(format))
            {
                _log(qvMemory::String("Requested mip generation for texture '") + getResourceName() +
                     "' but format is not compatible with binding as a render target. Mip generation won't happen.");
                description.MiscFlags &= ~D3D11_RESOURCE_MISC_GENERATE_MIPS;
            }
            bool allMipsProvided = false;
            // The GPU cannot write mips into these usages, so the request is dropped.
            // allMipsProvided stays false for them, yet their data still goes in at creation
            // because of the usage test further down.
            if (description.Usage == D3D11_USAGE_IMMUTABLE || description.Usage == D3D11_USAGE_STAGING)
                description.MiscFlags &= ~D3D11_RESOURCE_MISC_GENERATE_MIPS;
            else
            {
                // Direct3D accepts the generation flag only together with both of these bind
                // flags: the GPU reads one level and renders into the next.
                if ((description.MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS) != 0)
                    description.BindFlags |= D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
                allMipsProvided = providedPerEntry == wanted;
            }
            // A size or array count of zero would make the creation fail, so it is raised to 1.
            description.Width = std::max(1u, description.Width);
            description.Height = std::max(1u, description.Height);
            description.ArraySize = entries;

            const bool hasCpuData = getCpuSliceCount() != 0;
            std::vector<D3D11_SUBRESOURCE_DATA> initialData;
            // Data is passed at creation if the chain is complete or the usage is not the default
            // one. A default texture with a partial chain is created empty and filled below: with
            // 1 of 9 mips given, mip 0 is uploaded and, if requested, mips 1 to 8 are generated
            // from it.
            if (hasCpuData && (allMipsProvided || description.Usage != D3D11_USAGE_DEFAULT))
                initialData = initialDataOf(*_cpuData, entries, wanted, providedPerEntry);
            if (FAILED(currentDevice()->CreateTexture2D(&description, initialData.empty() ? nullptr : initialData.data(),
                                                        _texture2d.ReleaseAndGetAddressOf())))
            {
                _texture2d.Reset();
                _log(qvMemory::String("Empty 2d texture creation failed. Check parameters for texture '") + getResourceName() + "'.");
                return false;
            }

            const unsigned int chain = _chainLength();
            if (hasCpuData && !allMipsProvided && description.Usage == D3D11_USAGE_DEFAULT)
            {
                // Gives zero when there are fewer slices than entries, for example 4 slices for 6
                // entries; the loop condition then skips the upload and with it the division by
                // zero.
                const size_t slicesPerEntry = _cpuData->_slices.size() / entries;
                for (size_t i = 0; i < _cpuData->_slices.size() && slicesPerEntry != 0; ++i)
                {
                    const TextureCpuDataSlice& slice = _cpuData->_slices[i];
                    const unsigned int entry = static_cast<unsigned int>(i / slicesPerEntry);
                    const unsigned int mip = static_cast<unsigned int>(i % slicesPerEntry);
                    // Slices without data, and those past the mips or entries of the resource,
                    // have nowhere to go and are passed over.
                    if (slice.getData().getSize() == 0 || mip >= chain || entry >= entries)
                        continue;
                    // With 2 slices for each entry and a chain of 4, slice 5 is mip 1 of entry 2
                    // and goes to subresource 2 * 4 + 1 = 9. The stride is the chain of the
                    // resource, not the number of slices given.
                    currentContext()->UpdateSubresource(_texture2d.Get(), entry * chain + mip, nullptr,
                                                        slice.getData().getData() + slice._byteOffset, slice._rowByteSize,
                                                        slice._sliceByteSize);
                }
            }
            if (description.Usage == D3D11_USAGE_IMMUTABLE)
                return true;
            // The last provided mip is the source: with 3 of 9 given, mip 2 is read and mips 3 to
            // 8 are written. With no mip given there is no source, and with a full chain nothing
            // is left to generate.
            if (hasCpuData && _generateMips && (description.MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS) != 0 &&
                providedPerEntry > 0 && providedPerEntry < chain)
                _generateMipsFrom(providedPerEntry - 1);
            return true;
        }

        bool Dx11Texture::_create3d()
        {
            D3D11_TEXTURE3D_DESC description = *_description3d;
            // These two become typeless so that both the RGB and the sRGB view can be made; other
            // formats keep their type.
            if (description.Format == DXGI_FORMAT_R8G8B8A8_UNORM || description.Format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB)
                description.Format = DXGI_FORMAT_R8G8B8A8_TYPELESS;
            const bool hasCpuData = getCpuSliceCount() != 0;
            if (hasCpuData)
            {
                // With CPU data these usages are replaced in the copy alone, so getTextureUsage
                // still returns the one that was set.
                if (description.Usage == D3D11_USAGE_IMMUTABLE || description.Usage == D3D11_USAGE_DYNAMIC)
                    description.Usage = D3D11_USAGE_DEFAULT;
                if ((description.MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS) != 0)
                    description.BindFlags |= D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
            }
            description.Width = std::max(1u, description.Width);
            description.Height = std::max(1u, description.Height);
            description.Depth = std::max(1u, description.Depth);

            // The CPU data is the initial content: one slice per mip level, the slice pitch one depth layer.
            const unsigned int mips = description.MipLevels != 0 ? description.MipLevels : getNeededMipsForSize();
            std::vector<D3D11_SUBRESOURCE_DATA> initialData;
            // A volume has no array entries, so the slices are simply its mips. Levels without
            // data of their own get the first slice as their initial content.
            if (hasCpuData)
                initialData = initialDataOf(*_cpuData, 1, mips, _getFilledCpuSliceCount());
            if (FAILED(currentDevice()->CreateTexture3D(&description, initialData.empty() ? nullptr : initialData.data(),
                                                        _texture3d.ReleaseAndGetAddressOf())))
            {
                _texture3d.Reset();
                _log(qvMemory::String("Empty 3d texture creation failed. Check parameters for texture '") + getResourceName() + "'.");
                return false;
            }
            return true;
        }

        bool Dx11Texture::_createViews()
        {
            // Tested before the bind flags, so a back buffer gets its render target views even if
            // it cannot be read by shaders, and no shader views are made for it.
            if (isBackBufferTex() && _renderFlag == RENDER_TARGET)
                return _createRenderTargetViews();
            if ((getBindFlags() & BIND_SHADER_RESOURCE) == 0)
                return true;
            // The shader views come first and a failure stops the chain. The last two return true
            // without doing anything unless the render flag names them, so at most one of them
            // creates views.
            return _createShaderResourceViews() && _createRenderTargetViews() && _createDepthStencilView();
        }

        D3D11_SRV_DIMENSION Dx11Texture::_shaderResourceDimension() const
        {
            if (!_description2d)
                return D3D11_SRV_DIMENSION_TEXTURE3D;
            // Must come before the array test, as a cube map has six slices and would otherwise be
            // taken for a plain array.
            if ((_description2d->MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) != 0)
                return D3D11_SRV_DIMENSION_TEXTURECUBE;
            return _description2d->ArraySize < 2 ? D3D11_SRV_DIMENSION_TEXTURE2D : D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
        }

        bool Dx11Texture::_createShaderResourceViews()
        {
            const FORMAT rgb = TextureUtils::getFormatRgbEquivalent(getTextureFormat());
            const FORMAT srgb = TextureUtils::getFormatSrgbEquivalent(getTextureFormat());
            // Equal formats mean there is no sRGB variant, so both views read the same values.
            // This is only a warning and the load goes on.
            if (_renderFlag != DEPTH_RENDER_TARGET && isGammaCorrected() && rgb == srgb)
                _log(qvMemory::String("Texture format given doesn't support native sRGB format addressing. Gamma correction "
                                      "won't happen automatically. The flag will have no effect for ") +
                     getResourceName() + " (" + StructToString::getFormatString(getTextureFormat()) + ").");
            // The order fixes the indices that getShaderResourceView uses. Elements in braces are
            // evaluated from left to right, so the RGB view is added first.
            Dx11ShaderResourceView* views[2] = {_views.addShaderResourceView(), _views.addShaderResourceView()};
            const FORMAT formats[2] = {rgb, srgb};
            for (int i = 0; i < 2; ++i)
            {
                views[i]->_description.Format = static_cast<DXGI_FORMAT>(formats[i]);
                views[i]->_description.ViewDimension = _shaderResourceDimension();
                views[i]->setWholeResource();
                views[i]->_useDefaultDescription = _external;
                views[i]->_resource = getTextureResource();
            }
            for (int i = 0; i < 2; ++i)
                if (!views[i]->create())
                {
                    _log(qvMemory::String(i == 0 ? "Texture SRV (RGB) creation failure. Check parameters for texture '"
                                                 : "Texture SRV (sRGB) creation failure. Check parameters for texture '") +
                         getResourceName() + "'.");
                    return false;
                }
            return true;
        }

        bool Dx11Texture::_createRenderTargetViews()
        {
            if (_renderFlag != RENDER_TARGET)
                return true;
            // The format is fixed here, so unlike the shader views, a render target follows a
            // change of gamma correction only after a reload.
            const FORMAT format = isGammaCorrected() ? TextureUtils::getFormatSrgbEquivalent(getTextureFormat())
                                                     : TextureUtils::getFormatRgbEquivalent(getTextureFormat());
            const unsigned int mips = getMips() != 0 ? getMips() : getNeededMipsForSize();
            const unsigned int slices = getDepthOrArraySize();
            const D3D11_RTV_DIMENSION dimension = slices > 1 ? D3D11_RTV_DIMENSION_TEXTURE2DARRAY : D3D11_RTV_DIMENSION_TEXTURE2D;
            // Views are added slice by slice with the mips inside, so 2 slices of 3 mips give 6
            // views and mip 2 of slice 1 is the last of them.
            for (unsigned int slice = 0; slice < slices; ++slice)
                for (unsigned int mip = 0; mip < mips; ++mip)
                {
                    Dx11RenderTargetView* view = _views.addRenderTargetView();
                    view->_description.Format = static_cast<DXGI_FORMAT>(format);
                    view->_description.ViewDimension = dimension;
                    view->setMipSlice(mip);
                    view->setFirstArraySlice(slice);
                    // Each view covers a single slice, so a pass draws into that one and leaves
                    // the others untouched.
                    view->setArraySize(1);
                    view->_useDefaultDescription = _external;
                    view->_resource = getTextureResource();
                    if (!view->create())
                    {
                        _log(qvMemory::String("Texture RTV creation failure. Check parameters for texture '") + getResourceName() + "'.");
                        return false;
                    }
                }
            // Records how many views belong to a slice. Dx11TargetOperations compares the
            // requested mip with this number before it asks for a view.
            _views.setMipsPerArraySlice(mips);
            return true;
        }

        bool Dx11Texture::_createDepthStencilView()
        {
            if (_renderFlag != DEPTH_RENDER_TARGET)
                return true;
            Dx11DepthStencilView* view = _views.addDepthStencilView();
            // The resource may be typeless, and a depth view needs a depth format to give its bits
            // a meaning.
            view->_description.Format = static_cast<DXGI_FORMAT>(TextureUtils::getFormatDepthEquivalent(getTextureFormat()));
            view->_description.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
            // No read-only flags, so both depth and stencil can be written through this view.
            view->_description.Flags = 0;
            view->setMipFirst(0);
            view->_useDefaultDescription = _external;
            view->_resource = getTextureResource();
            if (!view->create())
            {
                _log(qvMemory::String("Texture DRV creation failure. Check parameters for texture '") + getResourceName() + "'.");
                return false;
            }
            return true;
        }

        void Dx11Texture::_generateMipsFrom(unsigned int firstMip)
        {
            Dx11ShaderResourceView view;
            // An sRGB view makes the GPU average the pixels in linear light, so the smaller levels
            // keep the right brightness.
            view._description.Format = static_cast<DXGI_FORMAT>(isGammaCorrected() ? TextureUtils::getFormatSrgbEquivalent(getTextureFormat())
                                                                                    : TextureUtils::getFormatRgbEquivalent(getTextureFormat()));
            // A cube map's chains are generated through a view of its six faces as an array: the platform's
            // generation through a cube view leaves the smaller levels as they were.
            const D3D11_SRV_DIMENSION dimension = _shaderResourceDimension();
            view._description.ViewDimension = dimension == D3D11_SRV_DIMENSION_TEXTURECUBE ? D3D11_SRV_DIMENSION_TEXTURE2DARRAY : dimension;
            view.setWholeResource();
            view.setMipFirst(firstMip);
            // Generation reads the first level of the view and writes the others. With 9 effective
            // mips and firstMip 2 the view covers 7 levels: mip 2 is read and mips 3 to 8 are
            // overwritten.
            view.setMipCount(getEffectiveMipCount() - firstMip);
            view._useDefaultDescription = _external;
            view._resource = getTextureResource();
            if (!view.create())
            {
                _log(qvMemory::String("SRV for mip generation creation failure. Check parameters for texture '") + getResourceName() +
                     "'. Mips won't be generated.");
                return;
            }
            currentContext()->GenerateMips(view.getView());
        }

        void Dx11Texture::generateMips(unsigned int firstMip)
        {
            // Either resource will do, as only one of them is set for the current kind. The
            // request is logged and dropped, and the texture stays usable.
            if (!_texture2d && !_texture3d)
                return _log(qvMemory::String("Requesting a mip generation on texture '") + getResourceName() +
                            "' which is not loaded. Aborting.");
            // The flag has to be on before the load, because that is when _create2d gives the
            // resource the misc and bind flags generation depends on.
            if (!_mightManuallyGenerateMip)
                return _log(qvMemory::String("Requesting a mip generation on texture '") + getResourceName() +
                            "' but the necessary flag has not been turned on. Please call setMightManuallyGenerateMip(true) if "
                            "manual mip generation is required. Aborting.");
            // The level firstMip keeps its content and serves as the source, so it must hold its
            // final pixels before this call.
            _generateMipsFrom(firstMip);
        }
    }
}
