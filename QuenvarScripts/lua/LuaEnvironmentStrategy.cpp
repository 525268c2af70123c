/*
 * Runs scripts in one Lua state that it creates and closes itself, and moves values between native
 * code and that state's globals. Setters push one value, which _setGlobalTop pops into a global;
 * getters walk to a value with _resolve and must pop as many values as it reports. execute and
 * callScriptFunction make protected calls, record the outcome in _lastExecutionResult and cut the
 * stack back to its earlier height. A new method must keep this balance, because the same stack
 * serves every call.
 */
#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarScripts/StringUtils.h>
#include <QuenvarScripts/lua/LuaCompat.h>
#include <QuenvarScripts/lua/LuaEnvironmentStrategy.h>
#include <QuenvarScripts/lua/LuaLiveStates.h>
#include <QuenvarScripts/lua/LuaMarshalling.h>
#include <QuenvarScripts/lua/LuaNamespace.h>
#include <QuenvarScripts/lua/LuaScriptObjectInterpreterReference.h>
#include <QuenvarScripts/lua/LuaScriptStrategy.h>
#include <QuenvarScripts/lua/LuaSerializer.h>

#include <string>

namespace qvScripts
{
    namespace lua
    {
        namespace
        {
            constexpr const char* SOURCE = "LuaEnvironment";

            // Statuses other than these two, such as LUA_ERRERR, give UNKNOWN.
            EXECUTION_FAILURE_TYPE failureOf(int status)
            {
                if (status == LUA_ERRRUN)
                    return EXECUTION_FAILURE_TYPE::RUNTIME;
                if (status == LUA_ERRMEM)
                    return EXECUTION_FAILURE_TYPE::MEMORY_ALLOCATION;
                return EXECUTION_FAILURE_TYPE::UNKNOWN;
            }

            // The error value on top as text, popped.
            qvMemory::String popError(lua_State* state)
            {
                size_t size = 0;
                // A script can raise any value as an error. Strings and numbers give their text,
                // while a table or nil gives an empty message. The text is taken before the pop,
                // since Lua may free a string that nothing refers to any more.
                const char* text = lua_isstring(state, -1) ? lua_tolstring(state, -1, &size) : nullptr;
                qvMemory::String message(text, text != nullptr ? size : 0);
                lua_pop(state, 1);
                return message;
            }
        }

        LuaEnvironmentStrategy::LuaEnvironmentStrategy(Environment* environment)
        : EnvironmentStrategy(environment)
        , _state(luaL_newstate())
        {
            luaL_openlibs(_state);
            addLiveState(_state);
        }

        LuaEnvironmentStrategy::~LuaEnvironmentStrategy()
        {
            // The state leaves the list before it closes, so that nobody finds a closing state
            // there. lua_close still runs the finalisers of the remaining objects, so the state
            // must be valid up to that point.
            removeLiveState(_state);
            lua_close(_state);
        }

        bool LuaEnvironmentStrategy::execute(const Script& script)
        {
            // Cleared first, so that the outcome of an earlier run cannot be taken for this one's.
            _lastExecutionResult.reset();
            if (script.getTargetInterpreter() != INTERPRETER::LUA)
            {
                _lastExecutionResult.fail(qvMemory::StringView("Script '") + script.getName() +
                                              "'not of the right InterpreterType. Currently expecting Lua.",
                                          EXECUTION_FAILURE_TYPE::INTERPRETER_MISMATCH);
                logMessage(_lastExecutionResult._failureMessage, SOURCE);
                return false;
            }
            // The cast gives null when the script's strategy is of another kind, which is then
            // reported in the same way as missing bytecode.
            auto* compiled = dynamic_cast<LuaScriptStrategy*>(script._getStrategy());
            if (compiled == nullptr || compiled->getBytecode() == nullptr)
            {
                _lastExecutionResult.fail(qvMemory::StringView("Script '") + script.getName() +
                                              "' has no bytecode ready. Cannot execute anything, be sure the "
                                              "script is correctly loaded.",
                                          EXECUTION_FAILURE_TYPE::BYTECODE_NOT_READY);
                logMessage(_lastExecutionResult._failureMessage, SOURCE);
                return false;
            }
            // The height is noted before the chunk is pushed. The chunk may return any number of
            // values, and the lua_settop at the end drops them all.
            const int top = lua_gettop(_state);
            const qvMemory::String chunkName(script.getName());
            // A refused block leaves its message in place of the chunk: the call then fails as a run-time error.
            luaL_loadbuffer(_state, reinterpret_cast<const char*>(compiled->getBytecode()),
                            static_cast<size_t>(compiled->getBytecodeSize()), cString(chunkName));
            const int status = lua_pcall(_state, 0, LUA_MULTRET, 0);
            if (status != LUA_OK)
            {
                const qvMemory::String error = popError(_state);
                _lastExecutionResult.fail(qvMemory::StringView("Error while executing script '") + script.getName() +
                                              "' : " + error,
                                          failureOf(status));
                logMessage(_lastExecutionResult._failureMessage, SOURCE);
            }
            else
            {
                // A script the chunk ran from a native function left its own outcome: this one is the chunk's.
                _lastExecutionResult.reset();
            }
            lua_settop(_state, top);
            return _lastExecutionResult._success;
        }

        void LuaEnvironmentStrategy::requestGarbageCollection()
        {
            collectTwice(_state);
        }

        // The globals that luaL_openlibs made go too, so a script run afterwards no longer finds
        // print or the string table by name. Values that something other than the globals table
        // refers to survive the collection.
        void LuaEnvironmentStrategy::clearGlobals()
        {
            pushGlobals(_state);
            clearTopTable(_state);
            lua_pop(_state, 1);
            collectTwice(_state);
        }

        // Pops the top value into the global. The name is used whole as one key, not split into
        // pieces as in _resolve. The copy is there because Lua needs a terminated string, which a
        // view need not be.
        void LuaEnvironmentStrategy::_setGlobalTop(const qvMemory::StringView& name)
        {
            const qvMemory::String key(name);
            lua_setglobal(_state, cString(key));
        }

        void LuaEnvironmentStrategy::setVar(const qvMemory::StringView& name, const ScriptObjectReference& value)
        {
            // A reference that cannot be pushed leaves nothing on the stack, so nil takes its
            // place: _setGlobalTop needs one value to pop. Setting a global to nil removes it.
            if (!pushReference(_state, value))
                lua_pushnil(_state);
            _setGlobalTop(name);
        }

        void LuaEnvironmentStrategy::setVar(const qvMemory::StringView& name, const qvMemory::StringView& value)
        {
            const qvMemory::String text(value);
            lua_pushstring(_state, cString(text));
            _setGlobalTop(name);
        }

        void LuaEnvironmentStrategy::setVar(const qvMemory::StringView& name, double value)
        {
            lua_pushnumber(_state, value);
            _setGlobalTop(name);
        }

        void LuaEnvironmentStrategy::setVar(const qvMemory::StringView& name, float value)
        {
            // Widening keeps the float's exact value: 0.1f reads in a script as about
            // 0.10000000149, which is not equal to 0.1 there.
            lua_pushnumber(_state, static_cast<double>(value));
            _setGlobalTop(name);
        }

        void LuaEnvironmentStrategy::setVar(const qvMemory::StringView& name, int value)
        {
            pushInt(_state, value);
            _setGlobalTop(name);
        }

        void LuaEnvironmentStrategy::setVar(const qvMemory::StringView& name, bool value)
        {
            lua_pushboolean(_state, value ? 1 : 0);
            _setGlobalTop(name);
        }

        void LuaEnvironmentStrategy::setObject(const qvMemory::StringView& name, const qvMemory::StringView& typeName,
                                               void* object)
        {
            // A null object removes the global, so a script sees nil and not an object with a null
            // pointer.
            if (object == nullptr)
                lua_pushnil(_state);
            else
                pushUserObject(_state, object, false, typeName);
            _setGlobalTop(name);
        }

        // Only nil counts as unset: a global holding false is set.
        bool LuaEnvironmentStrategy::isVarSet(const qvMemory::StringView& name)
        {
            const qvMemory::String key(name);
            lua_getglobal(_state, cString(key));
            const bool set = !lua_isnil(_state, -1);
            lua_pop(_state, 1);
            return set;
        }

        // Pushes the value of each piece and returns how many values are on the stack, with the
        // last one on top. A name of pieces a, b and c pushes three values; when b is a number,
        // the walk stops with two pushed and resolved false. A missing last field is still
        // resolved, with nil on top, so callers check the type as well. At least one value is
        // always pushed, and the caller pops them all.
        int LuaEnvironmentStrategy::_resolve(const qvMemory::StringView& name, bool& resolved)
        {
            const qvMemory::BufferCast<qvMemory::String> pieces = StringUtils::splitUserTypeName(name);
            lua_getglobal(_state, cString(pieces[0]));
            int pushed = 1;
            for (size_t i = 1; i < pieces.getSize(); ++i)
            {
                if (!lua_istable(_state, -1))
                {
                    resolved = false;
                    return pushed;
                }
                lua_getfield(_state, -1, cString(pieces[i]));
                ++pushed;
            }
            resolved = true;
            return pushed;
        }

        ScriptObjectReference LuaEnvironmentStrategy::getVar(const qvMemory::StringView& name)
        {
            bool resolved = false;
            int pushed = _resolve(name, resolved);
            ScriptObjectReference reference;
            const int type = lua_type(_state, -1);
            // Functions are left out, since getScriptFunction reads those, and so are nil and
            // light userdata. They give an empty reference.
            if (resolved && (type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING ||
                             type == LUA_TTABLE || type == LUA_TUSERDATA))
            {
                reference = referenceTop(_state, SCRIPT_OBJECT);
                // referenceTop has already taken the value off the stack, so one less is left to
                // pop. For a name of two pieces, two were pushed and one remains.
                --pushed;
            }
            lua_pop(_state, pushed);
            return reference;
        }

        qvMemory::StringView LuaEnvironmentStrategy::getVar(const qvMemory::StringView& name,
                                                            const qvMemory::StringView& defaultValue)
        {
            bool resolved = false;
            const int pushed = _resolve(name, resolved);
            // Lua counts a number as a string here, so a global holding 12 reads as "12". The
            // conversion changes only the stack slot, and the variable stays a number.
            const bool found = resolved && lua_isstring(_state, -1);
            if (found)
            {
                size_t size = 0;
                const char* text = lua_tolstring(_state, -1, &size);
                // The text is copied before the pop, after which Lua may free its own. The
                // returned view designates this copy, so it holds only until the next text is
                // read; a caller that needs it longer must copy it.
                _lastText = qvMemory::String(text, size);
            }
            lua_pop(_state, pushed);
            return found ? qvMemory::StringView(cString(_lastText), _lastText.getSize()) : defaultValue;
        }

        double LuaEnvironmentStrategy::getVar(const qvMemory::StringView& name, double defaultValue)
        {
            bool resolved = false;
            const int pushed = _resolve(name, resolved);
            // A string that Lua can convert, such as "10", counts as a number and gives 10.
            // Anything else, nil included, gives the default.
            const double value = resolved && lua_isnumber(_state, -1) ? lua_tonumber(_state, -1) : defaultValue;
            lua_pop(_state, pushed);
            return value;
        }

        float LuaEnvironmentStrategy::getVar(const qvMemory::StringView& name, float defaultValue)
        {
            bool resolved = false;
            const int pushed = _resolve(name, resolved);
            const float value =
                resolved && lua_isnumber(_state, -1) ? static_cast<float>(lua_tonumber(_state, -1)) : defaultValue;
            lua_pop(_state, pushed);
            return value;
        }

        int LuaEnvironmentStrategy::getVar(const qvMemory::StringView& name, int defaultValue)
        {
            bool resolved = false;
            const int pushed = _resolve(name, resolved);
            // The fraction is cut toward zero and large values are clamped: 3.9 gives 3, -3.9
            // gives -3 and 1e10 gives 2147483647. NaN gives 0, not the default.
            const int value = resolved && lua_isnumber(_state, -1) ? toInt(_state, -1) : defaultValue;
            lua_pop(_state, pushed);
            return value;
        }

        bool LuaEnvironmentStrategy::getVar(const qvMemory::StringView& name, bool defaultValue)
        {
            bool resolved = false;
            const int pushed = _resolve(name, resolved);
            // Only a real boolean is read. Lua's own truth rule is not applied, so a variable
            // holding 1 or a string gives the default.
            const bool value = resolved && lua_isboolean(_state, -1) ? lua_toboolean(_state, -1) != 0 : defaultValue;
            lua_pop(_state, pushed);
            return value;
        }

        // A type name with null data asks for any user object, and any other name must match. The
        // returned pointer does not keep the object alive: Lua may collect the object once no
        // script value or reference holds it.
        void* LuaEnvironmentStrategy::getObject(const qvMemory::StringView& name, const qvMemory::StringView& typeName)
        {
            bool resolved = false;
            const int pushed = _resolve(name, resolved);
            void* object = nullptr;
            if (resolved && lua_type(_state, -1) == LUA_TUSERDATA)
            {
                if (typeName.getData() == nullptr)
                {
                    // Any user object: still only a block of this library holds an object pointer.
                    if (isUserObjectBlock(_state, -1))
                        object = static_cast<UserObjectBlock*>(lua_touserdata(_state, -1))->object;
                }
                else
                {
                    // An empty name matches only a type whose name is empty, never any type.
                    qvMemory::String found;
                    // The type name found is asked for as well, so that an empty requested name
                    // can be told from a match. Asking for "" on an object whose type has a name
                    // gives null.
                    UserObjectBlock* block = toUserObject(_state, -1, typeName, &found);
                    object = block != nullptr && (!typeName.empty() || found.empty()) ? block->object : nullptr;
                }
            }
            lua_pop(_state, pushed);
            return object;
        }

        ScriptObjectReference LuaEnvironmentStrategy::getScriptFunction(const qvMemory::StringView& name)
        {
            bool resolved = false;
            int pushed = _resolve(name, resolved);
            ScriptObjectReference reference;
            if (resolved && lua_isfunction(_state, -1))
            {
                // As in getVar, the reference takes the function off the stack, so only the tables
                // walked through are left to pop. A callable table is not a function and gives an
                // empty reference.
                reference = referenceTop(_state, SCRIPT_FUNCTION);
                --pushed;
            }
            lua_pop(_state, pushed);
            return reference;
        }

        // Like the two methods below, this hands out an object tied to this state, which the
        // destructor closes, so the object is of use only while the strategy lives.
        Function* LuaEnvironmentStrategy::createFunction(const qvMemory::StringView& name)
        {
            return new LuaFunction(name, _state);
        }

        UserType* LuaEnvironmentStrategy::createUserType(const qvMemory::StringView& name)
        {
            return new LuaUserType(name, _state);
        }

        Namespace* LuaEnvironmentStrategy::createNamespace(const qvMemory::StringView& name)
        {
            return new LuaNamespace(name, _state);
        }

        bool LuaEnvironmentStrategy::callScriptFunction(const ScriptObjectReference& function,
                                                        const FunctionParameters& inputs, FunctionParameters& outputs)
        {
            _lastExecutionResult.reset();
            if (function.getInterpreterReference() == nullptr)
                return false;
            const int top = lua_gettop(_state);
            if (!pushReference(_state, function))
                return false;
            // Lua guarantees only LUA_MINSTACK free slots, so room is made for the arguments on
            // top of that. Thirty inputs ask for thirty slots more than the minimum.
            lua_checkstack(_state, static_cast<int>(inputs.getSize()) + LUA_MINSTACK);
            int count = 0;
            // The argument count is the sum of what fillOutput reports as pushed. It must match
            // the stack exactly, or lua_pcall would take another value for the function.
            for (const FunctionParameter& input : inputs)
                count += fillOutput(_state, input, "callScript");
            const int status = lua_pcall(_state, count, LUA_MULTRET, 0);
            if (status != LUA_OK)
            {
                const qvMemory::String error = popError(_state);
                _lastExecutionResult.fail(error, failureOf(status));
                logMessage(error, SOURCE);
                lua_settop(_state, top);
                return false;
            }
            // The call has removed the function and its arguments, so whatever lies above the old
            // height is a result. With top at 3 and two results, they are at indexes 4 and 5.
            const int results = lua_gettop(_state) - top;
            // Stops at the shorter of the two lists: surplus results are dropped and surplus
            // outputs keep what the caller put in them.
            for (int i = 0; i < results && static_cast<size_t>(i) < outputs.getSize(); ++i)
            {
                bool read = true;
                // A mismatch is caught here so that the views are still reset and the stack is
                // still cut back below. The outputs read before it keep their values, the later
                // ones are left alone, and the call still returns true because the function itself
                // ran.
                try
                {
                    requestParameter(_state, outputs[static_cast<size_t>(i)], top + 1 + i, "callScript");
                }
                catch (const TextException&)
                {
                    read = false;
                }
                if (!read)
                {
                    logMessage(qvMemory::StringView("Could not unpack parameter ") + std::to_string(i).c_str() +
                                   " of output from lua function, type mismatch. Aborting unpack.",
                               "LuaEnvironmentStrategy");
                    break;
                }
            }
            // Views of read user objects designate slots that are popped now.
            for (FunctionParameter& output : outputs)
                if (output._type == USER_TYPE_OWNED || output._type == USER_TYPE_BORROWED)
                    output._view.reset();
            lua_settop(_state, top);
            return true;
        }

        qvMemory::Buffer LuaEnvironmentStrategy::serializeScriptObject(const ScriptObjectReference& value,
                                                                        bool forwardOwnership)
        {
            return LuaSerializer::write(_state, value, forwardOwnership);
        }

        // A null interpreter reference in the result tells the caller that no value was read from
        // the bytes.
        ScriptObjectReference LuaEnvironmentStrategy::deserializeScriptObject(const qvMemory::BufferView<unsigned char>& bytes)
        {
            return LuaSerializer::read(_state, bytes);
        }
    }
}
