/*
 * Holds what an instanced draw needs: a mesh, a shader, an instance count, three cameras and the
 * pipeline states. The class only stores these settings and hands them out; it issues no draw
 * itself. Its pointers are not owned, so forgetObject has to be called before an object they refer
 * to is destroyed, or they would dangle.
 */
#pragma once

#include <QuenvarGraphics/Pass.h>

namespace qvGraphics
{
    // Forward declarations are enough, because this header only stores and passes pointers to
    // these types.
    class BlendState;
    class Camera;
    class DepthStencilState;
    class Mesh;
    class RasterState;
    class Shader;

    // Draws one mesh a given number of times with one shader, without entities.
    class QV_GRAPHICS_API InstancingPass : public Pass
    {
    public:
        // These five setters are virtual so that a derived class can react to a change. An
        // override has to call the base version or set the value by other means, as the fields are
        // private.
        virtual void setToRender(Mesh* mesh) { m_toRender = mesh; }
        virtual void setShader(Shader* shader) { m_shader = shader; }
        virtual void setBlendState(BlendState* state) { m_blendState = state; }
        virtual void setRasterState(RasterState* state) { m_rasterState = state; }
        virtual void setDepthStencilState(DepthStencilState* state) { m_depthStencilState = state; }

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;
        void forgetObject(const void* object) override;

        Mesh* getToRender() const { return m_toRender; }
        unsigned int getInstanceNumber() const { return m_instanceNumber; }
        void setInstanceNumber(unsigned int count) { m_instanceNumber = count; }
        Shader* getShader() const { return m_shader; }
        Camera* getRenderCam() const { return m_renderCam; }
        void setRenderCam(Camera* camera) { m_renderCam = camera; }
        Camera* getCullingCam() const { return m_cullingCam; }
        void setCullingCam(Camera* camera) { m_cullingCam = camera; }
        Camera* getLodCam() const { return m_lodCam; }
        void setLodCam(Camera* camera) { m_lodCam = camera; }
        BlendState* getBlendState() const { return m_blendState; }
        RasterState* getRasterState() const { return m_rasterState; }
        DepthStencilState* getDepthStencilState() const { return m_depthStencilState; }

    protected:
        // Protected, so a pass is created through a derived class.
        InstancingPass() : Pass(PASS_INSTANCING) {}

    private:
        Mesh* m_toRender = nullptr;
        // Starts at 0, so a count has to be set or imported before the pass asks for any instance.
        unsigned int m_instanceNumber = 0;
        Shader* m_shader = nullptr;
        Camera* m_renderCam = nullptr;
        Camera* m_cullingCam = nullptr;
        Camera* m_lodCam = nullptr;
        BlendState* m_blendState = nullptr;
        RasterState* m_rasterState = nullptr;
        DepthStencilState* m_depthStencilState = nullptr;
    };
}
