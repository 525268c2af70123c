/*
 * Saves and loads the dispatch size, recursion depth, queue and shader of a ray tracing pass.
 * Import writes the sizes straight into their fields but passes the other three to virtual
 * setters, which forgetObject also uses to clear the two pointers.
 */
#include <QuenvarGraphics/composition/RaytracingPass.h>

#include <QuenvarGraphics/composition/ReferenceMembers.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvGraphics
{
    void RaytracingPass::exportClassToTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::exportClassToTree(tree);
        tree->addMember("width")->setAsInt(static_cast<int>(m_width));
        tree->addMember("height")->setAsInt(static_cast<int>(m_height));
        tree->addMember("depth")->setAsInt(static_cast<int>(m_depth));
        tree->addMember("maxTraceRecursionDepth")->setAsInt(static_cast<int>(m_maxTraceRecursionDepth));
        writeReference(tree, "rq", m_rq);
        writeReference(tree, "raygenMissShader", m_raygenMissShader);
    }

    void RaytracingPass::importClassFromTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::importClassFromTree(tree);
        // When numberMember yields nothing, the current size stays: with only a width of 640
        // declared, a new pass becomes 640 × 1 × 1.
        if (qvExport::Node* value = numberMember(tree, "width"))
            m_width = static_cast<unsigned int>(value->getValueAsInt());
        if (qvExport::Node* value = numberMember(tree, "height"))
            m_height = static_cast<unsigned int>(value->getValueAsInt());
        if (qvExport::Node* value = numberMember(tree, "depth"))
            m_depth = static_cast<unsigned int>(value->getValueAsInt());
        // Through the virtual setters, so that a back-end building pipelines sees them.
        if (qvExport::Node* value = numberMember(tree, "maxTraceRecursionDepth"))
            setMaxTraceRecursionDepth(static_cast<unsigned int>(value->getValueAsInt()));
        // Read into a local first, because readReference assigns directly and would bypass setRq.
        // If it is still null, no queue was read and the present one stays.
        RenderQueue* queue = nullptr;
        readReference<RenderQueueManager>(tree, "rq", queue);
        if (queue != nullptr)
            setRq(queue);
        Shader* shader = nullptr;
        readReference<ShaderManager>(tree, "raygenMissShader", shader);
        if (shader != nullptr)
            setRaygenMissShader(shader);
    }

    void RaytracingPass::forgetObject(const void* object)
    {
        // The setter, not a plain assignment, lets an overriding class react to the loss.
        if (m_rq == object)
            setRq(nullptr);
        if (m_raygenMissShader == object)
            setRaygenMissShader(nullptr);
    }
}
