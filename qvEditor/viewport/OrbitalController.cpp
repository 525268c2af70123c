/*
 * Orbits the camera about the world origin by applying one combined rotation to both its position
 * and its orientation.
 */
#include <qvEditor/viewport/OrbitalController.h>

#include <qvEditor/viewport/ViewCamera.h>

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarMaths/Quaternion.h>

namespace qvEditor
{
    void OrbitalController::step(qvInputs::MouseDevice& mouse)
    {
        const MouseTurn moved = mouseTurnOf(*this, mouse);
        qvGraphics::Camera* camera = moved.camera;
        if (camera == nullptr)
            return;
        const qvMaths::Quaternion aroundUp(qvMaths::Vector(0.0f, 1.0f, 0.0f, 0.0f), float(moved.dx) * ORBIT_FACTOR);
        // The right axis is read before the camera changes, so position and orientation share the
        // same turn. A dy of 100 gives 0.15 radians.
        const qvMaths::Quaternion aroundRight(camera->getAbsoluteRight(), float(moved.dy) * ORBIT_FACTOR);
        const qvMaths::Quaternion turn = aroundUp * aroundRight;
        // Position and orientation turn alike, so the camera keeps facing the origin.
        camera->setPositionAbsolute(camera->getPositionAbsolute() * turn);
        camera->setOrientationAbsolute(turn * camera->getOrientationAbsolute());
    }
}
