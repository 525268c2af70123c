#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Camera;

    // While a drawing pass draws, its set cameras take the camera manager's render, culling and level-of-
    // detail roles; each role it took goes back to the active context's camera when the scope ends. A camera
    // that follows the context gets the active context's aspect ratio first, once even when it holds two roles.
    class QV_GRAPHICS_API PassCameraScope
    {
    public:
        PassCameraScope(Camera* render, Camera* culling, Camera* lod);
        ~PassCameraScope();
        PassCameraScope(const PassCameraScope&) = delete;
        PassCameraScope& operator=(const PassCameraScope&) = delete;

        // A camera that follows the context takes the active render context's width over height; a context of
        // zero width or height leaves the ratio alone.
        static void updateAspect(Camera* camera);

    private:
        bool _render;
        bool _culling;
        bool _lod;
    };
}
