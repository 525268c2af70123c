/*
 * Describes one compute dispatch by its shader and three group counts. The class holds the data,
 * while the dispatch itself is left to a derived class.
 */
#pragma once

#include <QuenvarGraphics/composition/Pass.h>

namespace qvGraphics
{
    class Shader;

    // Dispatches a compute shader over x × y × z thread groups.
    class QV_GRAPHICS_API ComputePass : public Pass
    {
    public:
        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;
        void forgetObject(const void* object) override;

        Shader* getShader() const { return m_shader; }
        void setShader(Shader* shader) { m_shader = shader; }
        unsigned int getX() const { return m_x; }
        void setX(unsigned int x) { m_x = x; }
        unsigned int getY() const { return m_y; }
        void setY(unsigned int y) { m_y = y; }
        unsigned int getZ() const { return m_z; }
        void setZ(unsigned int z) { m_z = z; }

    protected:
        ComputePass() : Pass(PASS_COMPUTE) {}

    private:
        Shader* m_shader = nullptr;
        // The three counts multiply: 8, 4 and 2 make 64 groups, the initial values make one, and a
        // zero in any of them makes none.
        unsigned int m_x = 1;
        unsigned int m_y = 1;
        unsigned int m_z = 1;
    };
}
