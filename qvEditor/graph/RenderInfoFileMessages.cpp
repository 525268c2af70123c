/*
 * Loads an entity's render info from a JSON file and saves it to one. Loading parses the file,
 * installs the result on the entity, announces the meshes and shaders it names to the resource
 * panels and sends the new groups to the UI element. Saving exports the entity's current render
 * info and changes nothing on either side, so its reply only logs.
 */
#include <qvEditor/graph/RenderInfoFileMessages.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphMessageSupport.h>
#include <qvEditor/graphPanels/RenderInfoPopupFill.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/shaders/ShaderKind.h>

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarResources/ResourceManager.h>

namespace qvEditor
{
    namespace
    {
        // As a create reply of its kind, which the panels' trackers take as an announcement.
        template <class Kind>
        void announceRenderInfoUse(typename Kind::Object* object)
        {
            // No request stands behind this message: it is built directly in its reply shape and
            // posted to the UI.
            KindMessageSupport::postToUi(new typename Kind::CreateMessage(KindMessageSupport::describe<Kind>(object)));
        }

        void announceRenderInfoMesh(const qvMemory::String& name)
        {
            if (qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->createOrRetrieve(name))
                announceRenderInfoUse<MeshKind>(mesh);
        }

        // The editor's own shaders are hidden: no panel lists them.
        void announceRenderInfoShader(const qvMemory::String& name)
        {
            qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstance()->createOrRetrieve(name);
            if (shader != nullptr && !shader->getHidden())
                announceRenderInfoUse<ShaderKind>(shader);
        }

        void announceRenderInfoResources(const RenderGroupsUiData& groups)
        {
            // Names are not gathered first, so a mesh used by two LODs is announced twice.
            for (const RenderGroupUiData& group : groups)
                for (const RenderLodUiData& lod : group)
                {
                    // An empty name means the LOD has no such resource. Without this test, and the
                    // two like it below, createOrRetrieve() would be called with an empty name.
                    if (!lod.meshName.empty())
                        announceRenderInfoMesh(lod.meshName);
                    if (!lod.raytracingShaderName.empty())
                        announceRenderInfoShader(lod.raytracingShaderName);
                    if (!lod.shaderName.empty())
                        announceRenderInfoShader(lod.shaderName);
                }
        }
    }

    std::unique_ptr<LoadRenderInfoDeclMessage> LoadRenderInfoDeclMessage::answer()
    {
        qvGraphics::Entity* entity = GraphMessageSupport::resolveEntity(m_id, "load the render info");
        if (entity == nullptr)
            return nullptr;
        const qvMemory::Buffer bytes = qvResources::ResourceManager::getInstance()->loadFileIntoMemory(m_path, false);
        // The parser gets a view of the bytes with an explicit length, so the text needs no
        // terminator, but the buffer must live until the import returns.
        qvExport::ExporterLoadResult parsed = qvExport::JsonExporter::importIntoTree(
            qvMemory::StringView(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize()));
        // A missing file has no check of its own and is reported here, like text that does not
        // parse. The entity has not been touched yet, so returning keeps its old render info.
        if (parsed.failed || parsed.root.get() == nullptr)
        {
            postLogLine(qvMemory::String("Could not load render info file '") + m_path + "'. Aborting. Error is :\n" +
                        parsed.message + "\n" + parsed.report);
            return nullptr;
        }
        // Filled apart from the entity and installed in one step once the import is done.
        qvGraphics::EntityRenderInfo info;
        info.importClassFromTree(parsed.root.get());
        entity->setRenderInfo(info);

        auto groups = std::make_unique<RenderGroupsUiData>();
        // Read from the entity rather than from the local copy, so the UI mirrors what is actually
        // installed.
        fillRenderGroups(*groups, entity->getRenderInfo());
        // Posted before the reply is returned, so the announcements are under way ahead of the
        // groups that use those names.
        announceRenderInfoResources(*groups);
        return std::make_unique<LoadRenderInfoDeclMessage>(m_path, m_id, std::move(groups));
    }

    void LoadRenderInfoDeclMessage::onReply()
    {
        GraphElementUiData* element = GraphElementUiDataTracker::getInstance()->find(m_id);
        if (element == nullptr)
            return;
        // The message's groups are moved out, so the element becomes their owner and the reply is
        // left without them.
        element->renderGroups = std::move(m_renderGroups);
        if (renderInfoPopupShows(m_id))
            fillRenderInfoPopup(element);
    }

    std::unique_ptr<SaveRenderInfoMessage> SaveRenderInfoMessage::answer()
    {
        qvGraphics::Entity* entity = GraphMessageSupport::resolveEntity(m_id, "save the render info");
        if (entity == nullptr)
            return nullptr;
        // The text must stay in a local variable, because the byte view below points into its
        // memory and copies nothing.
        const qvMemory::String text = qvExport::JsonExporter::exportObjectIntoString(&entity->getRenderInfo());
        const qvMemory::BufferView<unsigned char> bytes(reinterpret_cast<unsigned char*>(text.getData()),
                                                        text.getSize());
        if (!qvResources::ResourceManager::getInstance()->saveFileToDisk(m_path, bytes, true))
        {
            postLogLine(qvMemory::String("Could not save render info in '") + m_path + "'. Aborting.");
            return nullptr;
        }
        return std::make_unique<SaveRenderInfoMessage>(m_id, m_path);
    }

    void SaveRenderInfoMessage::onReply()
    {
        // The request's absolute path is turned into one based on the working directory for the
        // log line. No element is looked up, so the line appears even if the entity's element has
        // gone.
        GraphMessageSupport::logLine(
            qvMemory::String("Saved render info in '") +
            qvResources::ResourceManager::getInstance()->getFromWorkingDirFromAbsolute(m_path) + "'.");
    }
}
