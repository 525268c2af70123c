#pragma once

namespace qvGraphics
{
    class Camera;
}

namespace qvEditor
{
    class DeviceHandler;

    // The render camera of the context the handler is bound to; null without one.
    qvGraphics::Camera* renderCameraOf(const DeviceHandler& handler);
}
