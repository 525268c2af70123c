#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/NodeMembers.h>
#include <QuenvarScripts/ScriptManager.h>
#include <QuenvarScripts/declarations/ContentLoader.h>
#include <QuenvarScripts/declarations/DeclarationFiles.h>

namespace qvScripts
{
    namespace
    {
        struct ScriptsLog
        {
            static void message(const qvMemory::StringView& text, const qvMemory::StringView& source)
            {
                logMessage(text, source);
            }
        };
        using Files = DeclarationFiles<ScriptsLog>;
    }

    qvExport::ExporterLoadResult ContentLoader::inputData(const qvMemory::StringView& path)
    {
        return Files::inputData(path);
    }

    qvMemory::String ContentLoader::inputDataStr(const qvMemory::StringView& path)
    {
        return Files::inputDataStr(path);
    }

    qvExport::ExporterLoadResult ContentLoader::inputDataSources(const qvMemory::StringView& text)
    {
        return Files::inputDataSources(text);
    }

    bool ContentLoader::outputData(const qvMemory::StringView& data, const qvMemory::StringView& path)
    {
        return Files::outputData(data, path);
    }

    bool ContentLoader::saveTreeDeclaration(qvExport::Node* node, const qvMemory::StringView& path)
    {
        return Files::saveTreeDeclaration(node, path);
    }

    bool ContentLoader::saveObjectDeclaration(qvExport::Exportable* object, const qvMemory::StringView& path)
    {
        return Files::saveObjectDeclaration(object, path);
    }

    ContentLoadResult<Script> ContentLoader::loadScriptDeclaration(const qvMemory::StringView& path, bool load)
    {
        return processScriptSources(inputDataStr(path), load);
    }

    ContentLoadResult<Script> ContentLoader::processScriptSources(const qvMemory::StringView& text, bool load)
    {
        static constexpr DeclarationWalkTexts texts = {
            "Script Declaration import error. Parsing error.",
            "Script Declaration import error. This is not an object nor an array.",
        };
        return Files::readSources<Script>(text, texts,
                                          [load](qvExport::Node* entry) { return processScriptTree(entry, load); });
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
