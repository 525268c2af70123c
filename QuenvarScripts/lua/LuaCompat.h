#pragma once

// The one seam between the two interpreters of the builds: LuaJIT 2.1 (Lua 5.1 interface) natively and
// Lua 5.2 on Windows, where it is compiled as C++ (so its declarations take no extern "C") so that script
// errors unwind C++ frames. Only symbolic status names are used elsewhere: their values differ.
#if defined(QV_LUA52)
#  include <lua.h>
#  include <lualib.h>
#  include <lauxlib.h>
#else
#  include <lua.hpp>
#endif

#include <cmath>
#include <cstdint>

namespace qvScripts
{
    namespace lua
    {
        // Pushes the globals table.
        inline void pushGlobals(lua_State* state)
        {
#if defined(QV_LUA52)
            lua_pushglobaltable(state);
#else
            lua_pushvalue(state, LUA_GLOBALSINDEX);
#endif
        }

        // Loads a chunk from a reader, binary or text as the interpreter detects it.
        inline int loadChunk(lua_State* state, lua_Reader reader, void* data, const char* chunkName)
        {
#if defined(QV_LUA52)
            return lua_load(state, reader, data, chunkName, nullptr);
#else
            return lua_load(state, reader, data, chunkName);
#endif
        }

        // Loads a binary chunk only: text is refused.
        inline int loadBinaryChunk(lua_State* state, lua_Reader reader, void* data, const char* chunkName)
        {
#if defined(QV_LUA52)
            return lua_load(state, reader, data, chunkName, "b");
#else
            // LuaJIT 2.1 takes no mode argument; the caller checks the bytecode signature itself.
            return lua_load(state, reader, data, chunkName);
#endif
        }

        // Opens the string library and leaves the global "string" set, nothing on the stack.
        inline void openStringLibrary(lua_State* state)
        {
#if defined(QV_LUA52)
            luaL_requiref(state, "string", luaopen_string, 1);
            lua_pop(state, 1);
#else
            lua_pushcfunction(state, luaopen_string);
            lua_pushstring(state, "string");
            lua_call(state, 1, 0);
#endif
        }

        // A number truncated toward zero and clamped to 32 bits; NaN gives 0. The interpreters' own
        // integer conversions disagree on these cases.
        inline int32_t truncateToInt(double value)
        {
            if (std::isnan(value))
                return 0;
            if (value >= 2147483647.0)
                return INT32_MAX;
            if (value <= -2147483648.0)
                return INT32_MIN;
            return static_cast<int32_t>(value);
        }

        inline int32_t toInt(lua_State* state, int index)
        {
            return truncateToInt(lua_tonumber(state, index));
        }

        inline void pushInt(lua_State* state, int value)
        {
            lua_pushinteger(state, static_cast<lua_Integer>(value));
        }
    }
}

namespace qvScripts
{
    namespace lua
    {
        // Byte size of a full userdata.
        inline size_t userdataSize(lua_State* state, int index)
        {
#if defined(QV_LUA52)
            return lua_rawlen(state, index);
#else
            return lua_objlen(state, index);
#endif
        }

        // Pops the table on top of the stack into the value table of the full userdata at index.
        inline void setUserValue(lua_State* state, int index)
        {
#if defined(QV_LUA52)
            lua_setuservalue(state, index);
#else
            lua_setfenv(state, index);
#endif
        }

        inline void pushUserValue(lua_State* state, int index)
        {
#if defined(QV_LUA52)
            lua_getuservalue(state, index);
#else
            lua_getfenv(state, index);
#endif
        }

        inline int absoluteIndex(lua_State* state, int index)
        {
            return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(state) + index + 1;
        }
    
        // Two full cycles: objects whose finaliser ran in the first are freed in the second.
        inline void collectTwice(lua_State* state)
        {
            lua_gc(state, LUA_GCCOLLECT, 0);
            lua_gc(state, LUA_GCCOLLECT, 0);
        }

        // Removes every field of the table on top of the stack, which stays there. Each key is set to nil by
        // a raw assignment through a copy; the walk goes on from the key.
        inline void clearTopTable(lua_State* state)
        {
            lua_pushnil(state);
            while (lua_next(state, -2) != 0)
            {
                lua_pop(state, 1);
                lua_pushvalue(state, -1);
                lua_pushnil(state);
                lua_rawset(state, -4);
            }
        }
    }
}
