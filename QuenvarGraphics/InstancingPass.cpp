/*
 * Saves, restores and clears the references of an instancing pass. Export and import use the same
 * member names, so a name changed on one side must change on the other as well. Both run the Pass
 * version first and then handle the fields of this class. When an object goes away, forgetObject
 * drops the pointers that refer to it.
 */
#include <QuenvarGraphics/InstancingPass.h>

#include <QuenvarGraphics/BlendStateManager.h>
#include <QuenvarGraphics/CameraManager.h>
#include <QuenvarGraphics/DepthStencilStateManager.h>
#include <QuenvarGraphics/Mesh.h>
#include <QuenvarGraphics/MeshManager.h>
#include <QuenvarGraphics/RasterStateManager.h>
#include <QuenvarGraphics/ReferenceMembers.h>
#include <QuenvarGraphics/Shader.h>
#include <QuenvarGraphics/ShaderManager.h>

namespace qvGraphics
{
    void InstancingPass::exportClassToTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::exportClassToTree(tree);
        writeReference(tree, "renderCam", m_renderCam);
        writeReference(tree, "cullingCam", m_cullingCam);
        writeReference(tree, "lodCam", m_lodCam);
        writeReference(tree, "blendState", m_blendState);
        writeReference(tree, "rasterState", m_rasterState);
        writeReference(tree, "depthState", m_depthStencilState);
        writeReference(tree, "shader", m_shader);
        writeReference(tree, "renderable", m_toRender);
        tree->addMember("instanceNumber")->setAsInt(static_cast<int>(m_instanceNumber));
    }

    void InstancingPass::importClassFromTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::importClassFromTree(tree);
        // The template argument names the manager for the type of object referred to; the three
        // cameras share one.
        readReference<CameraManager>(tree, "renderCam", m_renderCam);
        readReference<CameraManager>(tree, "cullingCam", m_cullingCam);
        readReference<CameraManager>(tree, "lodCam", m_lodCam);
        readReference<BlendStateManager>(tree, "blendState", m_blendState);
        readReference<RasterStateManager>(tree, "rasterState", m_rasterState);
        readReference<DepthStencilStateManager>(tree, "depthState", m_depthStencilState);
        readReference<ShaderManager>(tree, "shader", m_shader);
        readReference<MeshManager>(tree, "renderable", m_toRender);
        // A tree without this member leaves the current count as it is. The count is stored as an
        // int, hence the casts in both directions.
        if (qvExport::Node* value = intMember(tree, "instanceNumber"))
            m_instanceNumber = static_cast<unsigned int>(value->getValueAsInt());
    }

    // One object may fill several roles, for instance one camera as both render and culling
    // camera, so the tests are independent and none returns early.
    void InstancingPass::forgetObject(const void* object)
    {
        using declaration::forget;
        forget(m_renderCam, object);
        forget(m_cullingCam, object);
        forget(m_lodCam, object);
        // Goes through the virtual setter, so that a derived class which overrides it also learns
        // of the reset. The camera setters are not virtual, so those fields are cleared directly.
        if (m_toRender == object)
            setToRender(nullptr);
        if (m_shader == object)
            setShader(nullptr);
        if (m_blendState == object)
            setBlendState(nullptr);
        if (m_rasterState == object)
            setRasterState(nullptr);
        if (m_depthStencilState == object)
            setDepthStencilState(nullptr);
    }
}
