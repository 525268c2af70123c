#include <QuenvarCalverin/ContentLoader.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/ProjectFiles.h>
#include <QuenvarCalverin/ProjectLoader.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/resources/ResourceManager.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarScripts/NodeMembers.h>

#include <utility>

namespace qvCalverin
{
    namespace
    {
        bool existsInWorkingFolder(const qvMemory::StringView& path)
        {
            qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
            return resources->checkFileExists(resources->getAbsoluteFromWorkingDir(path));
        }

        // The materials are loaded before the resource set: the textures they name exist then, unloaded,
        // and the set loads those same objects.
        void loadMaterials(const ProjectLoadQuery& query, const qvMemory::String& file, ProjectLoadResult& result)
        {
            if (!existsInWorkingFolder(file))
                return;
            const qvExport::ExporterLoadResult parsed = ContentLoader::inputData(file);
            qvExport::Node* materials = qvScripts::findMember(parsed.root.get(), "materials", qvExport::NODE_NATURE_ARRAY);
            if (materials == nullptr)
                return;
            for (unsigned int i = 0; i < materials->getArraySize(); ++i)
            {
                qvExport::Node* element = materials->getArrayElement(i);
                const ContentLoadResult<Material> entry = ContentLoader::processMaterialTree(element, false);
                if (entry._status != 0 || entry._objects.empty())
                    continue;
                Material* material = entry._objects[0];
                if (query._augmentCallback != nullptr)
                    query._augmentCallback->onMaterial(material, element);
                result._materials.append(material);
                material->load();
            }
        }

        void saveMaterials(const ProjectSaveQuery& query, const qvMemory::String& file)
        {
            qvExport::Node root;
            qvExport::Node* materials = nullptr;
            MaterialManager& manager = MaterialManager::getInstanceRef();
            for (unsigned int i = 0; Material* material = manager.getByIndex(i); ++i)
            {
                if (materials == nullptr)
                    materials = root.addMember("materials");
                qvExport::Node* element = materials->addElement();
                material->exportClassToTree(element);
                if (query._augmentCallback != nullptr)
                    query._augmentCallback->onMaterial(material, element);
            }
            ContentLoader::outputData(qvExport::JsonExporter::exportTreeIntoString(&root), file);
        }
    }

    ProjectLoadResult ProjectLoader::load(const ProjectLoadQuery& query)
    {
        ProjectLoadResult result;
        const ProjectFiles files = ProjectFiles::of(query._filePath);
        loadMaterials(query, files.materials, result);

        if (existsInWorkingFolder(files.resourceSet))
        {
            qvGraphics::ResourceSetLoadQuery setQuery = query._resourceSetQuery;
            setQuery.setPath(files.resourceSet);
            qvGraphics::ResourceManager::getInstanceRef().loadResourceSetDescFileSync(setQuery, result._resourceSetResult);
        }

        if (existsInWorkingFolder(files.scripts))
        {
            qvScripts::ProjectLoadQuery scriptsQuery = query._scriptsQuery;
            scriptsQuery._filePath = files.scripts;
            result._scriptsResult = qvScripts::ProjectLoader::load(scriptsQuery);
        }
        return result;
    }

    void ProjectLoader::save(const ProjectSaveQuery& query)
    {
        const ProjectFiles files = ProjectFiles::of(query._filePath);
        saveMaterials(query, files.materials);

        // The set goes where load reads it, whatever extension the project path was given.
        qvGraphics::ResourceSetSaveQuery setQuery = query._resourceSetQuery;
        setQuery.setPath(files.resourceSet);
        qvGraphics::ResourceManager::getInstanceRef().saveResourceSetDescFile(setQuery);

        qvScripts::ProjectSaveQuery scriptsQuery = query._scriptsQuery;
        scriptsQuery._filePath = files.resourceSet;
        qvScripts::ProjectLoader::save(scriptsQuery);
    }
}
