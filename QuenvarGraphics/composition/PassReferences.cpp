/*
 * Writes, reads and drops the camera and state pointers a pass holds, with one declaration key for
 * each field. The keys of export and import must stay the same on both sides. Cameras are dropped
 * here, while states go through forgetStates, which calls the pass's own setters.
 */
#include <QuenvarGraphics/composition/PassReferences.h>

#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/composition/ReferenceMembers.h>

namespace qvGraphics
{
    void PassCameras::exportToTree(qvExport::Node* tree) const
    {
        declaration::writeReference(tree, "renderCam", render);
        declaration::writeReference(tree, "cullingCam", culling);
        declaration::writeReference(tree, "lodCam", lod);
    }

    // A null camera is not exported and a missing member changes nothing, so importing over a set
    // camera cannot clear it.
    void PassCameras::importFromTree(qvExport::Node* tree)
    {
        declaration::readReference<CameraManager>(tree, "renderCam", render);
        declaration::readReference<CameraManager>(tree, "cullingCam", culling);
        declaration::readReference<CameraManager>(tree, "lodCam", lod);
    }

    // One camera may fill several roles, so all three fields are compared.
    void PassCameras::forgetObject(const void* object)
    {
        declaration::forget(render, object);
        declaration::forget(culling, object);
        declaration::forget(lod, object);
    }

    void PassStates::exportToTree(qvExport::Node* tree) const
    {
        declaration::writeReference(tree, "blendState", blend);
        declaration::writeReference(tree, "rasterState", raster);
        declaration::writeReference(tree, "depthState", depthStencil);
    }

    void PassStates::importFromTree(qvExport::Node* tree)
    {
        declaration::readReference<BlendStateManager>(tree, "blendState", blend);
        declaration::readReference<RasterStateManager>(tree, "rasterState", raster);
        declaration::readReference<DepthStencilStateManager>(tree, "depthState", depthStencil);
    }
}
