/*
 * Fills a script environment with what scripts need to compile and run other scripts and to turn
 * values into bytes and back. Each updateEnvironment registers functions, constants or attributes
 * in a namespace or on a user type of the environment it is given. Closures that act on an
 * environment capture its pointer and are built per call, while those that need none live in
 * static lists shared by all environments. Only "call" leaves the environment's own data: it takes
 * a script from the script manager and executes it in the main environment.
 */
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/ScriptsEngine.h>
#include <QuenvarCalverin/lua/EngineScriptTypes.h>
#include <QuenvarCalverin/lua/ExecutionFailure.h>
#include <QuenvarCalverin/lua/ScriptsWrappers.h>
#include <QuenvarScripts/ScriptManager.h>

#pragma push_macro("NO_ERROR")
#undef NO_ERROR

namespace qvCalverin
{
    namespace lua
    {
        namespace qvScriptsWrap
        {
            namespace
            {
                using qvScripts::CompilationResult;
                using qvScripts::FunctionParameter;
                using qvScripts::Script;

                // Compared with the caller's name in ScriptWrapper::call. It has to match the name
                // the main environment carries, or each call is refused.
                constexpr const char* MAIN_ENVIRONMENT = "QV_CALVERIN_ENV_LUA";

                // Scripts see the enumerators as plain integers under these names. An enumerator
                // added to the enum stays unknown to scripts by name until it gets a row here.
                constexpr NamedConstant INTERPRETERS[] = {
                    {"UNKNOWN", static_cast<int>(qvScripts::INTERPRETER::UNKNOWN)},
                    {"LUA", static_cast<int>(qvScripts::INTERPRETER::LUA)},
                };

                // NO_ERROR is also a macro in the Windows headers, which would replace the
                // enumerator's name with a number. It is undefined above and restored at the end
                // of the file, so this table has to stay between the two.
                constexpr NamedConstant FAILURE_TYPES[] = {
                    {"NO_ERROR", static_cast<int>(qvScripts::COMPILATION_FAILURE_TYPE::NO_ERROR)},
                    {"UNKNOWN", static_cast<int>(qvScripts::COMPILATION_FAILURE_TYPE::UNKNOWN)},
                    {"INTERPRETER_UNKNOWN", static_cast<int>(qvScripts::COMPILATION_FAILURE_TYPE::INTERPRETER_UNKNOWN)},
                    {"SYNTAX", static_cast<int>(qvScripts::COMPILATION_FAILURE_TYPE::SYNTAX)},
                    {"MEMORY_ALLOCATION", static_cast<int>(qvScripts::COMPILATION_FAILURE_TYPE::MEMORY_ALLOCATION)},
                };

                // N comes from the array's type, 2 for INTERPRETERS and 5 for FAILURE_TYPES, so a
                // new row needs no count to be changed. A pointer parameter would lose that
                // length.
                template <size_t N>
                qvMemory::BufferView<const NamedConstant> viewOf(const NamedConstant (&constants)[N])
                {
                    return qvMemory::BufferView<const NamedConstant>(constants, N);
                }

                // The cast is unchecked. It holds because the attributes that use it are
                // registered on the COMPILATION_RESULT type only, whose objects are
                // CompilationResults.
                CompilationResult& compilation(void* object) { return *static_cast<CompilationResult*>(object); }

                // A copy the script owns: the script's own result changes with its next load.
                CompilationResult lastCompilationResult(const Script& script) { return script.getLastCompilationResult(); }

                // The bytes of a table, in a buffer the script owns.
                Binding serializer(qvScripts::Environment* environment, const char* name, bool forwardOwnership)
                {
                    // Builds both serializing functions, which differ only in their script name
                    // and in the flag captured for serializeScriptObject. The environment is
                    // captured too, so a value is serialized by the environment the function was
                    // registered in.
                    Binding binding;
                    binding._name = name;
                    // SCRIPT_NAME_COUNT fills the type-name field where no user type is named, as
                    // it does for the string parameter of "call".
                    binding._parameters = {{qvScripts::SCRIPT_OBJECT, SCRIPT_NAME_COUNT}};
                    binding._function = [environment, forwardOwnership](const qvScripts::FunctionParameters& args) {
                        // The closing true makes the script the owner of the new buffer. No
                        // pointer to it is kept here, so with false nothing would delete it.
                        return FunctionParameter(
                            new qvMemory::Buffer(environment->serializeScriptObject(args[0]._scriptObject, forwardOwnership)),
                            scriptName(BUFFER), true);
                    };
                    return binding;
                }

                Bindings makeScriptBindings()
                {
                    // None of these captures an environment, which is what allows ScriptWrapper to
                    // keep a single static list for all environments.
                    return {
                        method("getTargetInterpreter", &Script::getTargetInterpreter),
                        method("getName", &Script::getName),
                        method("getSources", &Script::getSources),
                        freeMethod("getLastCompilationResult", &lastCompilationResult),
                        method("setTargetInterpreter", &Script::setTargetInterpreter),
                        method("setName", &Script::setName),
                        method("setSources", &Script::setSources),
                        method("load", &Script::load),
                        method("unload", &Script::unload),
                    };
                }
            }

            void EnvironmentWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                Binding deserialize;
                deserialize._name = "deserialize";
                deserialize._parameters = {{qvScripts::USER_TYPE_BORROWED, BUFFER_VIEW}};
                // Bytes that give no value give the script nil.
                deserialize._function = [environment](const qvScripts::FunctionParameters& args) {
                    // The unchecked cast relies on the BUFFER_VIEW parameter declared above; the
                    // declared type and the cast have to change together.
                    const auto& bytes = *static_cast<const qvMemory::BufferView<unsigned char>*>(args[0]._object);
                    return FunctionParameter(environment->deserializeScriptObject(bytes));
                };
                // The list is built anew on each call, since its three closures carry this
                // environment's pointer. ScriptWrapper adds "call" to the same namespace.
                registerBindings(scriptNamespace(environment, SCRIPTS_NAMESPACE),
                                 {serializer(environment, "serialize", false),
                                  serializer(environment, "serializeForwardOwnership", true), deserialize});
            }

            void InterpreterWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                registerConstants(scriptNamespace(environment, INTERPRETER_NAMESPACE), viewOf(INTERPRETERS));
            }

            void CompilationFailureTypeWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                registerConstants(scriptNamespace(environment, COMPILATION_FAILURE_TYPE_NAMESPACE), viewOf(FAILURE_TYPES));
            }

            void CompilationResultWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // In the setters args[0] is the object and args[1] the assigned value. The lambdas
                // capture nothing, so one static list serves every environment.
                static const Attributes attributes = {
                    attribute(
                        "_failureMessage", qvScripts::STRING,
                        [](void* object) { return FunctionParameter(qvMemory::StringView(compilation(object)._failureMessage)); },
                        [](const qvScripts::FunctionParameters& args) {
                            compilation(args[0]._object)._failureMessage = args[1]._string;
                        }),
                    attribute(
                        "_failureType", qvScripts::INT,
                        [](void* object) { return FunctionParameter(static_cast<int>(compilation(object)._failureType)); },
                        [](const qvScripts::FunctionParameters& args) {
                            compilation(args[0]._object)._failureType =
                                static_cast<qvScripts::COMPILATION_FAILURE_TYPE>(args[1]._int);
                        }),
                    attribute(
                        "_success", qvScripts::BOOL,
                        [](void* object) { return FunctionParameter(compilation(object)._success); },
                        [](const qvScripts::FunctionParameters& args) { compilation(args[0]._object)._success = args[1]._bool; }),
                };
                qvScripts::UserType& type = userType(environment, COMPILATION_RESULT);
                registerDefaultLifetime<CompilationResult>(type);
                registerAttributes(type, attributes);
            }

            void ScriptWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // The language initialises a local static once, even when several threads get here
                // together, which matters as environments can be set up on worker threads.
                static const Bindings bindings = makeScriptBindings();
                qvScripts::UserType& type = userType(environment, SCRIPT);
                registerDefaultLifetime<Script>(type);
                registerBindings(type, bindings);

                Binding run;
                run._name = "call";
                run._parameters = {{qvScripts::STRING, SCRIPT_NAME_COUNT}};
                // The environment is captured and passed on as the caller, so that the function
                // can tell which environment a call came from. This is also why the binding is
                // kept out of the static list.
                run._function = [environment](const qvScripts::FunctionParameters& args) {
                    return call(environment, args[0]._string);
                };
                registerBindings(scriptNamespace(environment, SCRIPTS_NAMESPACE), {run});
            }

            FunctionParameter ScriptWrapper::call(qvScripts::Environment* caller, const qvMemory::StringView& name)
            {
                // Checked before the manager or the main environment is touched. A refused call,
                // an unknown name, a failed run and a successful one all return the same empty
                // value, so a script cannot tell them apart; the first three differ only in what
                // is logged.
                if (caller->getName() != qvMemory::StringView(MAIN_ENVIRONMENT))
                {
                    logMessage(qvMemory::StringView("Script '") + name +
                                   "' not called: 'call' runs scripts in the main environment, which only its own "
                                   "scripts may use.",
                               "qvCalverin::lua");
                    return FunctionParameter();
                }
                // Looked up by name on each call, so a script replaced in the manager is picked up
                // the next time. A Script object that a script made for itself is not found here
                // unless the manager holds one of that name.
                Script* script = qvScripts::ScriptManager::getInstance()->get(name);
                if (script == nullptr)
                {
                    logMessage(qvMemory::StringView("Script '") + name + "' is non existant. Aborting call.", "qvCalverin::lua");
                    return FunctionParameter();
                }
                qvScripts::Environment* main = ScriptsEngine::getLuaScriptEnvironment();
                // Runs at once, nested in the calling script, which goes on only after this
                // returns. The result is read straight after the failure, before another execution
                // can take its place as the last one.
                if (!main->execute(*script))
                    logExecutionFailure(main->getLastExecutionResult());
                return FunctionParameter();
            }
        }
    }
}

#pragma pop_macro("NO_ERROR")
