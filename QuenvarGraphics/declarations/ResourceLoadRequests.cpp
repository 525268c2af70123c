// The asynchronous loads of resource-set files and declaration files: each one a task on the worker's pool.

#include <QuenvarGraphics/declarations/AsyncWorker.h>
#include <QuenvarGraphics/resources/ResourceManager.h>
#include <QuenvarGraphics/declarations/ResourceTask.h>

#include <utility>

namespace qvGraphics
{
    namespace
    {
        // Ownership of the task passes to the worker here, so a caller must finish setting the
        // task up before this call and must not touch it afterwards.
        void request(qvMemory::UniquePtr<ResourceTask> task) { AsyncWorker::getInstanceRef().askForResourceWork(std::move(task)); }

        // The short form for kinds whose task needs nothing beyond its work type, path and
        // callback. The two loads that need more build the task themselves and use the overload
        // above.
        void request(RESOURCE_WORK_TYPE workType, const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
        {
            request(qvMemory::UniquePtr<ResourceTask>(new ResourceTask(workType, path, callback)));
        }
    }

    // Nothing is returned: the camera, or the failure, reaches the caller through the callback.
    // The same holds for the other loads below.
    void ResourceManager::loadCamera(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
    {
        request(RESOURCE_WORK_CAMERA, path, callback);
    }

    void ResourceManager::loadBlendState(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
    {
        request(RESOURCE_WORK_BLEND_STATE, path, callback);
    }

    void ResourceManager::loadDepthStencilState(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
    {
        request(RESOURCE_WORK_DEPTH_STENCIL_STATE, path, callback);
    }

    void ResourceManager::loadRasterState(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
    {
        request(RESOURCE_WORK_RASTER_STATE, path, callback);
    }

    void ResourceManager::loadSampler(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
    {
        request(RESOURCE_WORK_SAMPLER, path, callback);
    }

    void ResourceManager::loadTexture(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
    {
        request(RESOURCE_WORK_TEXTURE, path, callback);
    }

    void ResourceManager::loadBuffer(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
    {
        request(RESOURCE_WORK_BUFFER, path, callback);
    }

    void ResourceManager::loadShader(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
    {
        request(RESOURCE_WORK_SHADER, path, callback);
    }

    void ResourceManager::loadProgram(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
    {
        request(RESOURCE_WORK_PROGRAM, path, callback);
    }

    void ResourceManager::loadMesh(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
    {
        request(RESOURCE_WORK_MESH, path, callback);
    }

    // The callback receives the node inside a ResourceNodeWrapper, since a scene node is not a
    // resource.
    void ResourceManager::loadNode(const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
    {
        request(RESOURCE_WORK_NODE, path, callback);
    }

    void ResourceManager::loadCompositor(const qvMemory::StringView& path, const qvMemory::StringView& defaultCompositorName,
                                         ResourceSaveLoadCallback* callback)
    {
        // Built by hand instead of through the short form, because the compositor name has to be
        // stored in the task before it is handed over.
        qvMemory::UniquePtr<ResourceTask> task(new ResourceTask(RESOURCE_WORK_COMPOSITOR, path, callback));
        // Must come before the move below: once the task is moved, this pointer is empty.
        task->setCompositorName(defaultCompositorName);
        request(std::move(task));
    }

    void ResourceManager::loadResourceSetDescFileAsync(const ResourceSetLoadQuery& query, ResourceSaveLoadCallback* callback)
    {
        // The path is taken out of the query for the task's constructor, as with the other kinds,
        // while the whole query follows separately.
        qvMemory::UniquePtr<ResourceTask> task(new ResourceTask(RESOURCE_WORK_RESOURCE_SET, query.getPath(), callback));
        // The path alone would lose the kind selection and the augment callback, which travel in
        // the query.
        task->setQuery(query);
        request(std::move(task));
    }
}
