#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    // The engine's main script environment, "QV_CALVERIN_ENV_LUA".
    class QV_CALVERIN_API ScriptsEngine
    {
    public:
        // Created empty (no interpreter, no vocabulary) on the first request.
        static qvScripts::Environment* getLuaScriptEnvironment();
        // Gives the main environment Lua and the engine's vocabulary.
        static bool initialize();
        // Destroys every environment, then every script.
        static void shutdown();
    };
}
