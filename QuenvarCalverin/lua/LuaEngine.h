#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    namespace lua
    {
        // The engine's whole script vocabulary, set up in one environment.
        class QV_CALVERIN_API LuaEngine
        {
        public:
            // Creates every namespace and user type first, so that registrations and declarations can name
            // any of them, then registers the bindings. The environment must already run Lua.
            static bool initialize(qvScripts::Environment* environment);
        };
    }
}
