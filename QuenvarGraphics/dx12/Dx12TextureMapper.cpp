/*
 * Gives the CPU access to a texture's texels and queues the GPU work that fills its lower mips.
 * Mapping goes through the texture's holder buffer: ordinary formats are handed on to the buffer
 * mapper, while the two depth-stencil formats are gathered from their planes into one packed
 * image, kept in the holder's map state until unmap scatters it back. Mip generation builds one
 * source and one target view per generated subresource and puts them in a request. That request
 * waits for the copy fence, passes to the mip generator, and after the direct fence gives its
 * views back and, where the texture was still loading, ends the load.
 */
#include <QuenvarGraphics/dx12/Dx12TextureMapper.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12BufferMapper.h>
#include <QuenvarGraphics/dx12/Dx12CpuDescriptorHeaps.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12MipGenerator.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // The view handed to the log covers the string's own characters by pointer and length,
            // so the message has to outlive the call.
            void logDx12TextureMapper(const std::string& message, const char* source)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), source);
            }

            // Copies by pointer and size, so the name needs no terminator and can be joined into
            // the log messages.
            std::string nameOf(const Dx12Texture& texture)
            {
                const qvMemory::StringView name = texture.getResourceName();
                return std::string(name.getData(), name.getSize());
            }

            // Formats whose depth and stencil Direct3D 12 keeps in separate planes, each a
            // subresource of its own. Every other format takes the direct path through the buffer
            // mapper.
            bool planar(FORMAT format) { return format == D24_UNORM_S8_UINT || format == R24_UNORM_X8_TYPELESS; }

            // Walks every texel of a planar image with the plane's row start: depth planes hold four bytes a
            // texel, stencil planes one.
            template <class Visit>
            void eachTexel(uint32_t width, uint32_t height, const MapResult& plane, Visit visit)
            {
                // The visitor gets the plane's row start, the texel's byte offset in the packed
                // image, and x. The two sides step differently: with width 4 and a row pitch of
                // 256, texel x 1, y 2 has its row at byte 512 of the plane but lies at 4 * (4 * 2
                // + 1) = 36 in the image.
                for (uint32_t y = 0; y < height; ++y)
                    for (uint32_t x = 0; x < width; ++x)
                        visit(plane._data + static_cast<size_t>(y) * plane._rowPitch, 4 * (static_cast<size_t>(width) * y + x), x);
            }
        }

        // Failures come back as a default MapResult, so callers test _data before using it. For
        // planar formats _data points into the holder's map state and stays usable until unmap
        // takes that image away.
        MapResult Dx12TextureMapper::map(Dx12Texture& texture, const MapRequestDescriptor& request)
        {
            const uint32_t slices = texture.getAddressedSlices();
            const uint32_t mips = texture.getEffectiveMipCount();
            const std::string name = nameOf(texture);
            if (request._arrayIndex >= slices)
            {
                logDx12TextureMapper("Requested map of texture '" + name + "' with an index in array being " +
                                         std::to_string(request._arrayIndex) + ", while the texture only has " +
                                         std::to_string(slices) + "entries in its array available. Aborting.",
                                     "Dx12TextureMapper");
                return MapResult();
            }
            if (request._mipIndex >= mips)
            {
                logDx12TextureMapper("Requested map of texture '" + name + "' with a mip index being " +
                                         std::to_string(request._mipIndex) + ", while the texture only has " +
                                         std::to_string(mips) + "mips available. Aborting.",
                                     "Dx12TextureMapper");
                return MapResult();
            }
            // Mips run fastest, then slices: with 4 mips, mip 1 of slice 2 is 1 + 4 * 2 = 9. The
            // two checks above keep the index inside the first plane.
            const uint32_t subresource = request._mipIndex + mips * request._arrayIndex;
            // Ending a load starts a pending reload again, so the queue is flushed before the
            // holder and the format are read below.
            if (texture.isReloadPending())
                Dx12ResourceEngine::getInstanceRef().flushRequests();
            Dx12Buffer& holder = texture.getMappedHolder();
            const FORMAT format = texture.getTextureFormat();
            if (!planar(format))
            {
                MapResult result = Dx12BufferMapper::map(holder, MapRequestDescriptor(request._type, subresource, 0));
                // The format is filled in only on success; a failed map keeps the result as the
                // buffer mapper returned it.
                if (result._data != nullptr)
                    result._format = format;
                return result;
            }

            Dx12MapState& state = holder.getMapState();
            // Either field set means a map is open: target for a direct one, planarImage for a
            // packed one. Going on would replace the image and leave the pointer given out earlier
            // dangling.
            if (state.target != nullptr || !state.planarImage.empty())
            {
                logDx12TextureMapper("Requested map of texture '" + name +
                                         "', but another map is already ongoing. This is not supported. Aborting.",
                                     "Dx12TextureMapper");
                return MapResult();
            }
            // Each mip halves the size but never goes below one texel: a 1024 by 16 texture at mip
            // 5 is 32 by 1, as 16 >> 5 gives 0.
            const uint32_t width = std::max(1u, texture.getWidth() >> request._mipIndex);
            const uint32_t height = std::max(1u, texture.getHeight() >> request._mipIndex);
            // Starts as zeros, and a request without the read bit keeps them. Unmap writes back
            // whole planes, so a caller that maps for writing alone must fill every texel or the
            // rest become zero.
            std::vector<unsigned char> image(static_cast<size_t>(width) * height * 4, 0);
            if ((request._type & 1) != 0)
            {
                // The stencil plane's subresources follow all those of the depth plane: with 6
                // slices and 4 mips, depth subresource 9 pairs with stencil subresource 6 * 4 + 9
                // = 33.
                const uint32_t planeSubresources[2] = {subresource, slices * mips + subresource};
                for (int plane = 0; plane < 2; ++plane)
                {
                    const MapResult mapped = Dx12BufferMapper::map(holder, MapRequestDescriptor(MAP_READ, planeSubresources[plane], 0));
                    if (mapped._data == nullptr)
                    {
                        logDx12TextureMapper("Failure while mapping the depth plane for texture '" + name +
                                                 "'. Aborting readback.",
                                             "Dx12TextureMapper");
                        // The image is still local here, so the map state holds no planar image
                        // and a later map is not refused because of this one.
                        return MapResult();
                    }
                    if (plane == 0)
                        eachTexel(width, height, mapped, [&](const unsigned char* row, size_t texel, uint32_t x) {
                            // Depth fills the low three bytes of a texel and stencil the fourth:
                            // the texel at offset 36 takes depth in bytes 36 to 38 and stencil in
                            // byte 39.
                            std::memcpy(&image[texel], row + 4 * static_cast<size_t>(x), 3);
                        });
                    else
                        eachTexel(width, height, mapped,
                                  [&](const unsigned char* row, size_t texel, uint32_t x) { image[texel + 3] = row[x]; });
                    // Each plane is unmapped before the next is mapped, as both go through the one
                    // map state of the holder.
                    Dx12BufferMapper::unmap(holder, UnmapRequestDescriptor());
                }
            }
            // Stored only once both planes have been read, after the last use of the buffer mapper
            // on this holder. The subresource, mip and type are kept because unmap is not told
            // them again.
            state.planarImage = std::move(image);
            state.subresource = subresource;
            state.mip = request._mipIndex;
            state.type = request._type;
            MapResult result;
            result._data = state.planarImage.data();
            // The image is packed, so its pitch differs from that of the planes: 100 texels give
            // 400 bytes a row, and 50 such rows a depth pitch of 20000.
            result._rowPitch = 4 * width;
            result._depthPitch = 4 * width * height;
            result._format = format;
            return result;
        }

        // Planar images are split back into their two planes here. The request is passed on for
        // the other formats only; the planar path works from what map stored.
        void Dx12TextureMapper::unmap(Dx12Texture& texture, const UnmapRequestDescriptor& request)
        {
            Dx12Buffer& holder = texture.getMappedHolder();
            if (!planar(texture.getTextureFormat()))
            {
                Dx12BufferMapper::unmap(holder, request);
                return;
            }
            Dx12MapState& state = holder.getMapState();
            // No packed image means no planar map is open, so a stray or repeated unmap does
            // nothing.
            if (state.planarImage.empty())
                return;
            const std::vector<unsigned char> image = std::move(state.planarImage);
            const uint32_t subresource = state.subresource;
            const uint32_t mip = state.mip;
            const MAP type = state.type;
            // Everything needed has been taken out above. Clearing the state first lets the plane
            // maps below find a holder with no map open.
            state = Dx12MapState();
            if ((type & 2) == 0 || type == MAP_WRITE_DISCARD || type == MAP_WRITE_NO_OVERWRITE)
                return;
            // Offsets into the image are computed from this size, so the texture's width and
            // height must still be those it had when mapped.
            const uint32_t width = std::max(1u, texture.getWidth() >> mip);
            const uint32_t height = std::max(1u, texture.getHeight() >> mip);
            const uint32_t planeSubresources[2] = {subresource, texture.getAddressedSlices() * texture.getEffectiveMipCount() + subresource};
            for (int plane = 0; plane < 2; ++plane)
            {
                const MapResult mapped = Dx12BufferMapper::map(holder, MapRequestDescriptor(MAP_WRITE, planeSubresources[plane], 0));
                if (mapped._data == nullptr)
                {
                    // Nothing is written through a plane that could not be mapped; the other plane still is.
                    logDx12TextureMapper("Failure while mapping the " + std::string(plane == 0 ? "depth" : "stencil") +
                                             " plane for texture '" + nameOf(texture) + "'. Its write-back is skipped.",
                                         "Dx12TextureMapper");
                    continue;
                }
                if (plane == 0)
                    eachTexel(width, height, mapped, [&](unsigned char* row, size_t texel, uint32_t x) {
                        // Three bytes only: the fourth byte of each depth texel in the plane is
                        // left as it was, and the stencil value goes to its own plane in the next
                        // pass.
                        std::memcpy(row + 4 * static_cast<size_t>(x), &image[texel], 3);
                    });
                else
                    eachTexel(width, height, mapped,
                              [&](unsigned char* row, size_t texel, uint32_t x) { row[x] = image[texel + 3]; });
                Dx12BufferMapper::unmap(holder, UnmapRequestDescriptor());
            }
        }

        // Returns false with nothing queued, and queued left unwritten, when there is nothing to
        // generate, no device, or a heap cannot be made. True means only that the request is
        // queued; the mips are filled later.
        bool Dx12TextureMipGenerator::requestMipGeneration(Dx12Texture& texture, uint32_t firstMip, Dx12TextureMipsRequest** queued)
        {
            const uint32_t mips = texture.getEffectiveMipCount();
            // Each mip is made from the one above it, so mip 0 has no source, and a first mip at
            // or past the count leaves none to make.
            if (firstMip == 0 || firstMip >= mips)
                return false;
            ID3D12Device* device = currentDx12Device();
            if (device == nullptr)
                return false;
            const uint32_t slices = texture.getAddressedSlices();
            const uint32_t generated = mips - firstMip;
            const std::string name = nameOf(texture);
            ID3D12DescriptorHeap* shaderViews = createCpuDescriptorHeap(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, generated * slices);
            if (shaderViews == nullptr)
            {
                logDx12TextureMapper("Shader resource heap for mip generation could not be created for texture '" +
                                         name + "'. Aborting mip generation.",
                                     "Dx12TextureMipGenerator");
                return false;
            }
            ID3D12DescriptorHeap* targetViews = createCpuDescriptorHeap(D3D12_DESCRIPTOR_HEAP_TYPE_RTV, generated * slices);
            if (targetViews == nullptr)
            {
                logDx12TextureMapper("Render target heap for mip generation could not be created for texture '" + name +
                                         "'. Aborting mip generation.",
                                     "Dx12TextureMipGenerator");
                // The request that would own both heaps does not exist yet, so the first has to be
                // released by hand.
                shaderViews->Release();
                return false;
            }
            const DXGI_FORMAT format = static_cast<DXGI_FORMAT>(viewFormatOf(texture.getTextureFormat(), texture.isGammaCorrected()));
            ID3D12Resource* resource = texture.getHolder().getResource();
            for (uint32_t slice = 0; slice < slices; ++slice)
                for (uint32_t step = 0; step < generated; ++step)
                {
                    // Views are grouped by slice, with source and target at the same index in
                    // their heaps. With 5 mips and firstMip 2, 3 are generated, so slice 1, step 2
                    // is index 5, reading mip 3 and writing mip 4. Each view covers a single mip
                    // and slice, which lets one mip be read while the next is written.
                    const uint32_t index = slice * generated + step;
                    D3D12_SHADER_RESOURCE_VIEW_DESC source = {};
                    source.Format = format;
                    source.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DARRAY;
                    source.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
                    source.Texture2DArray.MostDetailedMip = firstMip - 1 + step;
                    source.Texture2DArray.MipLevels = 1;
                    source.Texture2DArray.FirstArraySlice = slice;
                    source.Texture2DArray.ArraySize = 1;
                    device->CreateShaderResourceView(resource, &source,
                                                     cpuDescriptorAt(shaderViews, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, index));
                    D3D12_RENDER_TARGET_VIEW_DESC target = {};
                    target.Format = format;
                    target.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DARRAY;
                    target.Texture2DArray.MipSlice = firstMip + step;
                    target.Texture2DArray.FirstArraySlice = slice;
                    target.Texture2DArray.ArraySize = 1;
                    device->CreateRenderTargetView(resource, &target, cpuDescriptorAt(targetViews, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, index));
                }
            Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
            // The request now owns both heaps and reaches the texture through its load ticket. The
            // last argument is true while the texture is not yet loaded, which makes this request
            // the one that ends the load; on a loaded texture the mips are just made again.
            auto* request = new Dx12TextureMipsRequest(texture._loadTicket(), resource, shaderViews, targetViews, generated,
                                                       firstMip - 1, texture.getLoadState() != LOADED);
            // Handed out before queueing, after which the request belongs to the queue. The caller
            // gets a pointer to look at, not to delete.
            if (queued != nullptr)
                *queued = request;
            // Waits for one past the value reported now: with 7 reported, the request runs once
            // the copy fence reaches 8.
            engine.queueAfterCopyFence(engine.getCopyFenceValue() + 1, request);
            return true;
        }

        Dx12TextureMipsRequest::Dx12TextureMipsRequest(std::shared_ptr<Dx12TextureLoadTicket> ticket, ID3D12Resource* resource,
                                                       ID3D12DescriptorHeap* shaderResourceViewHeap,
                                                       ID3D12DescriptorHeap* renderTargetViewHeap, uint32_t generatedMips,
                                                       uint32_t firstSourceMip, bool finishLoad)
        : _ticket(std::move(ticket))
        , _resource(resource)
        , _shaderResourceViewHeap(shaderResourceViewHeap)
        , _renderTargetViewHeap(renderTargetViewHeap)
        , _generatedMips(generatedMips)
        , _firstSourceMip(firstSourceMip)
        , _finishLoad(finishLoad)
        {
        }

        Dx12TextureMipsRequest::~Dx12TextureMipsRequest()
        {
            // A request deleted unrun (the engine going away) still gives its views back.
            for (ID3D12DescriptorHeap* heap : {_shaderResourceViewHeap, _renderTargetViewHeap})
                if (heap != nullptr)
                    heap->Release();
        }

        // Null once the load was forgotten by an unload or by the texture's destruction, so
        // callers must check it each time.
        Dx12Texture* Dx12TextureMipsRequest::getTexture() const { return _ticket ? _ticket->texture : nullptr; }

        // The mip generator receives a plain pointer to this request, so the request must stay
        // alive until its work is over; the result says it was handed over rather than done.
        REQUEST_RESULT Dx12TextureMipsRequest::afterCopyFence()
        {
            Dx12MipGenerator::getInstanceRef().queueRequest(this);
            return REQUEST_HANDED_OVER;
        }

        REQUEST_RESULT Dx12TextureMipsRequest::afterDirectFence()
        {
            // The pointers are nulled after release, so the destructor does not release the same
            // heaps a second time.
            for (ID3D12DescriptorHeap** heap : {&_shaderResourceViewHeap, &_renderTargetViewHeap})
                if (*heap != nullptr)
                {
                    (*heap)->Release();
                    *heap = nullptr;
                }
            Dx12Texture* texture = _ticket ? _ticket->texture : nullptr;
            // The flag is this request's own, set at creation; the call of the same name is the
            // texture's, which starts a pending reload again or makes the views. Without the flag
            // the texture was already loaded and is left alone.
            if (_finishLoad && texture != nullptr)
                texture->_finishLoad();
            else if (_finishLoad)
                logDx12TextureMapper(
                    "Mip generation finished for a texture load that was given up since. Nothing is touched.",
                    "Dx12ResourceEngine");
            return REQUEST_DONE;
        }
    }
}
