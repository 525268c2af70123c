#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/StringView.h>

#include <cstdint>

namespace qvGraphics
{
    class Camera;
    class Compositor;
    class Resource;

    // One object an asynchronous request produced, as its receiver gets it: a resource (scene nodes come
    // wrapped in a ResourceNodeWrapper), or a compositor or a camera, which are no resources. Exactly one of
    // the three is set; the object belongs to its manager.
    struct LoadedObject
    {
        Resource* resource = nullptr;
        Compositor* compositor = nullptr;
        Camera* camera = nullptr;
    };

    // Where the outcome of an asynchronous request is told, always on the thread that completes the work
    // (the rendering thread). Borrowed by the request: it must outlive its last completion, for a resource
    // set the completions of all its entries.
    class QV_GRAPHICS_API ResourceSaveLoadCallback
    {
    public:
        virtual ~ResourceSaveLoadCallback();

        // Once per resource set whose file was read, with the number of entries about to be requested.
        virtual void onEntryCount(uint64_t count) = 0;
        // Once per object of a request that succeeded, in declaration order.
        virtual void onResourceLoaded(const LoadedObject& object) = 0;
        // Once per request that failed, with its file's path.
        virtual void onLoadFailed(const qvMemory::StringView& path) = 0;
    };
}
