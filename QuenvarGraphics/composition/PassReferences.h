#pragma once

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class BlendState;
    class Camera;
    class DepthStencilState;
    class RasterState;

    // The cameras a drawing pass may hand to the camera manager's roles while it draws.
    struct QV_GRAPHICS_API PassCameras
    {
        Camera* render = nullptr;
        Camera* culling = nullptr;
        Camera* lod = nullptr;

        // "renderCam", "cullingCam", "lodCam", each when set.
        void exportToTree(qvExport::Node* tree) const;
        void importFromTree(qvExport::Node* tree);
        void forgetObject(const void* object);
    };

    // The states a drawing pass draws with; null stands for the default state of its kind.
    struct QV_GRAPHICS_API PassStates
    {
        BlendState* blend = nullptr;
        RasterState* raster = nullptr;
        DepthStencilState* depthStencil = nullptr;

        // "blendState", "rasterState", "depthState", each when set.
        void exportToTree(qvExport::Node* tree) const;
        void importFromTree(qvExport::Node* tree);
    };

    // Clears the pass's states that are the object going away, through the pass's own (virtual) setters.
    template <class DrawingPass>
    void forgetStates(DrawingPass& pass, const PassStates& states, const void* object)
    {
        if (states.blend == object)
            pass.setBlendState(nullptr);
        if (states.raster == object)
            pass.setRasterState(nullptr);
        if (states.depthStencil == object)
            pass.setDepthStencilState(nullptr);
    }
}
