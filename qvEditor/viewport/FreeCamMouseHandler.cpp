/*
 * Turns mouse movement into rotations of the free camera, horizontal and vertical handled apart; a
 * direction without movement leaves the camera untouched.
 */
#include <qvEditor/viewport/FreeCamMouseHandler.h>

#include <qvEditor/viewport/ViewCamera.h>

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarMaths/Quaternion.h>

namespace qvEditor
{
    void FreeCamMouseHandler::step(qvInputs::MouseDevice& mouse)
    {
        const MouseTurn turn = mouseTurnOf(*this, mouse);
        if (turn.camera == nullptr)
            return;
        // Turning left and right about the world's vertical keeps the horizon level.
        if (turn.dx != 0)
            turn.camera->rotateAbsolute(
                qvMaths::Quaternion(qvMaths::Vector(0.0f, 1.0f, 0.0f, 0.0f), float(turn.dx) * rotationFactor));
        // Relative, unlike the turn above: the axis is the camera's own x, wherever it faces. A dy
        // of 100 gives about 0.349 radians, or 20 degrees.
        if (turn.dy != 0)
            turn.camera->rotateRelative(
                qvMaths::Quaternion(qvMaths::Vector(1.0f, 0.0f, 0.0f, 0.0f), float(turn.dy) * rotationFactor));
    }
}
