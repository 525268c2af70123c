#include <QuenvarExport/JsonExporter.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/NodeMembers.h>
#include <QuenvarScripts/ScriptManager.h>
#include <QuenvarScripts/declarations/ContentLoader.h>

namespace qvScripts
{
    qvExport::ExporterLoadResult ContentLoader::inputData(const qvMemory::StringView& path)
    {
        qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
        const qvMemory::String absolute = resources->getAbsoluteFromWorkingDir(path);
        if (!resources->checkFileExists(absolute))
        {
            logMessage(qvMemory::StringView("Can't find Object Declaration file ") + absolute,
                       "ContentLoader::inputData");
            return qvExport::ExporterLoadResult();
        }
        const qvMemory::Buffer bytes = resources->loadFileIntoMemory(absolute, true);
        return inputDataSources(qvMemory::StringView(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize()));
    }

    qvMemory::String ContentLoader::inputDataStr(const qvMemory::StringView& path)
    {
        qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
        const qvMemory::Buffer bytes = resources->loadFileIntoMemory(resources->getAbsoluteFromWorkingDir(path), false);
        return qvMemory::String(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize());
    }

    qvExport::ExporterLoadResult ContentLoader::inputDataSources(const qvMemory::StringView& text)
    {
        qvExport::ExporterLoadResult result = qvExport::JsonExporter::importIntoTree(text);
        if (result.failed)
            for (const qvExport::ParseFailureLine& line : qvExport::parseFailureLines(result, "ContentLoader::inputDataSources"))
                logMessage(line.message, line.source);
        return result;
    }

    bool ContentLoader::outputData(const qvMemory::StringView& data, const qvMemory::StringView& path)
    {
        qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
        const qvMemory::String fullPath = resources->getWorkingPath() + path;
        const qvMemory::BufferView<unsigned char> bytes(
            reinterpret_cast<unsigned char*>(const_cast<char*>(data.getData())), data.getSize());
        if (resources->saveFileToDisk(fullPath, bytes, true))
            return true;
        logMessage(qvMemory::StringView("Error when trying to open file saving : ") + path, "ContentLoader");
        return false;
    }

    bool ContentLoader::saveTreeDeclaration(qvExport::Node* node, const qvMemory::StringView& path)
    {
        if (node == nullptr)
            return false;
        return outputData(qvExport::JsonExporter::exportTreeIntoString(node), path);
    }

    bool ContentLoader::saveObjectDeclaration(qvExport::Exportable* object, const qvMemory::StringView& path)
    {
        if (object == nullptr)
            return false;
        qvExport::Node tree;
        object->exportClassToTree(&tree);
        return saveTreeDeclaration(&tree, path);
    }

    ContentLoadResult<Script> ContentLoader::loadScriptDeclaration(const qvMemory::StringView& path, bool load)
    {
        return processScriptSources(inputDataStr(path), load);
    }

    ContentLoadResult<Script> ContentLoader::processScriptSources(const qvMemory::StringView& text, bool load)
    {
        ContentLoadResult<Script> result;
        const qvExport::ExporterLoadResult parsed = inputDataSources(text);
        qvExport::Node* root = parsed.root.get();
        if (root == nullptr)
        {
            result._errors.append("Script Declaration import error. Parsing error.");
            result._status = 2;
            return result;
        }
        if (root->getNodeNature() == qvExport::NODE_NATURE_OBJECT)
            return processScriptTree(root, load);
        if (root->getNodeNature() != qvExport::NODE_NATURE_ARRAY)
        {
            result._errors.append("Script Declaration import error. This is not an object nor an array.");
            result._status = 2;
            return result;
        }
        for (unsigned int i = 0; i < root->getArraySize(); ++i)
        {
            const ContentLoadResult<Script> entry = processScriptTree(root->getArrayElement(i), load);
            if (entry._status != 0)
            {
                if (!entry._errors.empty())
                    result._errors.append(entry._errors[0]);
                result._status = 1;
            }
            else if (!entry._objects.empty())
            {
                result._objects.append(entry._objects[0]);
            }
        }
        return result;
    }

    ContentLoadResult<Script> ContentLoader::processScriptTree(qvExport::Node* node, bool load)
    {
        ContentLoadResult<Script> result;
        if (node == nullptr || node->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
        {
            result._errors.append("Script Declaration entry not an object.");
            result._status = 2;
            return result;
        }
        const qvExport::Node* name = findStringMember(node, "name");
        if (name == nullptr)
        {
            result._errors.append("Script Declaration entry incomplete. There is no name field.");
            result._status = 2;
            return result;
        }
        Script* script = ScriptManager::getInstance()->createOrRetrieve(name->getValueAsString());
        if (script == nullptr)
        {
            result._errors.append("Failed Script creation in Manager.");
            result._status = 2;
            return result;
        }
        script->importClassFromTree(node);
        result._objects.append(script);
        if (load)
        {
            script->unload();
            script->load();
        }
        return result;
    }
}
