/*
 * Holds what a clearing pass needs to know: which buffers to clear, the value for each, and the
 * index of the colour target. The class stores and serializes these settings and issues no
 * graphics call itself; a derived class can read them through the getters when it does the
 * clearing.
 */
#pragma once

#include <QuenvarGraphics/composition/Pass.h>
#include <QuenvarMaths/Vector.h>

namespace qvGraphics
{
    // Clears one colour target of its target operations and the depth and stencil of their depth target.
    class QV_GRAPHICS_API ClearTargetsPass : public Pass
    {
    public:
        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;

        // The reference points into the pass, so it must not outlive it, and it shows later
        // changes of the colour.
        const qvMaths::Vector& getClearColor() const { return m_clearColor; }
        void setClearColor(const qvMaths::Vector& color) { m_clearColor = color; }
        unsigned int getColorTargetIndex() const { return m_colorTargetIndex; }
        void setColorTargetIndex(unsigned int index) { m_colorTargetIndex = index; }
        float getClearDepthValue() const { return m_clearDepthValue; }
        void setClearDepthValue(float value) { m_clearDepthValue = value; }
        unsigned char getClearStencilValue() const { return m_clearStencilValue; }
        void setClearStencilValue(unsigned char value) { m_clearStencilValue = value; }
        bool getShouldClearColor() const { return m_shouldClearColor; }
        void setShouldClearColor(bool value) { m_shouldClearColor = value; }
        bool getShouldClearDepth() const { return m_shouldClearDepth; }
        void setShouldClearDepth(bool value) { m_shouldClearDepth = value; }
        bool getShouldClearStencil() const { return m_shouldClearStencil; }
        void setShouldClearStencil(bool value) { m_shouldClearStencil = value; }

    protected:
        // Being protected, the constructor leaves creation to derived classes, and it fixes the
        // pass type for the life of the object.
        ClearTargetsPass() : Pass(PASS_CLEAR_TARGETS) {}

    private:
        qvMaths::Vector m_clearColor = qvMaths::Vector(0.2f, 0.4f, 0.1f, 1.0f);
        unsigned int m_colorTargetIndex = 0;
        // In the usual depth convention 1 is the far end of the range, so with a less-than test
        // geometry nearer than that passes after the clear.
        float m_clearDepthValue = 1.0f;
        unsigned char m_clearStencilValue = 0;
        bool m_shouldClearColor = true;
        bool m_shouldClearDepth = true;
        bool m_shouldClearStencil = true;
    };
}
