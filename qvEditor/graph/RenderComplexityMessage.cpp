/*
 * Switches an entity between the simple and the full description of what it renders. The engine
 * side rebuilds the render info from the mesh and shaders of the first LOD, then fills the one
 * description that fits the new mode. The reply moves that description into the UI element and
 * refreshes the popup if it is showing this entity.
 */
#include <qvEditor/graph/RenderComplexityMessage.h>

#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphMessageSupport.h>
#include <qvEditor/graphPanels/RenderInfoPopupFill.h>

#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>

namespace qvEditor
{
    std::unique_ptr<SetEntityRenderComplexityMessage> SetEntityRenderComplexityMessage::answer()
    {
        qvGraphics::Entity* entity = GraphMessageSupport::resolveEntity(m_id, "switch the render complexity");
        if (entity == nullptr)
            return nullptr;
        bool rebuilt = false;
        if (qvGraphics::EntityRenderLodSlot* former = GraphMessageSupport::existingFirstLod(*entity))
        {
            // Read before the install frees the former LOD.
            qvGraphics::Shader* raytracing = former->getRaytracingShader();
            entity->setRenderInfo(qvGraphics::EntityRenderInfo(former->getMesh(), former->getShader()));
            // Looked up again because the former pointer died with the old render info. The
            // raytracing shader is set separately, as the constructor call above takes only a mesh
            // and a shader.
            if (qvGraphics::EntityRenderLodSlot* lod = GraphMessageSupport::existingFirstLod(*entity))
                lod->setRaytracingShader(raytracing);
            rebuilt = true;
        }

        auto reply = std::make_unique<SetEntityRenderComplexityMessage>(m_id, m_simple);
        if (m_simple)
        {
            // Created even when nothing was rebuilt, so that the element still changes mode and
            // simply has an empty description.
            reply->m_simpleDescription = std::make_unique<SimpleRenderUiData>();
            if (rebuilt)
                reply->m_simpleDescription->fillFromEngine(*GraphMessageSupport::existingFirstLod(*entity));
        }
        else
        {
            reply->m_renderGroups = std::make_unique<RenderGroupsUiData>();
            if (rebuilt)
                fillRenderGroups(*reply->m_renderGroups, entity->getRenderInfo());
        }
        return reply;
    }

    void SetEntityRenderComplexityMessage::onReply()
    {
        if (GraphElementUiData* element = GraphElementUiDataTracker::getInstance()->find(m_id))
        {
            // Both pointers are assigned although the reply fills just one: the null one clears
            // the description of the mode being left.
            element->simpleRender = std::move(m_simpleDescription);
            element->renderGroups = std::move(m_renderGroups);
            if (renderInfoPopupShows(m_id))
                fillRenderInfoPopup(element);
        }
        GraphMessageSupport::logLine(m_simple ? "Switched entity's render complexity to simple."
                                              : "Switched entity's render complexity to complex.");
    }
}
