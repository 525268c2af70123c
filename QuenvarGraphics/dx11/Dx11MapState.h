#pragma once

#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>
#include <QuenvarGraphics/dx11/Dx11Log.h>

#include <memory>

namespace qvGraphics
{
    namespace dx11
    {
        // The map a buffer or texture has ongoing: the resource itself when mapped directly, otherwise a
        // staging copy it owns until the unmap. At most one at a time.
        template <class Owner>
        struct Dx11MapState
        {
            Owner* mapped = nullptr;
            std::unique_ptr<Owner> staging;
            unsigned int subresource = 0;
            MAP type = MAP_READ;

            bool isOngoing() const { return mapped != nullptr; }
            bool isThroughStaging() const { return staging != nullptr; }

            // A null copy maps the owner itself.
            void begin(Owner* owner, std::unique_ptr<Owner> copy, MAP mapType, unsigned int index)
            {
                staging = std::move(copy);
                mapped = staging ? staging.get() : owner;
                type = mapType;
                subresource = index;
            }

            void clear()
            {
                staging.reset();
                mapped = nullptr;
                subresource = 0;
                type = MAP_READ;
            }

            // The checks every map starts with: refused, logged, while unloaded or already mapped.
            bool canStart(bool unloaded, const qvMemory::StringView& name, const char* kind, const char* source) const
            {
                if (unloaded)
                {
                    logDx11(qvMemory::String("Cannot map an uninitialized ") + kind + ". [" + name + "]", source);
                    return false;
                }
                if (isOngoing())
                {
                    logDx11(qvMemory::String("Requested map of texture '") + name +
                                "', but another map is already ongoing. This is not supported. Aborting.",
                            source);
                    return false;
                }
                return true;
            }
        };

        inline MapResult mapResultOf(const D3D11_MAPPED_SUBRESOURCE& mapped, FORMAT format)
        {
            MapResult result;
            result._data = static_cast<unsigned char*>(mapped.pData);
            result._rowPitch = mapped.RowPitch;
            result._depthPitch = mapped.DepthPitch;
            result._format = format;
            return result;
        }
    }
}
