/*
 * Carries a texture load or copy through the resource engine's queues. Staging memory is filled by
 * the CPU while the copy list is being recorded, so that step adds no command to the list; the
 * region copy does add one. Both look their buffers up by handle only at that moment, and end as
 * done without copying when a lookup yields nothing. The closing step runs after the copy fence
 * and reaches the texture through the shared load ticket, whose pointer tells whether the load
 * still matters.
 */
#include <QuenvarGraphics/dx12/Dx12TextureRequests.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>

#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        Dx12CpuToGpuTextureCopyRequest::Dx12CpuToGpuTextureCopyRequest(std::vector<Dx12CpuSlice> slices, const D3D12_RESOURCE_DESC& texture,
                                                                       int stagingHandle, uint32_t firstSubresource, uint32_t mipCount,
                                                                       uint32_t arraySize)
        : _slices(std::move(slices))
        , _texture(texture)
        , _stagingHandle(stagingHandle)
        , _firstSubresource(firstSubresource)
        , _mipCount(mipCount)
        , _arraySize(arraySize)
        {
            // Makes the count match the subresources asked for: 3 mips of 2 array slices give 6
            // entries, missing ones added as default slices and surplus ones dropped. The cast
            // comes first so that the product is not taken in 32 bits.
            _slices.resize(static_cast<size_t>(mipCount) * arraySize);
        }

        REQUEST_RESULT Dx12CpuToGpuTextureCopyRequest::recordOnCopy(ID3D12GraphicsCommandList*)
        {
            Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
            Dx12Buffer* staging = engine.getHandleResource(_stagingHandle);
            ID3D12Device* device = currentDx12Device();
            // The list is empty here only when the mip count or the array size was zero, since the
            // constructor sized it.
            if (staging == nullptr || staging->getResource() == nullptr || device == nullptr || _slices.empty())
                return REQUEST_DONE;
            const MapResult mapped = engine.mapResource(*staging);
            if (mapped._data == nullptr)
                return REQUEST_DONE;
            const size_t count = _slices.size();
            std::vector<D3D12_PLACED_SUBRESOURCE_FOOTPRINT> footprints(count);
            std::vector<UINT> rows(count);
            std::vector<UINT64> rowSizes(count);
            UINT64 total = 0;
            // The base offset is 0, so the footprints count from the start of the mapped memory.
            // Rows are padded to the 256 byte pitch D3D12 asks for: 100 texels of 4 bytes have a
            // row size of 400 and a row pitch of 512, which is why both values are handed on.
            device->GetCopyableFootprints(&_texture, _firstSubresource, static_cast<UINT>(count), 0, footprints.data(), rows.data(),
                                          rowSizes.data(), &total);
            // The layout is told the smaller of what the footprints need and what the buffer
            // holds, so a short staging buffer is not presented as larger than it is.
            const size_t size = static_cast<size_t>(std::min<UINT64>(total, staging->getDescription().Width));
            layoutCpuSlices(mapped._data, size, _slices, footprints.data(), rows.data(), rowSizes.data());
            engine.unmapResource(*staging);
            return REQUEST_DONE;
        }

        Dx12GpuToGpuTextureCopyRequest::Dx12GpuToGpuTextureCopyRequest(uint32_t x, uint32_t y, uint32_t z,
                                                                       const ResourceGpuCopyDescriptor& box,
                                                                       const Dx12TextureCopyLocationDesc& source,
                                                                       const Dx12TextureCopyLocationDesc& destination)
        : _x(x)
        , _y(y)
        , _z(z)
        , _box(box)
        , _source(source)
        , _destination(destination)
        {
        }

        REQUEST_RESULT Dx12GpuToGpuTextureCopyRequest::recordOnCopy(ID3D12GraphicsCommandList* list)
        {
            Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
            Dx12Buffer* source = engine.getHandleResource(_source.resourceHandle);
            Dx12Buffer* destination = engine.getHandleResource(_destination.resourceHandle);
            if (source == nullptr || destination == nullptr)
                return REQUEST_DONE;
            D3D12_TEXTURE_COPY_LOCATION from = {};
            D3D12_TEXTURE_COPY_LOCATION to = {};
            // The handles are resolved to resources at recording, not when the request is made, so
            // the copy uses what they stand for now.
            from.pResource = engine.retrieveResource(*source);
            to.pResource = engine.retrieveResource(*destination);
            if (from.pResource == nullptr || to.pResource == nullptr)
                return REQUEST_DONE;
            Dx12ResourceEngineInternals::fillTextureCopyLocation(from, _source);
            Dx12ResourceEngineInternals::fillTextureCopyLocation(to, _destination);

            // A footprint in a buffer spans its own extent; a texture's subresource the extent at its mip.
            D3D12_RESOURCE_DESC extent = {};
            uint32_t subresource = 0;
            if (_source.copyType == Dx12TextureCopyLocationDesc::PLACED_FOOTPRINT)
            {
                // The footprint is described as a texture with a single mip, so subresource 0 is
                // the right one for it: 64 by 32 with depth 1 becomes a 2D extent of that size.
                extent.Dimension = _source.depth > 1 ? D3D12_RESOURCE_DIMENSION_TEXTURE3D : D3D12_RESOURCE_DIMENSION_TEXTURE2D;
                extent.Width = _source.width;
                extent.Height = _source.height;
                extent.DepthOrArraySize = static_cast<uint16_t>(_source.depth);
                extent.MipLevels = 1;
            }
            else if (const D3D12_RESOURCE_DESC* description = engine.retrieveResourceDesc(*source))
            {
                extent = *description;
                // Only on this path is the field a subresource index; for a footprint it is not
                // used as one, and the index stays 0.
                subresource = _source.subresourceOrOffset;
            }
            D3D12_BOX box = {};
            const bool boxed = textureCopyBoxOf(extent, subresource, _box, &box);
            // The three coordinates place the region in the destination, while the box cuts it out
            // of the source. A null box makes D3D12 copy the whole source subresource.
            list->CopyTextureRegion(&to, _x, _y, _z, &from, boxed ? &box : nullptr);
            return REQUEST_DONE;
        }

        REQUEST_RESULT Dx12TexturePostDataUploadRequest::afterCopyFence()
        {
            // The ticket outlives the texture's interest in it: a null pointer inside it marks a
            // load given up, and a missing ticket is treated alike.
            Dx12Texture* texture = _ticket ? _ticket->texture : nullptr;
            if (texture == nullptr)
            {
                LogManager::getInstanceRef().log("Upload finished for a texture load that was given up since. Nothing is touched.",
                                                 "Dx12ResourceEngine");
                return REQUEST_DONE;
            }
            texture->_finishUpload(_firstMipToGenerate);
            return REQUEST_DONE;
        }
    }
}
