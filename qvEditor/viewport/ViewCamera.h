#pragma once

#include <cstdint>

namespace qvGraphics
{
    class Camera;
}

namespace qvInputs
{
    class MouseDevice;
}

namespace qvEditor
{
    class DeviceHandler;

    // The render camera of the context the handler is bound to; null without one.
    qvGraphics::Camera* renderCameraOf(const DeviceHandler& handler);

    // What a mouse step turns: the bound view's render camera and the movement since the last read. The
    // camera is null when the mouse did not move or there is no camera, and then the step does nothing.
    struct MouseTurn
    {
        qvGraphics::Camera* camera;
        int32_t dx;
        int32_t dy;
    };
    MouseTurn mouseTurnOf(const DeviceHandler& handler, const qvInputs::MouseDevice& mouse);
}
