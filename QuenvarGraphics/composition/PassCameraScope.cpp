/*
 * Hands the non-null cameras of a pass to the camera manager's roles on construction and gives
 * back just those roles on destruction. Three flags carry that choice from one to the other, so
 * the scope must live as long as the drawing that needs the cameras.
 */
#include <QuenvarGraphics/composition/PassCameraScope.h>

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>

namespace qvGraphics
{
    PassCameraScope::PassCameraScope(Camera* render, Camera* culling, Camera* lod)
    : _render(render != nullptr), _culling(culling != nullptr), _lod(lod != nullptr)
    {
        CameraManager& cameras = CameraManager::getInstanceRef();
        if (render != nullptr)
        {
            cameras.setActiveRenderCam(render);
            updateAspect(render);
        }
        if (culling != nullptr)
        {
            cameras.setActiveCullingCam(culling);
            // A culling camera that also renders had its ratio updated in the step above.
            if (culling != render)
                updateAspect(culling);
        }
        if (lod != nullptr)
        {
            cameras.setActiveLodCam(lod);
            if (lod != render)
                updateAspect(lod);
        }
    }

    // Roles go to the active context's camera, not to the one held before, so an inner scope that
    // ends does not bring back an outer scope's camera.
    PassCameraScope::~PassCameraScope()
    {
        CameraManager& cameras = CameraManager::getInstanceRef();
        if (_render)
            cameras.resetRenderCamToActiveContext();
        if (_culling)
            cameras.resetCullingCamToActiveContext();
        if (_lod)
            cameras.resetLodCamToActiveContext();
    }

    void PassCameraScope::updateAspect(Camera* camera)
    {
        // Cameras with the automatic update off keep the ratio they have.
        if (!camera->getAutoUpdateOnContextSwitch())
            return;
        RenderContextManager* contexts = RenderContextManager::getInstanceIfExisting();
        RenderContext* context = contexts != nullptr ? contexts->getActiveRenderContext() : nullptr;
        // Which skips a context of zero width or height: it has no shape to follow.
        if (context != nullptr)
            camera->prepareForContext(context);
    }
}
