/*
 * Sends script output to the library's log. A native function, qvLogLine, is registered first, and
 * a short Lua script then replaces the global print with one that calls it.
 */
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/lua/LogWrapper.h>
#include <QuenvarScripts/Script.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvCalverinWrap
        {
            namespace
            {
                // tostring lets print take values that are not strings: print(nil) logs "nil".
                // With its one parameter, print(1, 2) logs just "1".
                constexpr const char* PRINT_SOURCES = "\n\tfunction print (a)\n\t\tqvLogLine(tostring(a))\n\tend\n\t";
            }

            void LogWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                qvScripts::Function* line = environment->setFunc("qvLogLine");
                line->setFunction(&LogWrapper::log);
                line->addParameter(qvScripts::STRING, qvMemory::StringView());

                qvScripts::Script print;
                print.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
                print.setSources(PRINT_SOURCES);
                print.load();
                // A failure is logged and not passed on, so the set-up of the environment
                // continues.
                if (!environment->execute(print))
                    logMessage(qvMemory::StringView("Error while executing 'print' overwrite script. See :") +
                                   environment->getLastExecutionResult()._failureMessage,
                               "LogWrapper");
            }

            qvScripts::FunctionParameter LogWrapper::log(const qvScripts::FunctionParameters& args)
            {
                // args[0] is read without a check and relies on the one parameter declared in
                // updateEnvironment.
                logMessage(args[0]._string, "qvCalverin::lua");
                return qvScripts::FunctionParameter();
            }
        }
    }
}
