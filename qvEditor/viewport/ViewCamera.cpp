/*
 * Finds the render camera of the context a handler is bound to and pairs it with the mouse
 * movement; a null camera means there is nothing to turn.
 */
#include <qvEditor/viewport/ViewCamera.h>

#include <qvEditor/core/InputTracker.h>

#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarInputs/MouseDevice.h>

namespace qvEditor
{
    qvGraphics::Camera* renderCameraOf(const DeviceHandler& handler)
    {
        qvGraphics::CameraManager* cameras = qvGraphics::CameraManager::getInstanceIfExisting();
        if (cameras == nullptr || handler.getRenderContext() == nullptr)
            return nullptr;
        return cameras->getContextRenderCam(handler.getRenderContext());
    }

    MouseTurn mouseTurnOf(const DeviceHandler& handler, const qvInputs::MouseDevice& mouse)
    {
        MouseTurn turn{nullptr, mouse.getMoveX(), mouse.getMoveY()};
        // Movement on one axis is enough: (0, -3) looks the camera up, (0, 0) leaves it null.
        if (turn.dx != 0 || turn.dy != 0)
            turn.camera = renderCameraOf(handler);
        return turn;
    }
}
