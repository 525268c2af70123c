/*
 * Prepares the data for texture copies: the two kinds of copy location, the optional source box,
 * and the staging memory for CPU uploads. A Dx12TextureCopyLocationDesc made by subresource or
 * footprint is translated by fillTextureCopyLocation into the Direct3D structure, with copyType
 * deciding which fields count. textureCopyBoxOf and layoutCpuSlices work independently of these
 * and of each other, and no state is kept between calls.
 */
#include <QuenvarGraphics/dx12/portable/Dx12TextureCopies.h>

#include <QuenvarGraphics/LogManager.h>

#include <algorithm>
#include <cstring>

namespace qvGraphics
{
    namespace dx12
    {
        Dx12TextureCopyLocationDesc Dx12TextureCopyLocationDesc::subresource(int handle, uint32_t index)
        {
            Dx12TextureCopyLocationDesc location;
            location.resourceHandle = handle;
            location.copyType = SUBRESOURCE_INDEX;
            location.subresourceOrOffset = index;
            return location;
        }

        Dx12TextureCopyLocationDesc Dx12TextureCopyLocationDesc::footprint(int handle, const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& placed)
        {
            Dx12TextureCopyLocationDesc location;
            location.resourceHandle = handle;
            location.copyType = PLACED_FOOTPRINT;
            // The offset is held in 32 bits and widened again in fillTextureCopyLocation, so it
            // must lie below 4 GiB.
            location.subresourceOrOffset = static_cast<uint32_t>(placed.Offset);
            location.width = placed.Footprint.Width;
            location.height = placed.Footprint.Height;
            location.depth = placed.Footprint.Depth;
            location.rowPitch = placed.Footprint.RowPitch;
            location.format = static_cast<uint32_t>(placed.Footprint.Format);
            return location;
        }

        void Dx12ResourceEngineInternals::fillTextureCopyLocation(D3D12_TEXTURE_COPY_LOCATION& location,
                                                                  const Dx12TextureCopyLocationDesc& description)
        {
            // SubresourceIndex and PlacedFootprint share a union in the Direct3D structure, so
            // just the one that Type selects is written. pResource is not touched.
            switch (description.copyType)
            {
            case Dx12TextureCopyLocationDesc::SUBRESOURCE_INDEX:
                location.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
                location.SubresourceIndex = description.subresourceOrOffset;
                return;
            case Dx12TextureCopyLocationDesc::PLACED_FOOTPRINT:
                location.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
                location.PlacedFootprint.Offset = static_cast<UINT64>(description.subresourceOrOffset);
                location.PlacedFootprint.Footprint.Format = static_cast<DXGI_FORMAT>(description.format);
                location.PlacedFootprint.Footprint.Width = description.width;
                location.PlacedFootprint.Footprint.Height = description.height;
                location.PlacedFootprint.Footprint.Depth = description.depth;
                location.PlacedFootprint.Footprint.RowPitch = description.rowPitch;
                return;
            default:
                LogManager::getInstanceRef().log(
                    "Fill texture copy location can't proceed as the given copy type is unknown. Aborting.",
                    "Dx12ResourceEngineInternals");
                return;
            }
        }

        bool textureCopyBoxOf(const D3D12_RESOURCE_DESC& source, uint32_t sourceSubresource,
                              const ResourceGpuCopyDescriptor& descriptor, D3D12_BOX* box)
        {
            // The box is left unwritten in this case, so the caller must not read it after a false
            // result.
            if (descriptor._srcLeft == 0 && descriptor._srcTop == 0 && descriptor._srcFront == 0 &&
                descriptor._srcRight == 0 && descriptor._srcBottom == 0 && descriptor._srcBack == 0)
                return false;
            // Subresources count mips first, so the mip is the index within one slice's chain.
            const bool is3d = source.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D;
            uint32_t mips = source.MipLevels;
            if (mips == 0)
            {
                uint64_t largest = std::max<uint64_t>({source.Width, source.Height, is3d ? source.DepthOrArraySize : 1u});
                // A MipLevels of 0 means the full chain, whose length is found by halving the
                // largest side: 32 takes five halvings to reach 1, which gives 6 mips.
                for (mips = 1; largest > 1; largest >>= 1)
                    ++mips;
            }
            // The remainder drops the array slice: with 6 mips, subresource 8 is mip 2 of slice 1,
            // and a width of 64 becomes 64 >> 2 = 16. The cap of 63 keeps the shift below the
            // operand's 64 bits.
            const uint32_t mip = std::min<uint32_t>(63, sourceSubresource % mips);
            const auto extent = [mip](uint64_t size) { return static_cast<UINT>(std::max<uint64_t>(1, size >> mip)); };
            // Depth shrinks with the mip for a 3D texture alone; array slices are separate
            // subresources, so their box is one deep.
            const UINT depth = is3d ? extent(source.DepthOrArraySize) : 1;
            // An axis is replaced by the mip's extent when both its ends are 0; other values are
            // passed on as given. With left 0, right 8 and the rest 0, the box is 8 wide and spans
            // the mip's full height and depth.
            const auto axis = [](uint32_t start, uint32_t end, UINT whole, UINT* from, UINT* to) {
                *from = start;
                *to = start == 0 && end == 0 ? whole : end;
            };
            axis(descriptor._srcLeft, descriptor._srcRight, extent(source.Width), &box->left, &box->right);
            axis(descriptor._srcTop, descriptor._srcBottom, extent(source.Height), &box->top, &box->bottom);
            axis(descriptor._srcFront, descriptor._srcBack, depth, &box->front, &box->back);
            return true;
        }

        // The footprints, row counts and row sizes are read at the same index as the slices, so
        // each array needs at least as many entries.
        void layoutCpuSlices(unsigned char* staging, size_t stagingSize, const std::vector<Dx12CpuSlice>& slices,
                             const D3D12_PLACED_SUBRESOURCE_FOOTPRINT* footprints, const UINT* rowCounts, const UINT64* rowSizes)
        {
            for (size_t index = 0; index < slices.size(); ++index)
            {
                const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& footprint = footprints[index];
                const uint64_t pitch = footprint.Footprint.RowPitch;
                // The depth slices of a 3D footprint follow each other at the same pitch, so they
                // are handled as further rows.
                const uint64_t rows = static_cast<uint64_t>(rowCounts[index]) * std::max<UINT>(1, footprint.Footprint.Depth);
                // This must come before the subtraction below, which would wrap around for an
                // offset past the end.
                if (footprint.Offset >= stagingSize)
                    continue;
                unsigned char* target = staging + footprint.Offset;
                const uint64_t room = std::min<uint64_t>(pitch * rows, stagingSize - footprint.Offset);
                const Dx12CpuSlice& slice = slices[index];
                if (slice.bytes.empty())
                {
                    std::memset(target, 0, static_cast<size_t>(room));
                    continue;
                }
                if (slice.rowSize == pitch)
                {
                    const uint64_t count = std::min<uint64_t>(room, slice.bytes.size());
                    std::memcpy(target, slice.bytes.data(), static_cast<size_t>(count));
                    std::memset(target + count, 0, static_cast<size_t>(room - count));
                    continue;
                }
                // Clearing first leaves zeros in the padding after each row and in the rows the
                // loop does not reach.
                std::memset(target, 0, static_cast<size_t>(room));
                // A CPU row longer than the device's row is cut so that it does not run into the
                // padding, while the source still advances by its full rowSize. With a rowSize of
                // 400 and a pitch of 512, row 1 is copied from byte 400 to byte 512.
                const uint64_t rowBytes = std::min<uint64_t>(slice.rowSize, rowSizes[index]);
                for (uint64_t row = 0; row < rows; ++row)
                {
                    const uint64_t from = row * slice.rowSize;
                    const uint64_t to = row * pitch;
                    // Neither offset ever decreases, so no later row could fit either. The test
                    // also keeps the unsigned subtractions below from wrapping.
                    if (from >= slice.bytes.size() || to >= room)
                        break;
                    const uint64_t count = std::min<uint64_t>({rowBytes, slice.bytes.size() - from, room - to});
                    std::memcpy(target + to, slice.bytes.data() + from, static_cast<size_t>(count));
                }
            }
        }
    }
}
