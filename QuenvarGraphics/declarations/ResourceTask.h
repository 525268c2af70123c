#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/declarations/ParsedDeclaration.h>
#include <QuenvarGraphics/declarations/ResourceSetLoadQuery.h>
#include <QuenvarImages/Image.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/SchedulerTask.h>

#include <vector>

namespace qvGraphics
{
    class ResourceSaveLoadCallback;

    // What a request loads: one declaration file of a kind, or a resource set.
    enum RESOURCE_WORK_TYPE : int
    {
        RESOURCE_WORK_NONE = 0,
        RESOURCE_WORK_CAMERA = 1,
        RESOURCE_WORK_BLEND_STATE = 2,
        RESOURCE_WORK_DEPTH_STENCIL_STATE = 3,
        RESOURCE_WORK_RASTER_STATE = 4,
        RESOURCE_WORK_SAMPLER = 5,
        RESOURCE_WORK_TEXTURE = 6,
        RESOURCE_WORK_BUFFER = 7,
        RESOURCE_WORK_SHADER = 8,
        RESOURCE_WORK_PROGRAM = 9,
        RESOURCE_WORK_MESH = 10,
        RESOURCE_WORK_COMPOSITOR = 11,
        RESOURCE_WORK_NODE = 12,
        RESOURCE_WORK_RESOURCE_SET = 13
    };

    // One asynchronous request. The worker step (a pool thread) reads and parses the file, and for textures
    // decodes the images the declaration names; it touches no object. The completion (the rendering thread)
    // makes and imports the objects through their managers by name, loads the resources, and tells the
    // callback; a resource set's completion requests each of its entries as a task of its own.
    class QV_GRAPHICS_API ResourceTask : public qvTasks::SchedulerTask
    {
    public:
        // A set of declaration files listed by a resource-set file.
        struct Entry
        {
            RESOURCE_WORK_TYPE workType;
            qvMemory::String path;
        };

        ResourceTask(RESOURCE_WORK_TYPE workType, const qvMemory::StringView& path, ResourceSaveLoadCallback* callback);
        ~ResourceTask() override;

        // Set tasks: the kinds to take from the set file (copied).
        void setQuery(const ResourceSetLoadQuery& query);
        // Compositor and set tasks: the compositor to make the default when it is loaded.
        void setCompositorName(const qvMemory::StringView& name) { _compositorName = name; }

        void onAsyncWork() override;
        void onSync() override;

        RESOURCE_WORK_TYPE getWorkType() const { return _workType; }
        qvMemory::StringView getPath() const { return _path; }
        qvMemory::StringView getCompositorName() const { return _compositorName; }
        ResourceSaveLoadCallback* getCallback() const { return _callback; }
        const std::vector<Entry>& getEntries() const { return _entries; }
        const std::vector<qvMemory::String>& getErrors() const { return _errors; }
        bool getFailed() const { return _failed; }

        // For the completions of each kind.
        const declaration::ParsedDeclaration& getParsed() const { return _parsed; }
        // The image decoded for a texture read from that file, moved out; an image without data when none was.
        qvImages::Image takeDecodedImage(const qvMemory::StringView& path);
        void fail(std::vector<qvMemory::String> errors);

    private:
        struct DecodedImage
        {
            qvMemory::String path;
            qvImages::Image image;
        };

        void _readDeclaration();
        void _decodeImages();
        void _readResourceSet();
        void _requestEntries();
        void _fail(const qvMemory::String& error);

        RESOURCE_WORK_TYPE _workType;
        qvMemory::String _path;
        std::vector<qvMemory::String> _errors;
        std::vector<Entry> _entries;
        // Entries of a set refused because they lead out of the working folder.
        std::vector<qvMemory::String> _refusedEntries;
        qvMemory::UniquePtr<ResourceSetLoadQuery> _query;
        qvMemory::String _compositorName;
        ResourceSaveLoadCallback* _callback;
        declaration::ParsedDeclaration _parsed;
        std::vector<DecodedImage> _decodedImages;
        bool _failed = false;
    };
}
