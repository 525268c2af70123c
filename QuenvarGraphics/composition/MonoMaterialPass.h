#pragma once

#include <QuenvarGraphics/composition/RenderScenePass.h>

namespace qvGraphics
{
    class Shader;

    // Draws a render queue with one shader in place of every entity's own.
    class QV_GRAPHICS_API MonoMaterialPass : public RenderScenePass
    {
    public:
        virtual void setShader(Shader* shader) { m_shader = shader; }

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;
        void forgetObject(const void* object) override;

        Shader* getShader() const { return m_shader; }

    protected:
        MonoMaterialPass() : RenderScenePass(PASS_MONO_MATERIAL) {}

    private:
        Shader* m_shader = nullptr;
    };
}
