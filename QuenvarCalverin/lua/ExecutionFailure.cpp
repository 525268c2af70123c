/*
 * Reports a failed script run as two log lines: headline picks a fixed sentence for the kind of
 * failure, and the interpreter's message follows under the same source.
 */
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/lua/ExecutionFailure.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace
        {
            // The texts are string literals, so the returned pointer stays valid after the call.
            const char* headline(qvScripts::EXECUTION_FAILURE_TYPE type)
            {
                switch (type)
                {
                    case qvScripts::EXECUTION_FAILURE_TYPE::BYTECODE_NOT_READY:
                        return "Bytecode is not ready from script, execution failure.";
                    case qvScripts::EXECUTION_FAILURE_TYPE::RUNTIME:
                        return "Runtime error during script execution :";
                    case qvScripts::EXECUTION_FAILURE_TYPE::MEMORY_ALLOCATION:
                        return "Memory allocation failure, script execution failed :";
                    // Catches the kinds without a case above, also ones added to the enumeration
                    // later, so that headline never returns null.
                    default:
                        return "Unknown error during execution :";
                }
            }
        }

        void logExecutionFailure(const qvScripts::ExecutionResult& result)
        {
            logMessage(headline(result._failureType), "qvCalverin::lua");
            logMessage(result._failureMessage, "qvCalverin::lua");
        }
    }
}
