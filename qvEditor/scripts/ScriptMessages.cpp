/*
 * Implements the script messages that travel between the UI thread and the graphics thread. For
 * compiling and for choosing the rendering script, answer() does the engine work and returns a new
 * message, whose onReply() updates the tracker or the components. Saving and one-off execution
 * have only an engine side and report through log lines. Components are looked up by name when a
 * reply arrives, since they may be gone by then.
 */
#include <qvEditor/scripts/ScriptMessages.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/LogMessage.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/scripts/ScriptKind.h>

#include <QuenvarCalverin/ScriptsEngine.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarScripts/ScriptManager.h>
#include <QuenvarScripts/declarations/ContentLoader.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/MainSystem.h>

namespace qvEditor
{
    namespace
    {
        struct ExecutionFailureText
        {
            qvScripts::EXECUTION_FAILURE_TYPE type;
            const char* text;
        };

        constexpr ExecutionFailureText EXECUTION_FAILURE_TEXTS[] = {
            {qvScripts::EXECUTION_FAILURE_TYPE::BYTECODE_NOT_READY,
             "Bytecode is not ready from script, execution failure :"},
            {qvScripts::EXECUTION_FAILURE_TYPE::RUNTIME, "Runtime error during script execution :"},
            {qvScripts::EXECUTION_FAILURE_TYPE::MEMORY_ALLOCATION,
             "Memory allocation failure, script execution failed :"},
        };

        // Failure types without a table entry fall through to the general text, so a new type
        // still gets a log line.
        const char* executionFailureText(qvScripts::EXECUTION_FAILURE_TYPE type)
        {
            for (const ExecutionFailureText& entry : EXECUTION_FAILURE_TEXTS)
                if (entry.type == type)
                    return entry.text;
            return "Unknown error during execution :";
        }

        // Gives null if the UI system or its component manager does not exist, so replies can run
        // without a UI to update.
        qvWinUi::Component* component(const qvMemory::StringView& name)
        {
            qvWinUi::MainSystem* system = qvWinUi::MainSystem::getInstanceIfExisting();
            if (system == nullptr || system->getComponentManager() == nullptr)
                return nullptr;
            return system->getComponentManager()->get(name);
        }
    }

    CompileScriptMessage::CompileScriptMessage(const qvMemory::StringView& name, const qvMemory::StringView& text,
                                               const qvMemory::StringView& rootName, bool failed)
        : m_name(name), m_text(text), m_rootName(rootName), m_failed(failed)
    {
    }

    // Compiles the text under the script's name and returns the outcome for onReply. An unknown
    // name is logged and yields null.
    std::unique_ptr<CompileScriptMessage> CompileScriptMessage::answer()
    {
        qvScripts::Script* script = qvScripts::ScriptManager::getInstance()->get(m_name);
        if (script == nullptr)
        {
            postLogLine(qvMemory::String("Cannot compile script '") + m_name + "': no script has that name.");
            return nullptr;
        }
        // The script is unloaded before its sources change, then loaded again to compile the new
        // ones. A failed compilation does not restore the earlier sources.
        script->unload();
        script->setSources(m_text);
        if (script->load())
            return std::make_unique<CompileScriptMessage>(m_name, m_text, m_rootName, false);
        // In a failed reply the text member holds the error message instead of sources; the flag
        // tells onReply which of the two it has.
        return std::make_unique<CompileScriptMessage>(
            m_name, qvMemory::String("Script compilation failure : ") + script->getLastCompilationResult()._failureMessage,
            m_rootName, true);
    }

    // Updates the tracked description only on success, since on failure the text is an error
    // message and would overwrite the sources.
    void CompileScriptMessage::onReply()
    {
        if (!m_failed)
        {
            ScriptUiDataTracker* tracker = ScriptUiDataTracker::getInstance();
            if (ScriptUiData* description = tracker->find(m_name))
            {
                description->sources = m_text;
                // Must precede the result text below: a panel's onUpdated goes through
                // showDetails, which empties the result field.
                tracker->notifyUpdated(m_name);
            }
        }
        // The panel may have been closed while the graphics thread compiled.
        if (qvWinUi::Component* result = component(m_rootName + "_SRC_LOG_EDIT"))
            result->setLabel(m_failed ? qvMemory::StringView(m_text) : qvMemory::StringView("Compilation success."));
    }

    // The path arrives as chosen in the dialog and is made relative to the working directory
    // before saving.
    void SaveScriptDeclMessage::executeForEngine()
    {
        const qvMemory::String relative =
            qvResources::ResourceManager::getInstance()->getFromWorkingDirFromAbsolute(m_path);
        qvScripts::Script* script = qvScripts::ScriptManager::getInstance()->createOrRetrieve(m_name);
        if (qvScripts::ContentLoader::saveObjectDeclaration(script, relative))
            postLogLine(qvMemory::String("Saved Script file : ") + relative);
        else
            postLogLine(qvMemory::String("Error while trying to save script '") + m_name + "'.");
    }

    ScriptSubmitMessage::ScriptSubmitMessage(std::unique_ptr<qvScripts::Script> script) : m_script(std::move(script))
    {
    }

    // Defined here because destroying the owned script needs its complete type.
    ScriptSubmitMessage::~ScriptSubmitMessage() = default;

    // Runs the script the message itself owns, which ends with the message. Success is silent; a
    // failure logs its kind first, then the engine's message.
    void ScriptSubmitMessage::executeForEngine()
    {
        qvScripts::Environment* environment = qvCalverin::ScriptsEngine::getLuaScriptEnvironment();
        if (environment->execute(*m_script))
            return;
        const qvScripts::ExecutionResult& result = environment->getLastExecutionResult();
        postLogLine(executionFailureText(result._failureType));
        postLogLine(result._failureMessage);
    }

    // A name that no script has looks up as null, which leaves the handler without a rendering
    // script. The name goes back for the label.
    std::unique_ptr<SetRenderingScriptMessage> SetRenderingScriptMessage::answer()
    {
        EngineHandler::getInstance()->setRenderingScript(qvScripts::ScriptManager::getInstance()->get(m_name));
        return std::make_unique<SetRenderingScriptMessage>(m_name);
    }

    void SetRenderingScriptMessage::onReply()
    {
        if (qvWinUi::Component* label = component("RENDERING_SCRIPT_LABEL"))
            label->setLabel(m_name);
    }

    // An empty name is logged and no request is sent, so the current rendering script stays.
    void onRenderingScriptSelected(const qvMemory::StringView& name)
    {
        if (name.empty())
        {
            EditorLogger::getInstance()->log("Unexpected behavior : selected Script invalid. Aborting.", "Editor");
            return;
        }
        SetRenderingScriptMessage::request(std::make_unique<SetRenderingScriptMessage>(name));
    }
}
