#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    // A named GPU object: the back-end creates it on the GPU in load and releases it in unload. Concrete
    // kinds derive from it first and from qvExport::Exportable second.
    class QV_GRAPHICS_API Resource
    {
    public:
        Resource() = default;
        explicit Resource(const qvMemory::StringView& path);
        Resource(const Resource&) = default;
        Resource& operator=(const Resource&) = default;
        virtual ~Resource();

        virtual void setResourcePath(const qvMemory::StringView& path);
        // True when the GPU object was created or its upload queued.
        virtual bool load() = 0;
        virtual void unload() = 0;

        qvMemory::StringView getResourcePath() const { return _resourcePath; }
        qvMemory::StringView getResourceName() const { return _resourceName; }
        void setResourceName(const qvMemory::StringView& name) { _resourceName = name; }
        RESOURCE_LOAD_STATE getLoadState() const { return _loadState; }
        // The enumeration value, despite the name.
        RESOURCE_TYPE getResourceTypeName() const { return _resourceType; }
        bool isReadyForRendering() const { return _loadState == READY_FOR_RENDERING || _loadState == LOADED; }
        bool isUnloaded() const { return _loadState == UNLOADED; }
        // Hidden resources are left out of listings and resource-set files.
        bool getHidden() const { return _hidden; }
        void setHidden(bool hidden) { _hidden = hidden; }
        bool getGpuUploadCanBeDeferred() const { return _gpuUploadCanBeDeferred; }
        void setGpuUploadCanBeDeferred(bool value) { _gpuUploadCanBeDeferred = value; }

    protected:
        RESOURCE_LOAD_STATE _loadState = UNLOADED;
        RESOURCE_TYPE _resourceType = UNKNOWN_RESOURCE;
        qvMemory::String _resourcePath;
        qvMemory::String _resourceName = "NO_NAME";
        bool _hidden = false;
        bool _gpuUploadCanBeDeferred = true;
    };

    // A resource a shader can bind to one of its resource slots (textures and buffers).
    class QV_GRAPHICS_API ShaderResource : public Resource
    {
    public:
        using Resource::Resource;
    };

    // What the named-manager template asks of the objects it holds; other object kinds give their own.
    inline void setNameOf(Resource* object, const qvMemory::StringView& name) { object->setResourceName(name); }
    inline bool isHiddenObject(const Resource* object) { return object->getHidden(); }
}
