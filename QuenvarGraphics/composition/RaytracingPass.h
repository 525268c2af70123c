/*
 * Holds the settings of a ray tracing pass; the drawing itself is left to a derived class that
 * implements render. That class can override the three virtual setters to react to a new queue,
 * shader or recursion depth, while a size change gives no such notice and has to be read when it
 * is needed.
 */
#pragma once

#include <QuenvarGraphics/composition/Pass.h>

namespace qvGraphics
{
    class RenderQueue;
    class Shader;

    // Traces rays over a render queue with a ray-generation and miss shader, over a width × height × depth
    // dispatch.
    class QV_GRAPHICS_API RaytracingPass : public Pass
    {
    public:
        virtual void setRq(RenderQueue* queue) { m_rq = queue; }
        virtual void setRaygenMissShader(Shader* shader) { m_raygenMissShader = shader; }
        virtual void setMaxTraceRecursionDepth(unsigned int depth) { m_maxTraceRecursionDepth = depth; }

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;
        void forgetObject(const void* object) override;

        RenderQueue* getRq() const { return m_rq; }
        Shader* getRaygenMissShader() const { return m_raygenMissShader; }
        unsigned int getMaxTraceRecursionDepth() const { return m_maxTraceRecursionDepth; }
        unsigned int getWidth() const { return m_width; }
        void setWidth(unsigned int width) { m_width = width; }
        unsigned int getHeight() const { return m_height; }
        void setHeight(unsigned int height) { m_height = height; }
        unsigned int getDepth() const { return m_depth; }
        void setDepth(unsigned int depth) { m_depth = depth; }

    protected:
        RaytracingPass() : Pass(PASS_RAYTRACING) {}

    private:
        // Both pointers are borrowed: the pass does not delete them, and forgetObject nulls them
        // when their object is destroyed.
        RenderQueue* m_rq = nullptr;
        Shader* m_raygenMissShader = nullptr;
        unsigned int m_maxTraceRecursionDepth = 1;
        // The starting dispatch is 1 × 1 × 1, a single ray-generation call.
        unsigned int m_width = 1;
        unsigned int m_height = 1;
        unsigned int m_depth = 1;
    };
}
