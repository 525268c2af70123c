#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/declarations/ResourceSetKindSelection.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    class ResourceDeclAugmentCallback;

    // Which resource-set file to read and which of its kinds to take. The callback is borrowed.
    class QV_GRAPHICS_API ResourceSetLoadQuery : public ResourceSetKindSelection
    {
    public:
        qvMemory::StringView getPath() const { return _path; }
        void setPath(const qvMemory::StringView& path) { _path = path; }
        ResourceDeclAugmentCallback* getAugmentCallback() const { return _augmentCallback; }
        void setAugmentCallback(ResourceDeclAugmentCallback* callback) { _augmentCallback = callback; }

    private:
        qvMemory::String _path;
        ResourceDeclAugmentCallback* _augmentCallback = nullptr;
    };
}
