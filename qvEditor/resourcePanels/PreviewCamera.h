#pragma once

namespace qvGraphics
{
    class Camera;
}

namespace qvEditor
{
    // How far one wheel notch moves a preview's camera along its view.
    inline constexpr float PREVIEW_ZOOM_PER_NOTCH = 0.3f;

    // Graphics thread. The camera moves along its absolute front by notches × the step, without limit:
    // positive notches (the wheel turned away from the user) move it forward. Nothing without a camera.
    void zoomPreviewCamera(qvGraphics::Camera* camera, float notches);
}
