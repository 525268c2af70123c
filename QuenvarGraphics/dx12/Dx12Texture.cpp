/*
 * Creates, fills and releases the GPU resource behind a texture, together with the descriptor
 * heaps of its views. load() checks the settings and creates the resource through the holder;
 * without pixels it finishes at once in postLoad, otherwise it queues an upload and stays LOADING.
 * The upload's last request carries a ticket back to the texture, after which _finishUpload and
 * _finishLoad generate mips, restart a pending load or create the views. Until then the texture
 * shows the views of a default texture, which it does not own. Swap chain buffers skip this path
 * and are wrapped directly.
 */
#include <QuenvarGraphics/dx12/Dx12Texture.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12BufferMapper.h>
#include <QuenvarGraphics/dx12/Dx12CpuDescriptorHeaps.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/dx12/Dx12TextureMapper.h>
#include <QuenvarGraphics/dx12/Dx12TextureRequests.h>
#include <QuenvarGraphics/dx12/portable/Dx12BufferSettingsHelper.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarResources/ResourceManager.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            void logDx12Texture(const std::string& message)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12Texture");
            }

            // Built from pointer and size, so the view does not need a terminating zero.
            std::string textureText(const qvMemory::StringView& view)
            {
                return std::string(view.getData(), view.getSize());
            }

            // Starts at 1 and rises by one per call, atomically, so no two resources share a
            // stamp. Target operations compare it to notice a new resource at an old address.
            uint64_t nextTextureResourceStamp()
            {
                static std::atomic<uint64_t> stamps{0};
                return ++stamps;
            }

            // Borrowed pointers to the views of the default textures, shared by all textures and
            // null until setDefaultViews is called.
            const Dx12TextureViews* s_flatTemplate = nullptr;
            const Dx12TextureViews* s_cubeTemplate = nullptr;
        }

        Dx12Texture::Dx12Texture()
        : _views(std::make_unique<Dx12TextureViews>())
        {
            _holder.getDescription() = newTextureDescription();
            _holder.setBindFlags(BIND_SHADER_RESOURCE);
            _holder.setCpuAccessFlags(CPU_ACCESS_NONE);
            _holder.setUsage(USAGE_DEFAULT);
            _holder.setMiscFlags(RESOURCE_MISC_NONE);
            _holder.setTextureMode(true);
            // The holder is a general resource holder put into texture mode. It works on behalf of
            // this object and owns the description that the setters below write to.
            _holder.setCarriedTexture(this);
            _holder.setWidthFromElements(false);
            _holder.setElementByteSize(4);
            _holder.setElementCount(1);
            _copyTemplate();
        }

        Dx12Texture::~Dx12Texture()
        {
            // A default texture going with its manager is no longer copied from by the textures after it.
            for (const Dx12TextureViews** published : {&s_flatTemplate, &s_cubeTemplate})
                if (*published == _views.get())
                    *published = nullptr;
            unload();
        }

        void Dx12Texture::setDefaultViews(const Dx12TextureViews* flat, const Dx12TextureViews* cube)
        {
            s_flatTemplate = flat;
            s_cubeTemplate = cube;
        }

        // Copies pointers without taking ownership: the heaps still belong to the default texture.
        // That is why unload frees heaps only for a LOADED texture. Without a template the current
        // views stay unchanged.
        void Dx12Texture::_copyTemplate()
        {
            const Dx12TextureViews* source = _texType == TEX_CUBEMAP ? s_cubeTemplate : s_flatTemplate;
            if (source != nullptr)
                *_views = *source;
        }

        // A snapshot for the settings checker and the view helpers; changing it does not change
        // the texture.
        Dx12TextureSettings Dx12Texture::settings() const
        {
            Dx12TextureSettings result;
            result.name = textureText(getResourceName());
            result.description = _description();
            result.type = _texType;
            result.renderFlag = _renderFlag;
            result.usage = getTextureUsage();
            result.bindFlags = getBindFlags();
            result.cpuAccessFlags = getCpuAccessFlags();
            result.miscFlags = getMiscFlags();
            result.gammaCorrected = isGammaCorrected();
            // Counted per array slice: every slice carries its own chain.
            result.filledCpuSlices = getCpuSliceCount() != 0 ? _getFilledCpuSliceCount() / getAddressedSlices() : 0;
            result.cpuData = getCpuSliceCount() != 0 ? _cpuData : nullptr;
            return result;
        }

        // Array size and mip count are 16-bit fields in the Direct3D description, so larger values
        // are cut off. These setters edit the description alone; an existing resource keeps its
        // layout until the next load.
        void Dx12Texture::setDepthOrArraySize(unsigned int size) { _holder.getDescription().DepthOrArraySize = static_cast<uint16_t>(size); }
        void Dx12Texture::setMips(unsigned int mips) { _holder.getDescription().MipLevels = static_cast<uint16_t>(mips); }
        void Dx12Texture::setTextureFormat(FORMAT format) { _holder.getDescription().Format = static_cast<DXGI_FORMAT>(format); }

        void Dx12Texture::setGenerateMips(bool generate)
        {
            const uint32_t flags = getMiscFlags();
            _holder.setMiscFlags(static_cast<RESOURCE_MISC_FLAG>(generate ? flags | RESOURCE_MISC_GENERATE_MIPS
                                                                          : flags & ~RESOURCE_MISC_GENERATE_MIPS));
        }

        // The key stands for format and gamma together, so it is recomputed after the base class
        // has stored the flag. Textures that are not rendered into keep their key.
        void Dx12Texture::setGammaCorrected(bool gammaCorrected)
        {
            Texture::setGammaCorrected(gammaCorrected);
            if (_renderFlag != NO_RENDER)
                _targetKey = textureTargetKeyOf(isGammaCorrected(), getTextureFormat());
        }

        // Takes over the description, usage and flags, but neither pixels nor type, render flag or
        // name. A texture of another kind is ignored without a message.
        void Dx12Texture::copyParams(const Texture& other)
        {
            const auto* texture = dynamic_cast<const Dx12Texture*>(&other);
            if (texture == nullptr)
                return;
            _holder.getDescription() = texture->_description();
            _holder.setBindFlags(texture->getBindFlags());
            _holder.setCpuAccessFlags(texture->getCpuAccessFlags());
            _holder.setUsage(texture->getTextureUsage());
            _holder.setMiscFlags(texture->getMiscFlags());
        }

        void Dx12Texture::prepareAsTexture2d()
        {
            Texture::prepareAsTexture2d();
            _holder.getDescription().Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
            // Once a load has begun the views are not touched here: those of a loaded texture are
            // its own, and overwriting them would lose its heaps.
            if (_loadState == UNLOADED)
                _copyTemplate();
        }

        void Dx12Texture::prepareAsCubemap()
        {
            Texture::prepareAsCubemap();
            // Direct3D 12 has no cube dimension for resources: a cubemap is a 2D texture with six
            // array slices, and the cube shape comes from its view.
            _holder.getDescription().Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
            _holder.getDescription().DepthOrArraySize = 6;
            if (_loadState == UNLOADED)
                _copyTemplate();
        }

        // Templates exist for flat and cube textures alone, so a volume keeps the views it already
        // has until it is loaded.
        void Dx12Texture::prepareAsTexture3d()
        {
            Texture::prepareAsTexture3d();
            _holder.getDescription().Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE3D;
        }

        bool Dx12Texture::_automaticMips() const
        {
            // The block-compressed formats cannot be rendered into; the check that logs it runs at creation.
            return getGenerateMips() && (getTextureFormat() < BC1_TYPELESS || getTextureFormat() > BC5_SNORM);
        }

        bool Dx12Texture::canGenerateMips() const
        {
            return canGenerateMipsOf(getTextureFormat(), textureText(getResourceName()));
        }

        // True means the load was accepted, not that the texture is ready: with CPU data it is
        // still LOADING on return.
        bool Dx12Texture::load()
        {
            if (_loadState == LOADING)
            {
                // The queued upload still uses the present resource, so the request is only noted;
                // _finishLoad starts over when that upload is done. Several calls in the meantime
                // lead to one reload.
                _reloadPending = true;
                return true;
            }
            unload();
            _holder.setResourceName(getResourceName());
            // An image that is already decoded is used as it is, so the file is read only when
            // there is none.
            if (isFromFile() && !_holdsDecodedImage() && !_readSourceFile())
                return false;
            Dx12TextureSettings checked = settings();
            if (!Dx12TextureSettingsHelper::checkSettings(checked))
                return false;
            // The checker works on a copy and may settle the mip count; that is the one value
            // taken back from it.
            _holder.getDescription().MipLevels = checked.description.MipLevels;
            if (getCpuSliceCount() != 0 && !_prepareCpuDataForLoad())
                return false;
            if (!_createResource())
                return false;
            if (_hasCpuData)
            {
                _uploadCpuData();
                _loadState = LOADING;
                // What is bound while the upload is queued is the default texture, not the
                // unfilled resource.
                _copyTemplate();
            }
            else if (!postLoad())
                return false;
            // Computed last, from the final format and gamma flag; 0 marks a texture that is not
            // rendered into.
            _targetKey = _renderFlag != NO_RENDER ? textureTargetKeyOf(isGammaCorrected(), getTextureFormat()) : 0;
            return true;
        }

        bool Dx12Texture::_readSourceFile()
        {
            qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
            const qvMemory::String path = files.getAbsoluteFromWorkingDir(getResourcePath());
            const qvMemory::Buffer file = files.loadFileIntoMemory(path, true);
            // An empty buffer is treated as a failed read, so an empty file fails here and not in
            // the decoder.
            if (file.getSize() == 0)
            {
                logDx12Texture("Texture loading from file failed : " + textureText(path));
                return false;
            }
            qvImages::Image image = qvImages::CompositeEncoder::decode(qvMemory::BufferView<unsigned char>(file.getData(), file.getSize()),
                                                                       qvImages::AlignmentDescriptor{256, 1, 2, true, true});
            if (image.getFormat() == qvImages::UNKNOWN_PIXEL_FORMAT)
            {
                logDx12Texture("Texture parsing from file failed, format might be not supported : " +
                               textureText(path));
                return false;
            }
            setFromImageForward(std::move(image));
            // An image that decodes but yields no slices counts as a failure too, since there
            // would be nothing to upload.
            return getCpuSliceCount() != 0;
        }

        // Changes the description for the time of the creation and puts the format back
        // afterwards. The resource is typeless so that both gamma and linear views can be made of
        // it, while the rest of the class goes on working with the typed format.
        bool Dx12Texture::_createResource()
        {
            _hasCpuData = getCpuSliceCount() != 0;
            // The settings checker of the holder sees the initial data; the upload is the texture's own.
            if (_hasCpuData)
                _holder.setCpuData(_getCpuSliceData(0));
            _holder.setUploadCpuDataAtLoad(false);

            D3D12_RESOURCE_DESC& description = _holder.getDescription();
            const DXGI_FORMAT format = description.Format;
            description.Format = static_cast<DXGI_FORMAT>(TextureUtils::getFormatTypelessEquivalent(static_cast<FORMAT>(format)));
            // Cleared first because the description outlives a load: a texture that changed from
            // colour to depth target would otherwise ask for both flags.
            description.Flags &= ~(D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET | D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL);
            if (_renderFlag == RENDER_TARGET)
                description.Flags |= D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
            else if (_renderFlag == DEPTH_RENDER_TARGET)
                description.Flags |= D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
            D3D12_CLEAR_VALUE clear;
            // Uses the saved format, because a clear value cannot have a typeless one.
            _holder.setClearValue(clearValueOf(static_cast<FORMAT>(format), _renderFlag, isGammaCorrected(), &clear) ? &clear : nullptr);

            const bool automatic = getGenerateMips() && canGenerateMips();
            bool target = _renderFlag != NO_RENDER;
            // Mips are generated by rendering into them, so such a texture needs the render-target
            // flag although it is no target itself.
            if (_renderFlag == NO_RENDER && (automatic || getMightManuallyGenerateMip()))
            {
                description.Flags |= D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
                target = true;
            }
            _holder.setTargetMemory(target);
            _holder.setUsageState(textureUsageStateOf(_renderFlag, automatic));
            const bool created = _holder.load();
            // Restored before the result is checked, so that a failed creation does not leave the
            // typeless format in the description.
            description.Format = format;
            _holder.freeCpuData();
            if (!created)
            {
                logDx12Texture("Empty texture creation failed. Check parameters for texture '" +
                               textureText(getResourceName()) + "'.");
                _loadState = UNLOADED;
                return false;
            }
            // Consumed by setupTargets, which discards the undefined contents when the texture is
            // first bound.
            if (_renderFlag != NO_RENDER)
                _discardPending = true;
            if (automatic)
                Dx12ResourceEngine::getInstanceRef().queueOnCopy(new Dx12DiscardResourceRequest(_holder.getResource()));
            return true;
        }

        // Copies the CPU slices into per-subresource blocks and queues the requests that move them
        // through a staging buffer into the texture. Nothing has reached the texture when it
        // returns, which is why load() sets LOADING afterwards.
        void Dx12Texture::_uploadCpuData()
        {
            ID3D12Device* device = currentDx12Device();
            Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
            const uint32_t slices = getAddressedSlices();
            const uint32_t mips = getEffectiveMipCount();
            const uint32_t perSlice = _getFilledCpuSliceCount() / slices;
            // With 6 slices, 10 mips and 24 filled CPU slices, perSlice is 4 and so is copied:
            // mips 0 to 3 are uploaded and 4 to 9 are left for generation. If nothing is filled,
            // all mips are copied; a dynamic texture uploads its first mip alone.
            const uint32_t copied = getTextureUsage() == USAGE_DYNAMIC ? 1 : std::min(mips, perSlice == 0 ? mips : perSlice);

            const D3D12_RESOURCE_DESC resource = descriptionOf(_holder.getResource());
            const uint32_t count = slices * mips;
            std::vector<D3D12_PLACED_SUBRESOURCE_FOOTPRINT> footprints(count);
            std::vector<UINT> rows(count);
            std::vector<UINT64> rowSizes(count);
            UINT64 total = 0;
            // Asks for the layout of all subresources, not just the copied ones, so footprints can
            // be indexed by subresource number and total covers the complete texture.
            device->GetCopyableFootprints(&resource, 0, count, 0, footprints.data(), rows.data(), rowSizes.data(), &total);

            // The slices after preparation: every mip of array slice 0, then of slice 1, and so on.
            std::vector<Dx12CpuSlice> cpu(count);
            const uint32_t listed = getCpuSliceCount();
            const uint32_t listedPerSlice = std::max(1u, listed / slices);
            for (uint32_t slice = 0; slice < slices; ++slice)
                for (uint32_t mip = 0; mip < mips && mip < listedPerSlice; ++mip)
                {
                    // Two numberings meet here: the CPU list has listedPerSlice entries per array
                    // slice, the resource has mips. With 4 listed and 10 real mips, mip 3 of slice
                    // 2 is entry 11 in the list but subresource 23.
                    const uint32_t index = slice * listedPerSlice + mip;
                    if (index >= listed)
                        continue;
                    const qvMemory::BufferView<unsigned char> data = _getCpuSliceData(index);
                    const size_t offset = _getCpuSliceByteOffset(index);
                    // Also keeps the subtraction below from wrapping around. The block then stays
                    // empty.
                    if (data.getSize() <= offset)
                        continue;
                    const uint32_t subresource = slice * mips + mip;
                    // The larger of the stated size and rows times row size, limited to what the
                    // data still holds. With a row size of 1024, 64 rows and depth 1, at least
                    // 65536 bytes are wanted; if 60000 remain after the offset, 60000 are taken.
                    const uint64_t wanted = std::max<uint64_t>(_getCpuSliceByteSize(index),
                                                               static_cast<uint64_t>(_getCpuSliceRowSize(index)) * rows[subresource] *
                                                                   std::max<UINT>(1, footprints[subresource].Footprint.Depth));
                    const size_t size = static_cast<size_t>(std::min<uint64_t>(wanted, data.getSize() - offset));
                    cpu[subresource].bytes.assign(data.getData() + offset, data.getData() + offset + size);
                    cpu[subresource].rowSize = _getCpuSliceRowSize(index);
                }

            Dx12ManagedBufferRequest staging;
            staging.size = static_cast<uint32_t>(total);
            // Direct3D 12 requires this state for buffers in upload memory.
            staging.initialState = D3D12_RESOURCE_STATE_GENERIC_READ;
            staging.memoryType = MEMORY_UPLOAD;
            const int stagingHandle = engine.createResourceHandle(staging);
            const int textureHandle = engine.registerResourceHandle(&_holder);
            // Queued before the copies, because it fills the staging buffer they read from.
            engine.queueOnCopy(new Dx12CpuToGpuTextureCopyRequest(std::move(cpu), resource, stagingHandle, 0, mips, slices));
            const uint32_t state = _holder.getUsageState();
            // The copies need the texture as a copy destination. Its usage state was saved above,
            // and the matching transition after the loop returns it to that state.
            engine.queueOnCopy(new Dx12StateTransitionRequest(&_holder, state, D3D12_RESOURCE_STATE_COPY_DEST));
            for (uint32_t slice = 0; slice < slices; ++slice)
                for (uint32_t mip = 0; mip < copied; ++mip)
                {
                    const uint32_t subresource = slice * mips + mip;
                    engine.queueOnCopy(new Dx12GpuToGpuTextureCopyRequest(
                        0, 0, 0, ResourceGpuCopyDescriptor(), Dx12TextureCopyLocationDesc::footprint(stagingHandle, footprints[subresource]),
                        Dx12TextureCopyLocationDesc::subresource(textureHandle, subresource)));
                }
            engine.queueOnCopy(new Dx12StateTransitionRequest(&_holder, D3D12_RESOURCE_STATE_COPY_DEST, state));
            // Queued last, so the load is completed after the copies. perSlice is the first mip
            // without data and becomes firstMipToGenerate.
            engine.queueOnCopy(new Dx12TexturePostDataUploadRequest(_loadTicket(), perSlice));
            engine.releaseResourceHandle(stagingHandle);
            engine.releaseResourceHandle(textureHandle);
        }

        // If mip generation is accepted, the texture stays LOADING and _finishLoad is not called
        // here. With a reload pending, generation is skipped, as the result would be thrown away.
        void Dx12Texture::_finishUpload(uint32_t firstMipToGenerate)
        {
            if (!_reloadPending && getGenerateMips() && canGenerateMips() &&
                Dx12TextureMipGenerator::requestMipGeneration(*this, firstMipToGenerate))
                return;
            _finishLoad();
        }

        bool Dx12Texture::_finishLoad()
        {
            // The ticket goes first: load() calls unload(), which flushes the request queue if it
            // still finds one.
            _forgetLoad();
            if (_reloadPending)
            {
                _reloadPending = false;
                // Without this, load() would still see LOADING, note another reload and return
                // without doing anything.
                _loadState = UNLOADED;
                return load();
            }
            if (postLoad())
                return true;
            _loadState = UNLOADED;
            return false;
        }

        // One ticket per load, shared with the queued request. The request can outlive the load,
        // so it reaches the texture through the ticket, whose pointer _forgetLoad sets to null.
        std::shared_ptr<Dx12TextureLoadTicket> Dx12Texture::_loadTicket()
        {
            if (!_ticket)
            {
                _ticket = std::make_shared<Dx12TextureLoadTicket>();
                _ticket->texture = this;
            }
            return _ticket;
        }

        void Dx12Texture::_forgetLoad()
        {
            if (_ticket)
                _ticket->texture = nullptr;
            _ticket.reset();
        }

        // Creates the views and makes them visible in place of the template's. Only a missing
        // shader heap aborts the load; a missing target or depth heap is logged and leaves that
        // view null.
        bool Dx12Texture::postLoad()
        {
            const bool shaderHeap = _createShaderResourceHeap();
            ID3D12DescriptorHeap* renderTargets = _createRenderTargetHeap();
            ID3D12DescriptorHeap* depthStencil = _createDepthStencilHeap();
            if (!shaderHeap)
            {
                logDx12Texture("Texture post loading encountered an error while creating heaps for resource views. "
                               "Faulty texture is '" +
                               textureText(getResourceName()) + "'. Aborting load.");
                // These two heaps have not been stored in _views yet, so unload would not find
                // them. No command list has used them, so they can be released at once.
                for (ID3D12DescriptorHeap* heap : {renderTargets, depthStencil})
                    if (heap != nullptr)
                        heap->Release();
                unload();
                return false;
            }
            _views->resource = _holder.getResource();
            // A new stamp per load makes target operations rewrite views they built from the
            // previous resource.
            _views->resourceStamp = nextTextureResourceStamp();
            _views->renderTargetViewHeap = renderTargets;
            _views->depthStencilViewHeap = depthStencil;
            const uint32_t state = textureUsageStateOf(_renderFlag, _automaticMips());
            _holder.setCurrentState(state);
            _views->resourceState = state;
            _loadState = LOADED;
            // The pixels can be read from the file again, so a later load() does not need this
            // copy.
            if (isFromFile())
                freeCpuData();
            return true;
        }

        bool Dx12Texture::_createShaderResourceHeap()
        {
            // Drops the pointer copied from the default texture, so that a failure does not leave
            // a heap here that belongs to another texture.
            _views->shaderResourceViewHeap = nullptr;
            ID3D12DescriptorHeap* heap = createCpuDescriptorHeap(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 2);
            if (heap == nullptr)
            {
                logDx12Texture("Shader resource heap creation failure. Aborting.");
                return false;
            }
            D3D12_SHADER_RESOURCE_VIEW_DESC views[2];
            textureShaderViewsOf(settings(), views);
            for (uint32_t index = 0; index < 2; ++index)
                currentDx12Device()->CreateShaderResourceView(_holder.getResource(), &views[index],
                                                              cpuDescriptorAt(heap, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, index));
            _views->shaderResourceViewHeap = heap;
            return true;
        }

        // Views are ordered by array slice, then mip, with one identical view per buffered frame
        // side by side. If there were 3 frames, 2 slices and 10 mips, the heap would hold 60
        // views, and slice 1, mip 2 would be run 12 at positions 36 to 38.
        ID3D12DescriptorHeap* Dx12Texture::_createRenderTargetHeap()
        {
            if (_renderFlag != RENDER_TARGET)
                return nullptr;
            const uint32_t count = renderTargetViewCountOf(_description(), _texType);
            ID3D12DescriptorHeap* heap = createCpuDescriptorHeap(D3D12_DESCRIPTOR_HEAP_TYPE_RTV, count);
            if (heap == nullptr)
            {
                logDx12Texture("RTV heap creation failure for texture '" + textureText(getResourceName()) +
                               "'. Aborting.");
                return nullptr;
            }
            // Reverses the count to get the mips per slice, so the loops fill exactly the heap
            // that was allocated: 60 / 3 / 2 = 10 in the example above.
            const uint32_t mips = count / DX12_BUFFERED_FRAMES / std::max(1u, getDepthOrArraySize());
            for (uint32_t slice = 0; slice < std::max(1u, getDepthOrArraySize()); ++slice)
                for (uint32_t mip = 0; mip < mips; ++mip)
                {
                    const D3D12_RENDER_TARGET_VIEW_DESC view =
                        textureRenderTargetViewOf(getTextureFormat(), isGammaCorrected(), slice, mip);
                    const uint32_t run = slice * mips + mip;
                    for (uint32_t frame = 0; frame < DX12_BUFFERED_FRAMES; ++frame)
                        currentDx12Device()->CreateRenderTargetView(_holder.getResource(), &view,
                                                                    cpuDescriptorAt(heap, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, DX12_BUFFERED_FRAMES * run + frame));
                }
            return heap;
        }

        // Null means either that the texture is no depth target or that the heap failed; postLoad
        // treats both alike.
        ID3D12DescriptorHeap* Dx12Texture::_createDepthStencilHeap()
        {
            if (_renderFlag != DEPTH_RENDER_TARGET)
                return nullptr;
            ID3D12DescriptorHeap* heap = createCpuDescriptorHeap(D3D12_DESCRIPTOR_HEAP_TYPE_DSV, 1);
            if (heap == nullptr)
            {
                logDx12Texture("DSV heap creation failure. Aborting.");
                return nullptr;
            }
            const D3D12_DEPTH_STENCIL_VIEW_DESC view = textureDepthStencilViewOf(getTextureFormat());
            currentDx12Device()->CreateDepthStencilView(_holder.getResource(), &view, cpuHeapStart(heap));
            return heap;
        }

        void Dx12Texture::unload()
        {
            // The state alone is not enough: _finishLoad sets UNLOADED before it reloads, while
            // the holder still has the old resource to release.
            if (_loadState == UNLOADED && !_holder.getResource())
                return;
            Dx12TextureMapper::unmap(*this, UnmapRequestDescriptor());
            if (_ticket)
            {
                // The queued upload still names the holder: it runs now, into a load nobody waits for.
                _forgetLoad();
                Dx12ResourceEngine::getInstanceRef().flushRequests();
            }
            if (_swapChainWrap)
            {
                // The render-target heap was handed in with the buffer, so it is not freed here.
                _holder.unload();
                _swapChainWrap = false;
            }
            else
            {
                _holder.unload();
                // In any other state _views still points at the default texture's heaps. The own
                // ones are freed through the copy queue instead of being released on the spot.
                if (_loadState == LOADED)
                    for (ID3D12DescriptorHeap* heap :
                         {_views->renderTargetViewHeap, _views->depthStencilViewHeap, _views->shaderResourceViewHeap})
                        if (heap != nullptr)
                            Dx12ResourceEngine::getInstanceRef().queueOnCopy(new Dx12FreeDxResourceRequest(heap));
            }
            *_views = Dx12TextureViews();
            _copyTemplate();
            // An explicit unload also cancels a reload requested during the upload.
            _reloadPending = false;
            _loadState = UNLOADED;
        }

        void Dx12Texture::freeCpuData() { Texture::freeCpuData(); }

        void Dx12Texture::generateMips(unsigned int sourceMip)
        {
            const std::string name = textureText(getResourceName());
            if (_loadState != LOADED)
                return logDx12Texture("Requesting a mip generation on texture '" + name +
                                      "' which is not loaded. Aborting.");
            // For a texture that is not rendered into, the flag must be set before load(), because
            // _createResource reads it to make the resource usable as a render target.
            if (!getMightManuallyGenerateMip())
                return logDx12Texture(
                    "Requesting a mip generation on texture '" + name +
                    "' but the necessary flag has not been turned on. Please call setMightManuallyGenerateMip(true) if "
                    "manual mip generation is required. Aborting.");
            // The source mip is kept and generation starts after it: source 0 rewrites from mip 1
            // on.
            Dx12TextureMipGenerator::requestMipGeneration(*this, sourceMip + 1);
        }

        MapResult Dx12Texture::map(const MapRequestDescriptor& request) { return Dx12TextureMapper::map(*this, request); }

        void Dx12Texture::unmap(const UnmapRequestDescriptor& request) { Dx12TextureMapper::unmap(*this, request); }

        void Dx12Texture::copyFrom(Texture* source, const ResourceGpuCopyDescriptor& descriptor)
        {
            // A null source gives null here as well and is refused with the same message.
            auto* texture = dynamic_cast<Dx12Texture*>(source);
            if (texture == nullptr)
            {
                logDx12Texture("GPU copy into texture '" + textureText(getResourceName()) +
                               "' refused: its source is not a Direct3D 12 texture.");
                return;
            }
            _holder.copyFrom(&texture->_holder, descriptor);
        }

        void Dx12Texture::_setFromSwapChainBuffer(ID3D12Resource* buffer, ID3D12DescriptorHeap* renderTargetViewHeap)
        {
            _swapChainWrap = true;
            setBackBufferTex(true);
            setRenderFlag(RENDER_TARGET);
            // Lets go of whatever the holder had before it takes the swap chain's buffer.
            _holder.unload();
            _holder._borrowResource(buffer, D3D12_RESOURCE_STATE_COMMON);
            _views->resource = buffer;
            _views->resourceStamp = nextTextureResourceStamp();
            _views->renderTargetViewHeap = renderTargetViewHeap;
            _views->depthStencilViewHeap = nullptr;
            _views->shaderResourceViewHeap = nullptr;
            // COMMON has the same value as the PRESENT state, which is the one a swap chain buffer
            // has to be in when it is presented.
            _views->resourceState = D3D12_RESOURCE_STATE_COMMON;
            _loadState = LOADED;
        }

        // Switches to another buffer of the same swap chain and leaves the heaps alone. The new
        // stamp makes setupTargets write a fresh view for slots that use the back buffer.
        void Dx12Texture::_repointSwapChainBuffer(ID3D12Resource* current)
        {
            _holder._borrowResource(current, D3D12_RESOURCE_STATE_COMMON);
            _views->resource = current;
            _views->resourceStamp = nextTextureResourceStamp();
            _views->resourceState = D3D12_RESOURCE_STATE_COMMON;
        }
    }
}
