/*
 * Loads and saves a project as three files: materials, resource set and scripts. Both directions
 * first turn the given path into the same file names, then handle the parts in that order. Loading
 * skips a file that does not exist and leaves its part of the result as it was constructed. Saving
 * attempts all three parts even when one fails, and reports success only if every one succeeded.
 * Callers can add their own data to each material through a callback, which gets the material
 * together with its tree node.
 */
#include <QuenvarCalverin/ContentLoader.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/ProjectFiles.h>
#include <QuenvarCalverin/ProjectLoader.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/resources/ResourceManager.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarScripts/NodeMembers.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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
            // A project without a material file is accepted, and its result simply lists no
            // materials.
            if (!existsInWorkingFolder(file))
                return;
            // Holds the parsed tree for the whole loop, since the nodes used below, and those
            // handed to the callback, belong to it.
            const qvExport::ExporterLoadResult parsed = ContentLoader::inputData(file);
            qvExport::Node* materials = qvScripts::findMember(parsed.root.get(), "materials", qvExport::NODE_NATURE_ARRAY);
            if (materials == nullptr)
                return;
            for (unsigned int i = 0; i < materials->getArraySize(); ++i)
            {
                qvExport::Node* element = materials->getArrayElement(i);
                const ContentLoadResult<Material> entry = ContentLoader::processMaterialTree(element, false);
                // An element that fails or yields no object is passed over, and the ones after it
                // are still read.
                if (entry._status != 0 || entry._objects.empty())
                    continue;
                Material* material = entry._objects[0];
                // The callback runs before the material is loaded, so what it changes on the
                // material is there when load() starts.
                if (query._augmentCallback != nullptr)
                    query._augmentCallback->onMaterial(material, element);
                result._materials.append(material);
                material->load();
            }
        }

        // By name: the manager's order changes from run to run, and an unchanged project must write the
        // same file.
        bool saveMaterials(const ProjectSaveQuery& query, const qvMemory::String& file)
        {
            qvExport::Node root;
            qvExport::Node* materials = nullptr;
            MaterialManager& manager = MaterialManager::getInstanceRef();
            std::vector<Material*> listed;
            // The manager's list ends at the first null, which also ends the loop.
            for (unsigned int i = 0; Material* material = manager.getByIndex(i); ++i)
                listed.push_back(material);
            // Names are compared with their explicit size, byte by byte. Materials with equal
            // names keep the order in which the manager gave them.
            std::stable_sort(listed.begin(), listed.end(), [](Material* a, Material* b) {
                return std::string(a->getName().getData(), a->getName().getSize()) <
                       std::string(b->getName().getData(), b->getName().getSize());
            });
            for (Material* material : listed)
            {
                // The array is made with the first material. Without any, the root has no such
                // member, which loading treats as no materials, and the file is still written,
                // replacing an earlier list.
                if (materials == nullptr)
                    materials = root.addMember("materials");
                qvExport::Node* element = materials->addElement();
                material->exportClassToTree(element);
                if (query._augmentCallback != nullptr)
                    query._augmentCallback->onMaterial(material, element);
            }
            return ContentLoader::outputData(qvExport::JsonExporter::exportTreeIntoString(&root), file);
        }

        // The folder the project file names, made with its parents when missing; nothing else is made.
        void makeProjectFolder(const qvMemory::StringView& projectFile)
        {
            qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
            const qvMemory::String absolute = resources->getAbsoluteFromWorkingDir(projectFile);
            // Ends as the position of the last separator of either kind. For "/work/levels/a.qvs"
            // it is 12, and the first 12 characters are the folder "/work/levels". It stays 0 when
            // there is no separator or only a leading one, and then no folder needs making.
            size_t slash = 0;
            for (size_t i = 0; i < absolute.getSize(); ++i)
                if (absolute[i] == '/' || absolute[i] == '\\')
                    slash = i;
            // The test uses the folder alone, but the call that makes it is given the full path
            // with the file name.
            if (slash != 0 && !resources->checkFileExists(qvMemory::StringView(absolute.getData(), slash)))
                resources->checkFolderExists(absolute);
        }
    }

    ProjectLoadResult ProjectLoader::load(const ProjectLoadQuery& query)
    {
        ProjectLoadResult result;
        const ProjectFiles files = ProjectFiles::of(query._filePath);
        loadMaterials(query, files.materials, result);

        if (existsInWorkingFolder(files.resourceSet))
        {
            // The caller's query is constant, so a copy takes the derived path and keeps the other
            // settings.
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

    bool ProjectLoader::save(const ProjectSaveQuery& query)
    {
        const ProjectFiles files = ProjectFiles::of(query._filePath);
        // Comes before any writing. The material file shares its base with the resource set, so
        // one folder serves both.
        makeProjectFolder(files.resourceSet);
        bool saved = saveMaterials(query, files.materials);

        // The set goes where load reads it, whatever extension the project path was given.
        qvGraphics::ResourceSetSaveQuery setQuery = query._resourceSetQuery;
        setQuery.setPath(files.resourceSet);
        // The call stands before "&& saved" so that it runs even when the materials failed; the
        // other way round, the short circuit would skip it. The scripts below follow the same
        // order.
        saved = qvGraphics::ResourceManager::getInstanceRef().saveResourceSetDescFile(setQuery) && saved;

        qvScripts::ProjectSaveQuery scriptsQuery = query._scriptsQuery;
        scriptsQuery._filePath = files.resourceSet;
        return qvScripts::ProjectLoader::save(scriptsQuery) && saved;
    }
}
