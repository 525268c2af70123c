/*
 * Zooms a preview by moving its camera, the lens left as it is.
 */
#include <qvEditor/resourcePanels/PreviewCamera.h>

#include <QuenvarGraphics/scene/Camera.h>

namespace qvEditor
{
    void zoomPreviewCamera(qvGraphics::Camera* camera, float notches)
    {
        if (camera == nullptr)
            return;
        const qvMaths::Vector position = camera->getPositionAbsolute();
        const qvMaths::Vector front = camera->getAbsoluteFront();
        // Two notches back, -2, add -0.6 times the front vector.
        camera->setPositionAbsolute(position + front * (notches * PREVIEW_ZOOM_PER_NOTCH));
    }
}
