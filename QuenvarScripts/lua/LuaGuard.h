#pragma once

#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/lua/LuaCompat.h>
#include <QuenvarScripts/lua/LuaMarshalling.h>

namespace qvScripts
{
    namespace lua
    {
        // Only the text exceptions of this library are caught: the interpreter's own errors, which unwind
        // as exceptions too, must pass through untouched.
        template <class Body>
        int runGuarded(lua_State* state, Body&& body, bool logIt, const char* source)
        {
            try
            {
                return body();
            }
            catch (const TextException& text)
            {
                if (logIt)
                    logMessage(text, source);
                lua_pushlstring(state, cString(text), text.getSize());
                return -1;
            }
        }

        // Pushes a C closure whose single upvalue is the object; returns a registry reference to it.
        inline int pushClosure(lua_State* state, lua_CFunction function, void* object)
        {
            lua_pushlightuserdata(state, object);
            lua_pushcclosure(state, function, 1);
            lua_pushvalue(state, -1);
            return luaL_ref(state, LUA_REGISTRYINDEX);
        }

        // The object of a closure is going away: the closure's upvalue becomes null, so that a copy a script
        // kept reports an error instead of reaching freed memory.
        inline void detachClosure(lua_State* state, int reference)
        {
            if (reference == LUA_NOREF || reference == LUA_REFNIL)
                return;
            lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
            if (lua_iscfunction(state, -1))
            {
                lua_pushlightuserdata(state, nullptr);
                lua_setupvalue(state, -2, 1);
            }
            lua_pop(state, 1);
            luaL_unref(state, LUA_REGISTRYINDEX, reference);
        }

        inline int raiseDetached(lua_State* state)
        {
            lua_pushstring(state, "Native function called after its registration was removed.");
            return lua_error(state);
        }

        // Raises the message that a guarded body left on the stack; no C++ object is live here.
        inline int finishGuarded(lua_State* state, int count)
        {
            if (count < 0)
                return lua_error(state);
            return count;
        }
    }
}
