#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/declarations/ResourceSetLoadQuery.h>
#include <QuenvarGraphics/declarations/ResourceSetLoadResult.h>
#include <QuenvarGraphics/declarations/ResourceSetSaveQuery.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvGraphics
{
    class ResourceManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::ResourceManager);

namespace qvGraphics
{
    class ResourceSaveLoadCallback;

    // Reads and writes resource-set files: one JSON object that lists, kind by kind, the declaration files
    // of a scene, with one side file per kind beside it for the objects that have no declaration file of
    // their own. Keeps no state; every problem goes to the renderer's log.
    class QV_GRAPHICS_API ResourceManager : public qvCommon::SingletonClass<ResourceManager>
    {
        friend class qvCommon::SingletonClass<ResourceManager>;

    public:
        // Clears the result, then loads the selected kinds of the set file in a fixed order (cameras
        // first, scene nodes and render queues last) on the calling thread, which must be the renderer's.
        void loadResourceSetDescFileSync(const ResourceSetLoadQuery& query, ResourceSetLoadResult& result);
        // Writes the set file at the query's path and its side files beside it; false when a file could
        // not be written (the others are still written).
        bool saveResourceSetDescFile(const ResourceSetSaveQuery& query);

        // Asynchronous loads: each returns at once, having queued the request on the AsyncWorker. The file is
        // read and parsed on the pool; the objects are made, loaded and reported to the callback (borrowed,
        // may be null) when the rendering thread next finalizes the worker's work. Paths are relative to the
        // working folder.
        void loadCamera(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback);
        void loadBlendState(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback);
        void loadDepthStencilState(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback);
        void loadRasterState(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback);
        void loadSampler(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback);
        // The images the textures are read from are decoded on the pool too.
        void loadTexture(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback);
        void loadBuffer(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback);
        void loadShader(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback);
        void loadProgram(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback);
        void loadMesh(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback);
        void loadNode(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback);
        // The first loaded compositor of that name becomes the compositor manager's default.
        void loadCompositor(const qvMemory::StringView& path, const qvMemory::StringView& defaultCompositorName,
                            ResourceSaveLoadCallback* callback);
        // The set's selected kinds (render queues aside), each listed file as a request of its own: the
        // callback hears the number of entries first, at least one completion before theirs.
        void loadResourceSetDescFileAsync(const ResourceSetLoadQuery& query, ResourceSaveLoadCallback* callback);

    private:
        ResourceManager() = default;
    };
}
