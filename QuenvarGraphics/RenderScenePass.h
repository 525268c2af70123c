#pragma once

#include <QuenvarGraphics/Pass.h>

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
        virtual void setBlendState(BlendState* state) { m_blendState = state; }
        virtual void setRasterState(RasterState* state) { m_rasterState = state; }
        virtual void setDepthStencilState(DepthStencilState* state) { m_depthStencilState = state; }

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;
        void forgetObject(const void* object) override;

        RenderQueue* getRenderQueue() const { return m_renderQueue; }
        // Null stands for the queue registered under the default name at this moment.
        void setRenderQueue(RenderQueue* queue);
        Camera* getRenderCam() const { return m_renderCam; }
        void setRenderCam(Camera* camera) { m_renderCam = camera; }
        Camera* getCullingCam() const { return m_cullingCam; }
        void setCullingCam(Camera* camera) { m_cullingCam = camera; }
        Camera* getLodCam() const { return m_lodCam; }
        void setLodCam(Camera* camera) { m_lodCam = camera; }
        BlendState* getBlendState() const { return m_blendState; }
        RasterState* getRasterState() const { return m_rasterState; }
        DepthStencilState* getDepthStencilState() const { return m_depthStencilState; }
        bool isTransparentPass() const { return m_transparent; }
        void setTransparentPass(bool transparent) { m_transparent = transparent; }

    protected:
        RenderScenePass() : RenderScenePass(PASS_RENDER_SCENE) {}
        explicit RenderScenePass(PASS_TYPE type);

    private:
        RenderQueue* m_renderQueue;
        Camera* m_renderCam = nullptr;
        Camera* m_cullingCam = nullptr;
        Camera* m_lodCam = nullptr;
        BlendState* m_blendState = nullptr;
        RasterState* m_rasterState = nullptr;
        DepthStencilState* m_depthStencilState = nullptr;
        bool m_transparent = false;
    };
}
