/*
 * Keeps no pointer to the main environment: each request looks it up by name in the environment
 * manager, which creates it if absent, so setup and later callers share one.
 */
#include <QuenvarCalverin/ScriptsEngine.h>
#include <QuenvarCalverin/lua/LuaEngine.h>
#include <QuenvarScripts/EnvironmentManager.h>
#include <QuenvarScripts/ScriptManager.h>

namespace qvCalverin
{
    qvScripts::Environment* ScriptsEngine::getLuaScriptEnvironment()
    {
        return qvScripts::EnvironmentManager::getInstance()->createOrRetrieve("QV_CALVERIN_ENV_LUA");
    }

    bool ScriptsEngine::initialize()
    {
        qvScripts::Environment* environment = getLuaScriptEnvironment();
        // Lua is selected first, so LuaEngine receives an environment already set to it.
        environment->setEnvironmentFor(qvScripts::INTERPRETER::LUA);
        return lua::LuaEngine::initialize(environment);
    }

    void ScriptsEngine::shutdown()
    {
        // Environments first: their objects may still name scripts.
        qvScripts::EnvironmentManager::kill();
        qvScripts::ScriptManager::kill();
    }
}
