#pragma once

#include <QuenvarGraphics/composition/Pass.h>
#include <QuenvarGraphics/composition/PassReferences.h>

namespace qvGraphics
{
    class BlendState;
    class Camera;
    class DepthStencilState;
    class RasterState;
    class RenderQueue;

    // Draws the entities of a render queue with their own shaders. Set cameras take over the camera
    // manager's roles while the pass draws; null states stand for the default state of their kind.
    class QV_GRAPHICS_API RenderScenePass : public Pass
    {
    public:
        virtual void setBlendState(BlendState* state) { m_states.blend = state; }
        virtual void setRasterState(RasterState* state) { m_states.raster = state; }
        virtual void setDepthStencilState(DepthStencilState* state) { m_states.depthStencil = state; }

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;
        void forgetObject(const void* object) override;

        RenderQueue* getRenderQueue() const { return m_renderQueue; }
        // Null stands for the queue registered under the default name at this moment.
        void setRenderQueue(RenderQueue* queue);
        Camera* getRenderCam() const { return m_cameras.render; }
        void setRenderCam(Camera* camera) { m_cameras.render = camera; }
        Camera* getCullingCam() const { return m_cameras.culling; }
        void setCullingCam(Camera* camera) { m_cameras.culling = camera; }
        Camera* getLodCam() const { return m_cameras.lod; }
        void setLodCam(Camera* camera) { m_cameras.lod = camera; }
        BlendState* getBlendState() const { return m_states.blend; }
        RasterState* getRasterState() const { return m_states.raster; }
        DepthStencilState* getDepthStencilState() const { return m_states.depthStencil; }
        bool isTransparentPass() const { return m_transparent; }
        void setTransparentPass(bool transparent) { m_transparent = transparent; }

    protected:
        RenderScenePass() : RenderScenePass(PASS_RENDER_SCENE) {}
        explicit RenderScenePass(PASS_TYPE type);

    private:
        RenderQueue* m_renderQueue;
        PassCameras m_cameras;
        PassStates m_states;
        bool m_transparent = false;
    };
}
