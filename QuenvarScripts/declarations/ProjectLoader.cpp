/*
 * Saves the script manager's scripts to a project's scripts file and loads them back. Saving takes
 * the project path and derives the file name from it; loading takes the path of the scripts file
 * itself. Both use the tree member "scripts", an array with one element for each script, which
 * ContentLoader reads back one by one.
 */
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarScripts/NodeMembers.h>
#include <QuenvarScripts/ScriptManager.h>
#include <QuenvarScripts/declarations/ContentLoader.h>
#include <QuenvarScripts/declarations/ProjectLoader.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qvScripts
{
    void ResourceDeclAugmentCallback::onScript(Script*, qvExport::Node*)
    {
    }

    // For "maps.v2/world.project" the last component starts at 8 and the dot found from the end is
    // at 13, which gives "maps.v2/world". Without a dot after the last separator, the whole path
    // is kept.
    qvMemory::String ProjectLoader::getProjectBase(const qvMemory::StringView& projectPath)
    {
        // Only the last path component's extension is cut: a dotted folder name stays whole.
        size_t componentStart = 0;
        for (size_t i = 0; i < projectPath.getSize(); ++i)
            if (projectPath[i] == '/' || projectPath[i] == '\\')
                componentStart = i + 1;
        size_t end = projectPath.getSize();
        for (size_t i = projectPath.getSize(); i > componentStart; --i)
            if (projectPath[i - 1] == '.')
            {
                end = i - 1;
                break;
            }
        return qvMemory::String(projectPath.getData(), end);
    }

    qvMemory::String ProjectLoader::getScriptsFilePath(const qvMemory::StringView& projectPath)
    {
        return getProjectBase(projectPath) + "_scripts.qvscripts";
    }

    bool ProjectLoader::save(const ProjectSaveQuery& query)
    {
        qvExport::Node tree;
        ScriptManager* manager = ScriptManager::getInstance();
        std::vector<Script*> listed;
        for (unsigned int i = 0; Script* script = manager->getByIndex(i); ++i)
            listed.push_back(script);
        // Names are compared byte by byte, and scripts with equal names keep the manager's order.
        std::stable_sort(listed.begin(), listed.end(), [](Script* a, Script* b) {
            return std::string(a->getName().getData(), a->getName().getSize()) <
                   std::string(b->getName().getData(), b->getName().getSize());
        });
        // The member is added with the first script, so a manager without scripts writes a tree
        // without it, which load reads as an empty project.
        qvExport::Node* scripts = nullptr;
        for (Script* script : listed)
        {
            if (scripts == nullptr)
                scripts = tree.addMember("scripts");
            script->exportClassToTree(scripts->addElement());
        }
        return ContentLoader::outputData(qvExport::JsonExporter::exportTreeIntoString(&tree),
                                  getScriptsFilePath(query._filePath));
    }

    ProjectLoadResult ProjectLoader::load(const ProjectLoadQuery& query)
    {
        ProjectLoadResult result;
        const qvExport::ExporterLoadResult parsed = ContentLoader::inputData(query._filePath);
        qvExport::Node* scripts = findMember(parsed.root.get(), "scripts", qvExport::NODE_NATURE_ARRAY);
        if (scripts == nullptr)
            return result;
        for (unsigned int i = 0; i < scripts->getArraySize(); ++i)
        {
            qvExport::Node* element = scripts->getArrayElement(i);
            // The script is not loaded yet, so that the callback below can still act on it first.
            // A failed entry is skipped and the following ones are still read.
            const ContentLoadResult<Script> entry = ContentLoader::processScriptTree(element, false);
            if (entry._status != 0 || entry._objects.empty())
                continue;
            Script* script = entry._objects[0];
            if (query._augmentCallback != nullptr)
                query._augmentCallback->onScript(script, element);
            // The script is listed whatever its load gives.
            result._scripts.append(script);
            script->load();
        }
        return result;
    }
}
