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

        // Raises the message that a guarded body left on the stack; no C++ object is live here.
        inline int finishGuarded(lua_State* state, int count)
        {
            if (count < 0)
                return lua_error(state);
            return count;
        }
    }
}
