/*
 * Checks a requested GPU copy against the descriptions of both resources, names the kind of copy
 * it calls for and works out the byte range of a copy between buffers. The check covers the
 * bounds, logs the reason for a refusal and returns false; the range calculation refuses nothing
 * and cuts the count down to what fits. All of it is arithmetic on descriptions: no device is
 * called and no state is kept between calls.
 */
#include <QuenvarGraphics/dx12/portable/Dx12BufferSettingsHelper.h>

#include <QuenvarGraphics/LogManager.h>

#include <algorithm>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Takes the log source as a parameter because the kind selection below reports under
            // another name than the checks.
            void logDx12BufferSettingsHelper(const std::string& message, const char* source)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), source);
            }

            void refuse(const std::string& message)
            {
                logDx12BufferSettingsHelper(message, "Dx12BufferSettingsHelper");
            }

            // Depth and stencil of these two formats lie in separate planes, and each plane has
            // subresources of its own.
            uint32_t planesOf(const D3D12_RESOURCE_DESC& description)
            {
                return description.Format == DXGI_FORMAT_D24_UNORM_S8_UINT ||
                               description.Format == DXGI_FORMAT_R24_UNORM_X8_TYPELESS
                           ? 2
                           : 1;
            }

            // Rounds down: 256 and 300 both give 8. 0 and 1 give 0, so a size of zero does no
            // harm.
            uint32_t floorLog2(uint64_t value)
            {
                uint32_t result = 0;
                while (value > 1)
                {
                    value >>= 1;
                    ++result;
                }
                return result;
            }

            // The subresource index stands for the mip level; past the width of the size every extent is 1.
            uint64_t extentAt(uint64_t size, uint32_t subresource)
            {
                return subresource >= 64 ? 1 : std::max<uint64_t>(1, size >> subresource);
            }

            // Leaves the bracket open after the mip count; the caller closes it, which lets it
            // choose the text that follows.
            std::string sizeText(const D3D12_RESOURCE_DESC& description)
            {
                return "(" + std::to_string(description.Width) + " x " + std::to_string(description.Height) + " x " +
                       std::to_string(description.DepthOrArraySize) + ") [" + std::to_string(description.MipLevels);
            }

            // One coordinate of the copy box, with the sizes of both resources and the message
            // openings for each side, so that a single loop can check width, height and depth
            // alike. The end is exclusive.
            struct Axis
            {
                uint64_t sourceSize;
                uint64_t destinationSize;
                uint32_t start;
                uint32_t end;
                uint32_t destinationStart;
                const char* sourceText;
                const char* destinationText;
            };

            // The common ending of the messages, used for the source range as well as the
            // destination range.
            std::string extentText(uint64_t from, uint64_t to)
            {
                return " while request's extent is (" + std::to_string(from) + ", " + std::to_string(to) +
                       "). Aborting.";
            }
        }

        uint32_t Dx12BufferSettingsHelper::subresourceCountOf(const D3D12_RESOURCE_DESC& description)
        {
            // A mip count of 0 in a description asks for the full chain, whose length follows from
            // the largest size: 256 x 128 x 1 gives 1 + max(8, 7, 0) = 9 levels.
            const uint32_t mips = description.MipLevels != 0
                                      ? description.MipLevels
                                      : 1 + std::max({floorLog2(description.Width), floorLog2(description.Height),
                                                      floorLog2(description.DepthOrArraySize)});
            return mips * planesOf(description) * description.DepthOrArraySize;
        }

        bool Dx12BufferSettingsHelper::checkGpuCopy(const Dx12CopySide& destination, const Dx12CopySide& source,
                                                    const ResourceGpuCopyDescriptor& descriptor)
        {
            const std::string opening = "Resource '" + destination.name + "' requesting a ";
            // Tested before anything else, as it rules out full and partial copies alike.
            if (source.inReadbackHeap)
            {
                refuse(opening + "GPU copy from '" + source.name +
                       "', but source resource is from a READBACK heap. READBACK heaps cannot be sources for GPU "
                       "copy. Aborting.");
                return false;
            }
            const D3D12_RESOURCE_DESC& to = destination.description;
            const D3D12_RESOURCE_DESC& from = source.description;
            // A full copy carries no box, so the two descriptions have to agree in dimension, in
            // all three sizes and in mip count. The message tells a different kind of resource
            // from a mere difference in size.
            if (!descriptor._partialCopy)
            {
                const bool sameDimension = to.Dimension == from.Dimension;
                if (sameDimension && to.Width == from.Width && to.Height == from.Height &&
                    to.DepthOrArraySize == from.DepthOrArraySize && to.MipLevels == from.MipLevels)
                    return true;
                refuse(opening + "full GPU copy from '" + source.name + "'. However, " +
                       (sameDimension
                            ? "Their (size) [mips] are not the same : " + sizeText(to) + "] vs. " + sizeText(from) +
                                  "]. Aborting."
                            : std::string("they are of different dimensions (buffer vs texture). Aborting.")));
                return false;
            }
            // The quote around the source's name is still open here: each text appended below
            // begins by closing it.
            const std::string partial = opening + "partial GPU copy from '" + source.name;
            // Both subresource indices are checked before the box, because the extents below are
            // computed from them.
            const uint32_t destinationCount = subresourceCountOf(to);
            if (descriptor._dstSubresource >= destinationCount)
            {
                refuse(partial + "', to its subresource [" + std::to_string(descriptor._dstSubresource) +
                       "]. However, destination is described as having only " + std::to_string(destinationCount) +
                       " subresources. Aborting.");
                return false;
            }
            const uint32_t sourceCount = subresourceCountOf(from);
            if (descriptor._srcSubresource >= sourceCount)
            {
                refuse(partial + "', from its subresource [" + std::to_string(descriptor._srcSubresource) +
                       "]. However, source is described as having only " + std::to_string(sourceCount) +
                       " subresources. Aborting.");
                return false;
            }
            const Axis axes[] = {
                {from.Width, to.Width, descriptor._srcLeft, descriptor._srcRight, descriptor._dstX,
                 "'. However, X coordinates are incorrect for source. Source width at requested subresource is ",
                 "'. However, X coordinates are incorrect for destination. Destination width at requested subresource "
                 "is "},
                {from.Height, to.Height, descriptor._srcTop, descriptor._srcBottom, descriptor._dstY,
                 "'. However, Y coordinates are incorrect for source. Source height at requested subresource is ",
                 "'. However, Y coordinates are incorrect for destination. Destination height at requested subresource "
                 "is "},
                {from.DepthOrArraySize, to.DepthOrArraySize, descriptor._srcFront, descriptor._srcBack,
                 descriptor._dstZ,
                 "'. However, Z coordinates are incorrect for source. Source depth at requested subresource is ",
                 "'. However, Z coordinates are incorrect for destination. Destination depth at requested subresource "
                 "is "},
            };
            for (const Axis& axis : axes)
            {
                // For example, a width of 256 at subresource 1 leaves an extent of 128: a range
                // from 64 to 128 passes, one from 64 to 129 does not. An empty range passes as
                // long as its start lies inside.
                const uint64_t sourceExtent = extentAt(axis.sourceSize, descriptor._srcSubresource);
                // A range that ends before it starts would wrap into a huge copy: it is refused as well.
                if (axis.start >= sourceExtent || axis.end > sourceExtent || axis.end < axis.start)
                {
                    refuse(partial + axis.sourceText + std::to_string(sourceExtent) + extentText(axis.start, axis.end));
                    return false;
                }
                const uint64_t destinationExtent = extentAt(axis.destinationSize, descriptor._dstSubresource);
                // The subtraction cannot wrap, since a reversed range has been refused above, and
                // the sum is made in 64 bits so that a large start cannot overflow past the test.
                // With a destination extent of 64, a start of 10 and a length of 64 end at 74 and
                // are refused.
                const uint64_t destinationEnd = uint64_t(axis.destinationStart) + (axis.end - axis.start);
                if (axis.destinationStart >= destinationExtent || destinationEnd > destinationExtent)
                {
                    refuse(partial + axis.destinationText + std::to_string(destinationExtent) +
                           extentText(axis.destinationStart, destinationEnd));
                    return false;
                }
            }
            return true;
        }

        Dx12GpuCopyKind gpuCopyKindOf(const D3D12_RESOURCE_DESC& destination, const D3D12_RESOURCE_DESC& source,
                                      const ResourceGpuCopyDescriptor& descriptor)
        {
            // The box and the subresources of the descriptor play no part in a full copy.
            if (!descriptor._partialCopy)
                return Dx12GpuCopyKind::WHOLE_RESOURCE;
            const bool textureDestination = destination.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE2D ||
                                            destination.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D;
            if (destination.Dimension == source.Dimension)
            {
                if (destination.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER)
                    return Dx12GpuCopyKind::BUFFER_RANGE;
                if (textureDestination)
                    return Dx12GpuCopyKind::TEXTURE_SUBRESOURCES;
                // Same dimension, but neither a buffer nor a 2D or 3D texture, which leaves 1D
                // textures and unknown dimensions.
                logDx12BufferSettingsHelper(
                    "Requested a partial GPU copy. Both resources have the same dimension, but can't process it as it "
                    "is unsupported.",
                    "Dx12BufferCopier");
                return Dx12GpuCopyKind::UNSUPPORTED;
            }
            // The dimensions differ from here on, so with a buffer as destination the source is
            // not one.
            if (destination.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER)
                return Dx12GpuCopyKind::TEXTURE_TO_BUFFER;
            if (textureDestination)
                return Dx12GpuCopyKind::BUFFER_TO_TEXTURE;
            logDx12BufferSettingsHelper(
                "Requested a partial GPU copy. Both resources have different dimensions, but can't process it as it is "
                "unsupported.",
                "Dx12BufferCopier");
            return Dx12GpuCopyKind::UNSUPPORTED;
        }

        Dx12BufferCopyRange bufferCopyRangeOf(const D3D12_RESOURCE_DESC& destination, const D3D12_RESOURCE_DESC& source,
                                              const ResourceGpuCopyDescriptor& descriptor)
        {
            // A buffer's format is unknown: its box counts bytes.
            const uint64_t sourceRow = source.Width;
            const uint64_t destinationRow = destination.Width;
            // Flattens the box's corner into one offset. A buffer has a height and depth of 1, so
            // with top and front at 0 the offset is simply the left edge.
            const uint64_t sourceOffset =
                sourceRow * source.Height * descriptor._srcFront + sourceRow * descriptor._srcTop + descriptor._srcLeft;
            const uint64_t destinationOffset = destinationRow * destination.Height * descriptor._dstZ +
                                               destinationRow * descriptor._dstY + descriptor._dstX;
            const uint64_t sourceTotal = sourceRow * source.Height * source.DepthOrArraySize;
            const uint64_t destinationTotal = destinationRow * destination.Height * destination.DepthOrArraySize;
            // An offset at or past the end leaves 0 bytes; without the comparison the unsigned
            // subtraction would wrap into a huge rest.
            const uint64_t sourceRest = sourceTotal > sourceOffset ? sourceTotal - sourceOffset : 0;
            const uint64_t destinationRest =
                destinationTotal > destinationOffset ? destinationTotal - destinationOffset : 0;
            const uint64_t room = std::min(sourceRest, destinationRest);
            // An empty or reversed range becomes 0, which the next step takes as a request for as
            // much as fits.
            const uint64_t asked =
                descriptor._srcRight > descriptor._srcLeft ? descriptor._srcRight - descriptor._srcLeft : 0;
            // Example: a source of 1024 bytes read from 256 to 512 asks for 256. A destination of
            // 300 bytes written from 100 has 200 left, so the room is min(768, 200) = 200 and 200
            // bytes are copied. With left and right both at 256, the count is also the whole room,
            // 200.
            const uint64_t count = asked == 0 ? room : std::min(asked, room);
            return {static_cast<uint32_t>(sourceOffset), static_cast<uint32_t>(destinationOffset),
                    static_cast<uint32_t>(count)};
        }
    }
}
