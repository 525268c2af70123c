#include <qvEditor/scripts/CommandLineInterpreter.h>

#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/scripts/ScriptMessages.h>

#include <QuenvarScripts/Script.h>

#include <memory>

namespace qvEditor
{
    void CommandLineInterpreter::interpret(const qvMemory::StringView& command)
    {
        // One script per command, handed to its message: the graphics thread may still have the previous
        // command queued when the next one is compiled.
        auto script = std::make_unique<qvScripts::Script>();
        script->setName(SCRIPT_NAME);
        script->setTargetInterpreter(qvScripts::INTERPRETER::LUA);
        script->setSources(command);
        if (script->load())
        {
            MessageOrchestrator::getInstance()->postToEngine(new ScriptSubmitMessage(std::move(script)));
            return;
        }
        const qvScripts::CompilationResult& result = script->getLastCompilationResult();
        EditorLogger* logger = EditorLogger::getInstance();
        logger->log(result._failureType == qvScripts::COMPILATION_FAILURE_TYPE::SYNTAX ? "Syntax error :"
                                                                                       : "An unknown error occurred :",
                    CATEGORY);
        logger->log(result._failureMessage, CATEGORY);
    }
}
