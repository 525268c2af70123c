#pragma once

#include <QuenvarGraphics/GraphicsApi.h>
#include <QuenvarGraphics/ResourceSetLoadQuery.h>
#include <QuenvarGraphics/ResourceSetLoadResult.h>
#include <QuenvarGraphics/ResourceSetSaveQuery.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvGraphics
{
    class ResourceManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::ResourceManager);

namespace qvGraphics
{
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

    private:
        ResourceManager() = default;
    };
}
