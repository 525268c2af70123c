/*
 * Compiles script text in a throwaway Lua state and keeps the resulting bytecode as a plain byte
 * array, so the compiling state need not live on until the script is run. load() drops the former
 * bytecode, compiles, dumps the function through string.dump and copies the bytes out before
 * closing the state. A failure in these steps is recorded in _lastCompilationResult, logged, and
 * leaves no bytecode.
 */
#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarScripts/lua/LuaCompat.h>
#include <QuenvarScripts/lua/LuaScriptStrategy.h>

#include <cstring>

namespace qvScripts
{
    namespace lua
    {
        LuaScriptStrategy::LuaScriptStrategy(Script* script)
        : ScriptStrategy(script)
        {
        }

        LuaScriptStrategy::~LuaScriptStrategy()
        {
            unload();
        }

        void LuaScriptStrategy::unload()
        {
            delete[] _bytecode;
            // Resetting the pointer lets unload() run repeatedly, as load() and the destructor
            // both call it.
            _bytecode = nullptr;
            _bytecodeSize = 0;
        }

        bool LuaScriptStrategy::load(const qvMemory::StringView& sources)
        {
            unload();
            _lastCompilationResult.reset();

            lua_State* state = luaL_newstate();
            if (state == nullptr)
            {
                _lastCompilationResult.fail(qvMemory::StringView("Error while compiling script '") +
                                                _script->getName() + "' : not enough memory",
                                            COMPILATION_FAILURE_TYPE::MEMORY_ALLOCATION);
                logMessage(_lastCompilationResult._failureMessage, "LuaScript");
                return false;
            }
            // string.dump is the one library function needed; the script itself is compiled here
            // but not run.
            openStringLibrary(state);

            // The text is taken up to its first NUL, as a C string.
            const qvMemory::String text(sources);
            const int status = luaL_loadstring(state, text.getData() != nullptr ? text.getData() : "");
            if (status == LUA_ERRSYNTAX || status == LUA_ERRMEM)
            {
                // The message belongs to the state, so the failure text is built from it before
                // lua_close frees it.
                const char* error = lua_tostring(state, -1);
                _lastCompilationResult.fail(qvMemory::StringView("Error while compiling script '") +
                                                _script->getName() + "' : " + (error != nullptr ? error : ""),
                                            status == LUA_ERRSYNTAX ? COMPILATION_FAILURE_TYPE::SYNTAX
                                                                    : COMPILATION_FAILURE_TYPE::MEMORY_ALLOCATION);
                logMessage(_lastCompilationResult._failureMessage, "LuaScript");
                lua_close(state);
                return false;
            }

            lua_getglobal(state, "string");
            lua_getfield(state, -1, "dump");
            // The stack is chunk, string table, dump function, so -3 is the compiled chunk.
            lua_pushvalue(state, -3);
            if (lua_pcall(state, 1, 1, 0) == LUA_OK && lua_type(state, -1) == LUA_TSTRING)
            {
                size_t size = 0;
                // Bytecode may contain NULs, so its length comes from lua_tolstring. The bytes
                // live in the state's string and must be copied before lua_close.
                const char* bytes = lua_tolstring(state, -1, &size);
                _bytecode = new unsigned char[size];
                std::memcpy(_bytecode, bytes, size);
                _bytecodeSize = static_cast<int32_t>(size);
            }
            else
            {
                const char* error = lua_tostring(state, -1);
                _lastCompilationResult.fail(qvMemory::StringView("Error while compiling script '") +
                                                _script->getName() + "' : " + (error != nullptr ? error : ""),
                                            COMPILATION_FAILURE_TYPE::UNKNOWN);
                logMessage(_lastCompilationResult._failureMessage, "LuaScript");
            }
            lua_close(state);
            return _lastCompilationResult._success;
        }
    }
}
