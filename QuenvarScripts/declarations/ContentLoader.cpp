/*
 * Turns script declaration text into scripts held by the script manager. Text read from a path
 * goes to processScriptSources, whose shared walk hands a single object or each array element to
 * processScriptTree; a project load calls that last step directly. Failures come back as an error
 * text and a status.
 */
#include <QuenvarExport/ReadingFile.h>
#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/NodeMembers.h>
#include <QuenvarScripts/ScriptManager.h>
#include <QuenvarScripts/declarations/ContentLoader.h>

namespace qvScripts
{
    ContentLoadResult<Script> ContentLoader::loadScriptDeclaration(const qvMemory::StringView& path, bool load)
    {
        // Being a named local, it lives until the sources have been processed. The text is a
        // temporary that lasts to the end of the return expression, so the view taken of it stays
        // valid.
        const qvExport::ReadingFile reading(path);
        return processScriptSources(inputDataStr(path), load);
    }

    ContentLoadResult<Script> ContentLoader::processScriptSources(const qvMemory::StringView& text, bool load)
    {
        static constexpr DeclarationWalkTexts texts = {
            "Script Declaration import error. Parsing error.",
            "Script Declaration import error. This is not an object nor an array.",
        };
        return readSources<Script>(text, texts, [load](qvExport::Node* entry) { return processScriptTree(entry, load); });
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
        // The manager may hand back a script that is already loaded, so it is unloaded first and
        // then loaded from the members just imported. The status stays 0 whatever the load gives.
        if (load)
        {
            script->unload();
            script->load();
        }
        return result;
    }
}
