#include <qvEditor/viewport/ViewCamera.h>

#include <qvEditor/core/InputTracker.h>

#include <QuenvarGraphics/scene/CameraManager.h>

namespace qvEditor
{
    qvGraphics::Camera* renderCameraOf(const DeviceHandler& handler)
    {
        qvGraphics::CameraManager* cameras = qvGraphics::CameraManager::getInstanceIfExisting();
        if (cameras == nullptr || handler.getRenderContext() == nullptr)
            return nullptr;
        return cameras->getContextRenderCam(handler.getRenderContext());
    }
}
