/*
 * Gives Lua tests a ready environment, a helper that compiles and runs source text, and a check
 * that the stack ends each test at the height it had after setup. A derived fixture calls this
 * SetUp before its own work, since the strategy cast in state() needs the Lua interpreter to be
 * chosen.
 */
#pragma once

#include <QuenvarScripts/Environment.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarScripts/lua/LuaCompat.h>
#include <QuenvarScripts/lua/LuaEnvironmentStrategy.h>

#include "ScriptsTestSupport.h"

#include <memory>

// A Lua environment whose stack height is checked after every test.
class LuaTest : public ScriptsLogTest
{
protected:
    void SetUp() override
    {
        ScriptsLogTest::SetUp();
        environment.setName("test");
        environment.setEnvironmentFor(qvScripts::INTERPRETER::LUA);
        top = lua_gettop(state());
    }

    void TearDown() override
    {
        EXPECT_EQ(lua_gettop(state()), top);
        ScriptsLogTest::TearDown();
    }

    lua_State* state() const
    {
        return static_cast<qvScripts::lua::LuaEnvironmentStrategy*>(environment.getStrategy())->getState();
    }

    // Compiles and runs a chunk; the result of execute.
    bool run(const char* sources, const char* name = "chunk")
    {
        scripts.push_back(std::make_unique<qvScripts::Script>());
        qvScripts::Script& script = *scripts.back();
        script.setName(name);
        script.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
        script.setSources(sources);
        EXPECT_TRUE(script.load()) << text(script.getLastCompilationResult()._failureMessage);
        return environment.execute(script);
    }

    // Keeps each script that run() made until the fixture goes. The pointers keep a script's
    // address fixed while the vector grows.
    std::vector<std::unique_ptr<qvScripts::Script>> scripts;
    qvScripts::Environment environment;
    int top = 0;
};
