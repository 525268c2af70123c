/*
 * Carries out the panels' script requests on the engine side: creating, loading, erasing and
 * renaming through the script manager. Successful creation and loading give descriptions filled
 * from the engine's scripts, which is what the UI side works with afterwards. Erasing also keeps
 * the engine handler's rendering script consistent with the manager.
 */
#include <qvEditor/scripts/ScriptKind.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/LogMessage.h>
#include <qvEditor/scripts/ScriptMessages.h>

#include <QuenvarResources/ResourceManager.h>
#include <QuenvarScripts/ScriptManager.h>
#include <QuenvarScripts/declarations/ContentLoader.h>

namespace qvEditor
{
    // Reads name and sources while on the graphics thread, so the UI thread has no need to go
    // through the script pointer. The script must not be null.
    std::unique_ptr<ScriptUiData> ScriptUiData::fillFromEngine(qvScripts::Script* script)
    {
        auto description = std::make_unique<ScriptUiData>();
        description->script = script;
        description->name = script->getName();
        description->sources = script->getSources();
        return description;
    }

    // A name already in use yields the existing script, so the description then shows that
    // script's sources.
    std::unique_ptr<ScriptUiData> ScriptKind::createOnEngine(const qvMemory::StringView& name)
    {
        qvScripts::Script* script = qvScripts::ScriptManager::getInstance()->createOrRetrieve(name);
        script->setTargetInterpreter(qvScripts::INTERPRETER::LUA);
        return ScriptUiData::fillFromEngine(script);
    }

    std::vector<std::unique_ptr<ScriptUiData>> ScriptKind::loadOnEngine(const qvMemory::StringView& path)
    {
        std::vector<std::unique_ptr<ScriptUiData>> loaded;
        const qvMemory::String relative =
            qvResources::ResourceManager::getInstance()->getFromWorkingDirFromAbsolute(path);
        const qvScripts::ContentLoadResult<qvScripts::Script> result =
            qvScripts::ContentLoader::loadScriptDeclaration(relative, true);
        // Status 0 means no errors. With 1 the errors are logged and the scripts that did load are
        // still returned; with other values the result is empty.
        if (result._status != 0)
        {
            postLogLine(result._status == 1 ? "There were some errors among successes while parsing the files :"
                                            : "Script file loading failure, see error list :");
            for (const qvMemory::String& error : result._errors)
                postLogLine(error);
            if (result._status != 1)
                return loaded;
        }
        for (qvScripts::Script* script : result._objects)
            loaded.push_back(ScriptUiData::fillFromEngine(script));
        return loaded;
    }

    // Returns true for an unknown name as well.
    bool ScriptKind::eraseOnEngine(const qvMemory::StringView& name)
    {
        qvScripts::ScriptManager* scripts = qvScripts::ScriptManager::getInstance();
        qvScripts::Script* script = scripts->get(name);
        // The graphics thread must not run a deleted script at its next turn.
        EngineHandler* handler = EngineHandler::getInstance();
        if (script != nullptr && handler->getRenderingScript() == script)
        {
            handler->setRenderingScript(nullptr);
            MessageOrchestrator::getInstance()->postToUi(new SetRenderingScriptMessage(NO_RENDERING_SCRIPT));
        }
        // Comes last, after the handler has let go of the script.
        scripts->erase(name);
        return true;
    }

    bool ScriptKind::renameOnEngine(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
    {
        // The manager refuses a taken name and logs it; the panels follow only a rename that happened.
        qvScripts::ScriptManager* scripts = qvScripts::ScriptManager::getInstance();
        qvScripts::Script* script = scripts->get(oldName);
        if (script == nullptr)
            return false;
        scripts->rename(oldName, newName);
        // Compares the script itself, not mere presence: if "b" is taken, renaming "a" to "b"
        // finds b's script here and gives false.
        return scripts->get(newName) == script;
    }
}
