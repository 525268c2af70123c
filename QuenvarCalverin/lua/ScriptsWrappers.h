#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvScriptsWrap
        {
            // "serialize", "serializeForwardOwnership" and "deserialize" of "qvScripts", working on the
            // environment they are registered in.
            class QV_CALVERIN_API EnvironmentWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // The constants of "qvScripts.INTERPRETER".
            class QV_CALVERIN_API InterpreterWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // The constants of "qvScripts.COMPILATION_FAILURE_TYPE".
            class QV_CALVERIN_API CompilationFailureTypeWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvScripts.CompilationResult": a compilation's outcome, read and written.
            class QV_CALVERIN_API CompilationResultWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvScripts.Script", free-standing scripts; and "call" of "qvScripts", which runs a script of the
            // script manager in the main environment.
            class QV_CALVERIN_API ScriptWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
                // Runs only when the calling environment is the main one: another thread's script must not
                // run the main environment.
                static qvScripts::FunctionParameter call(qvScripts::Environment* caller, const qvMemory::StringView& name);
            };
        }
    }
}
