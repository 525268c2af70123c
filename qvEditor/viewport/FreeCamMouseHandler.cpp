#include <qvEditor/viewport/FreeCamMouseHandler.h>

#include <qvEditor/viewport/ViewCamera.h>

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarMaths/Quaternion.h>

namespace qvEditor
{
    void FreeCamMouseHandler::step(qvInputs::MouseDevice& mouse)
    {
        const int32_t dx = mouse.getMoveX();
        const int32_t dy = mouse.getMoveY();
        if (dx == 0 && dy == 0)
            return;
        qvGraphics::Camera* camera = renderCameraOf(*this);
        if (camera == nullptr)
            return;
        // Turning left and right about the world's vertical keeps the horizon level.
        if (dx != 0)
            camera->rotateAbsolute(qvMaths::Quaternion(qvMaths::Vector(0.0f, 1.0f, 0.0f, 0.0f), float(dx) * rotationFactor));
        if (dy != 0)
            camera->rotateRelative(qvMaths::Quaternion(qvMaths::Vector(1.0f, 0.0f, 0.0f, 0.0f), float(dy) * rotationFactor));
    }
}
