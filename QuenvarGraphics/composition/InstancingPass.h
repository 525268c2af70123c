/*
 * Holds the settings for drawing one mesh many times: the mesh, the shader, the instance count,
 * three cameras and three render states. The pointers refer to objects owned elsewhere, and
 * forgetObject clears them when such an object is destroyed. The drawing itself is left to derived
 * classes.
 */
#pragma once

#include <QuenvarGraphics/composition/Pass.h>
#include <QuenvarGraphics/composition/PassReferences.h>

namespace qvGraphics
{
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
        // The setters for mesh, shader and states are virtual, so a derived class can react to a
        // change. An override should still call this one, or the getters, the export and
        // forgetObject will work on the old pointer.
        virtual void setToRender(Mesh* mesh) { m_toRender = mesh; }
        virtual void setShader(Shader* shader) { m_shader = shader; }
        virtual void setBlendState(BlendState* state) { m_states.blend = state; }
        virtual void setRasterState(RasterState* state) { m_states.raster = state; }
        virtual void setDepthStencilState(DepthStencilState* state) { m_states.depthStencil = state; }

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;
        void forgetObject(const void* object) override;

        Mesh* getToRender() const { return m_toRender; }
        unsigned int getInstanceNumber() const { return m_instanceNumber; }
        void setInstanceNumber(unsigned int count) { m_instanceNumber = count; }
        Shader* getShader() const { return m_shader; }
        Camera* getRenderCam() const { return m_cameras.render; }
        // The camera setters are not virtual, so a derived class has to read the cameras when it
        // needs them.
        void setRenderCam(Camera* camera) { m_cameras.render = camera; }
        Camera* getCullingCam() const { return m_cameras.culling; }
        void setCullingCam(Camera* camera) { m_cameras.culling = camera; }
        Camera* getLodCam() const { return m_cameras.lod; }
        void setLodCam(Camera* camera) { m_cameras.lod = camera; }
        BlendState* getBlendState() const { return m_states.blend; }
        RasterState* getRasterState() const { return m_states.raster; }
        DepthStencilState* getDepthStencilState() const { return m_states.depthStencil; }

    protected:
        InstancingPass() : Pass(PASS_INSTANCING) {}

    private:
        Mesh* m_toRender = nullptr;
        // Starts at zero, so a new pass asks for no instances until a count is set or imported.
        unsigned int m_instanceNumber = 0;
        Shader* m_shader = nullptr;
        PassCameras m_cameras;
        PassStates m_states;
    };
}
