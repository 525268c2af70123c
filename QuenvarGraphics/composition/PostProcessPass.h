#pragma once

#include <QuenvarGraphics/composition/Pass.h>

namespace qvGraphics
{
    class BlendState;
    class Camera;
    class Shader;

    // Draws the renderer's full-screen quad with a shader, only where nothing was drawn when it is a back
    // process; a set camera renders it.
    class QV_GRAPHICS_API PostProcessPass : public Pass
    {
    public:
        virtual void setBackProcess(bool backProcess) { m_backProcess = backProcess; }
        virtual void setBlendState(BlendState* state) { m_blendState = state; }

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;
        void forgetObject(const void* object) override;

        Shader* getShader() const { return m_shader; }
        void setShader(Shader* shader) { m_shader = shader; }
        bool getBackProcess() const { return m_backProcess; }
        BlendState* getBlendState() const { return m_blendState; }
        Camera* getCamera() const { return m_camera; }
        void setCamera(Camera* camera) { m_camera = camera; }

    protected:
        PostProcessPass() : Pass(PASS_POST_PROCESS) {}

    private:
        Shader* m_shader = nullptr;
        bool m_backProcess = false;
        BlendState* m_blendState = nullptr;
        Camera* m_camera = nullptr;
    };
}
