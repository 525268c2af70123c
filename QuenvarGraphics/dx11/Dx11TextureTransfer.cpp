// Moving data in and out of a created texture: maps (directly or through a staging copy) and GPU copies.
#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>
#include <QuenvarGraphics/dx11/Dx11Log.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // Names one subresource for both sides of a copy and leaves the box and offsets at
            // their defaults. copyFrom reads an all-zero box as the whole subresource.
            // _partialCopy must be true, otherwise copyFrom would copy the entire resource, with
            // every other mip and array entry.
            ResourceGpuCopyDescriptor wholeSubresource(unsigned int subresource)
            {
                ResourceGpuCopyDescriptor descriptor;
                descriptor._srcSubresource = subresource;
                descriptor._dstSubresource = subresource;
                descriptor._partialCopy = true;
                return descriptor;
            }
        }

        // Maps one mip of one array entry, either in this texture or in a staging copy that _map
        // keeps until unmap. Each refusal returns a default MapResult and leaves no map ongoing.
        MapResult Dx11Texture::map(const MapRequestDescriptor& request)
        {
            const qvMemory::StringView name = getResourceName();
            if (!_map.canStart(_loadState == UNLOADED, name, "texture", "Dx11Texture"))
                return MapResult();
            if (request._arrayIndex >= getDepthOrArraySize())
            {
                _log(qvMemory::String("Requested map of texture '") + name + "' with an index in array being " +
                     decimal(request._arrayIndex) + ", while the texture only has " + decimal(getDepthOrArraySize()) +
                     "entries in its array available. Aborting.");
                return MapResult();
            }
            // The effective count is used because MipLevels may be unset, which means a full
            // chain. A 256 x 256 texture then has 9 levels, so mip indices 0 to 8 pass.
            const unsigned int mipCount = getEffectiveMipCount();
            if (request._mipIndex >= mipCount)
            {
                _log(qvMemory::String("Requested map of texture '") + name + "' with a mip index being " + decimal(request._mipIndex) +
                     ", while the texture only has " + decimal(mipCount) + "mips available. Aborting.");
                return MapResult();
            }
            if (!ResourceSettingsChecker::checkMapRequest(request, getTextureUsage(), true, name))
                return MapResult();

            // With 9 mips, entry 2 and mip 1 give 1 + 9 x 2 = 19. The staging copy takes over the
            // same description, so the index fits both textures.
            const unsigned int subresource = getSubresourceIndex(request._arrayIndex, request._mipIndex);
            // Stays null when the texture can be mapped directly.
            std::unique_ptr<Dx11Texture> copy;
            if (ResourceSettingsChecker::needsStagingCopyForMap(request, getTextureUsage(), getCpuAccessFlags(), name))
            {
                copy = std::make_unique<Dx11Texture>();
                copy->setResourceName(qvMemory::String(name) + "_MAP_STAGING");
                // Comes before copyParams, so that the copy is already 3-D when it receives a 3-D
                // description.
                if (_description3d)
                    copy->prepareAsTexture3d();
                copy->copyParams(*this);
                // These overrides must follow copyParams, which brings in this texture's own
                // settings. Direct3D 11 refuses bind flags on a staging resource, and generating
                // mips on the GPU needs such flags.
                copy->setTextureUsage(USAGE_STAGING);
                copy->setBindFlags(BIND_NONE);
                copy->setCpuAccessFlags(CPU_ACCESS_READ_WRITE);
                copy->setGenerateMips(false);
                if (!copy->load())
                {
                    _log(qvMemory::String("Could not map directly texture '") + name +
                         "', but failed staging buffer creation for map access. Aborting.");
                    return MapResult();
                }
                // A write-only request skips this GPU copy, so the staging memory is not filled
                // with the current texels. Since unmap copies the whole subresource back, such a
                // caller should write all of it.
                if (request._type == MAP_READ || request._type == MAP_READ_WRITE)
                    copy->copyFrom(this, wholeSubresource(subresource));
            }
            // Hands the staging copy to _map, which from here on tells which texture is really
            // mapped; Map below and unmap both go through it.
            _map.begin(this, std::move(copy), request._type, subresource);

            D3D11_MAPPED_SUBRESOURCE mapped = {};
            // The request type is cast straight to D3D11_MAP, so the values of both enumerations
            // must agree. With flags 0, Map waits for the GPU to finish with the resource.
            if (FAILED(currentContext()->Map(_map.mapped->getTextureResource(), subresource, static_cast<D3D11_MAP>(request._type), 0, &mapped)))
            {
                _log(qvMemory::String("Failure in mapping texture '") + name +
                     "'. This failed despite all measures taken (flaw in logic somewhere).");
                // Forgets the map begun above, so that a later unmap does not act on a resource
                // that was not mapped.
                _map.clear();
                return MapResult();
            }
            return mapResultOf(mapped, getTextureFormat());
        }

        // Ignores the request and works from what map recorded; without an ongoing map it does
        // nothing.
        void Dx11Texture::unmap(const UnmapRequestDescriptor&)
        {
            if (!_map.isOngoing())
                return;
            // Must precede the copy back, as Direct3D 11 does not let the GPU copy from a resource
            // that is still mapped.
            currentContext()->Unmap(_map.mapped->getTextureResource(), _map.subresource);
            if (_map.isThroughStaging() && _map.type != MAP_READ)
                copyFrom(_map.mapped, wholeSubresource(_map.subresource));
            // Comes last because the copy back still reads the staging texture and subresource
            // from _map.
            _map.clear();
        }

        // Queues a GPU copy in one of three forms: the whole resource, one whole subresource, or a
        // checked box. The source must be a Dx11Texture, as the cast does not verify it.
        void Dx11Texture::copyFrom(Texture* source, const ResourceGpuCopyDescriptor& request)
        {
            auto* from = static_cast<Dx11Texture*>(source);
            ID3D11DeviceContext* context = currentContext();
            if (!request._partialCopy)
            {
                context->CopyResource(getTextureResource(), from->getTextureResource());
                return;
            }
            const unsigned int left = request._srcLeft, top = request._srcTop, front = request._srcFront;
            const unsigned int right = request._srcRight, bottom = request._srcBottom, back = request._srcBack;
            // The OR is zero only when all six values are zero, which stands for no box.
            if ((left | top | front | right | bottom | back) == 0)
            {
                context->CopySubresourceRegion(getTextureResource(), request._dstSubresource, request._dstX, request._dstY, request._dstZ,
                                               from->getTextureResource(), request._srcSubresource, nullptr);
                return;
            }
            // Both regions are checked against the full-size dimensions, whatever the subresource.
            const unsigned int sourceWidth = from->getWidth(), sourceHeight = from->getHeight(), sourceDepth = from->getDepthOrArraySize();
            // Right, bottom and back are exclusive ends, so they may equal the size: for a width
            // of 256, 256 passes and 257 is refused.
            if (sourceWidth < left || sourceWidth < right || sourceHeight < top || sourceHeight < bottom || sourceDepth < front ||
                sourceDepth < back)
            {
                _log(qvMemory::String("Resource '") + getResourceName() + "' requesting a partial GPU copy from '" +
                     from->getResourceName() +
                     "'. However, X coordinates are incorrect for source. Source dimensions at requested subresource are " +
                     decimal(sourceWidth) + "x" + decimal(sourceHeight) + "x" + decimal(sourceDepth) + " while request's extent is (" +
                     decimal(left) + "x" + decimal(top) + "x" + decimal(front) + ", " + decimal(right) + "x" + decimal(bottom) + "x" +
                     decimal(back) + "). Aborting.");
                return;
            }
            const unsigned int x = request._dstX, y = request._dstY, z = request._dstZ;
            // The destination end follows from the box's extent: left 32, right 96 and x 10 give
            // endX 74, which needs a width of at least 74.
            const unsigned int endX = x + (right - left), endY = y + (bottom - top), endZ = z + (back - front);
            const unsigned int width = getWidth(), height = getHeight(), depth = getDepthOrArraySize();
            if (width < x || width < endX || height < y || height < endY || depth < z || depth < endZ)
            {
                _log(qvMemory::String("Resource '") + getResourceName() + "' requesting a partial GPU copy from '" +
                     from->getResourceName() +
                     "'. However, X coordinates are incorrect for destination. Destination dimensions at requested subresource are " +
                     decimal(width) + "x" + decimal(height) + "x" + decimal(depth) + " while request's extent is (" + decimal(x) + "x" +
                     decimal(y) + "x" + decimal(z) + ", " + decimal(endX) + "x" + decimal(endY) + "x" + decimal(endZ) + "). Aborting.");
                return;
            }
            const D3D11_BOX box = {left, top, front, right, bottom, back};
            context->CopySubresourceRegion(getTextureResource(), request._dstSubresource, x, y, z, from->getTextureResource(),
                                           request._srcSubresource, &box);
        }
    }
}
