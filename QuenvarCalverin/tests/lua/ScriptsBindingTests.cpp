/*
 * Runs short Lua snippets against the qvScripts namespace and compares what each one yields with
 * an expected string. Table rows go through one parameterised test to the fixture's check,
 * together with the alias prefix; in rows marked FAILS the second string is the expected error
 * text, not a result. Calling scripts by name has a separate test, because it needs the main
 * environment that is fetched after ScriptsEngine::initialize. That test registers scripts with
 * ScriptManager, calls them from Lua, and reads globals and log lines back in C++.
 */
#include <QuenvarCalverin/ScriptsEngine.h>
#include <QuenvarScripts/ScriptManager.h>

#include "LuaBindingFixture.h"

using namespace qvCalverinTests;

namespace
{
    // The prefix has no line break and ends in a space, so snippet code can follow it on the same
    // line and the expected errors can still say "l.1".
    constexpr const char* SCRIPTS_ALIASES = "local S = qvScripts ";
}

// Row two pins the failure types to 0 to 4 in order, which is why the syntax error in 'local = 1'
// reads back as 3 in the next row. The component written as 0.8 returns as 0.80000001192093
// because it went through single precision. In the 'junk' row the extra parentheses cut the call
// to one value, while select('#') counts the values returned, so an empty buffer is seen to return
// none rather than a nil.
const Snippet SCRIPTS_SNIPPETS[] = {
    {"result = S.INTERPRETER.UNKNOWN .. S.INTERPRETER.LUA", "01"},
    {"local c = S.COMPILATION_FAILURE_TYPE result = c.NO_ERROR .. c.UNKNOWN .. c.INTERPRETER_UNKNOWN .. c.SYNTAX .. "
     "c.MEMORY_ALLOCATION",
     "01234"},
    {"local s = S.Script.new() s:setTargetInterpreter(S.INTERPRETER.LUA) s:setSources('local = 1') local ok = s:load() "
     "local r = s:getLastCompilationResult() result = tostring(ok) .. ' ' .. tostring(r._success) .. ' ' .. r._failureType .. "
     "' ' .. tostring(#r._failureMessage > 0) .. ' ' .. tostring(r._failureType == S.COMPILATION_FAILURE_TYPE.SYNTAX)",
     "false false 3 true true"},
    {"local s = S.Script.new() local before = s:getTargetInterpreter() .. '[' .. s:getName() .. s:getSources() .. ']' "
     "s:setName('n') s:setSources('x = 1') s:setTargetInterpreter(1) local ok = s:load() "
     "local r = s:getLastCompilationResult() s:unload() result = before .. ' ' .. s:getName() .. ' ' .. s:getSources() .. ' ' .. "
     "s:getTargetInterpreter() .. ' ' .. tostring(ok) .. ' ' .. tostring(r._success) .. r._failureType",
     "0[] n x = 1 1 true true0"},
    // The copy is the script's: a later load does not change it.
    {"local s = S.Script.new() s:setTargetInterpreter(1) s:setSources('(') s:load() local r = s:getLastCompilationResult() "
     "s:setSources('y = 2') s:load() result = tostring(r._success) .. ' ' .. tostring(s:getLastCompilationResult()._success)",
     "false true"},
    {"local r = S.CompilationResult.new() local a = tostring(r._success) .. r._failureType .. '[' .. r._failureMessage .. ']' "
     "r._success = false r._failureType = 4 r._failureMessage = 'm' "
     "result = a .. ' ' .. tostring(r._success) .. r._failureType .. r._failureMessage",
     "true0[] false4m"},
    // Tables cross as bytes and come back equal.
    {"local t = {1, 2.5, 'x', k = 'v', n = {3, s = 'deep'}} local b = S.serialize(t) "
     "local back = S.deserialize(qvMemory.BufferView.view(b)) result = back[1] .. ' ' .. back[2] .. ' ' .. back[3] .. ' ' .. "
     "back.k .. ' ' .. back.n[1] .. back.n.s .. ' ' .. tostring(rawequal(back, t)) .. ' ' .. #back",
     "1 2.5 x v 3deep false 3"},
    {"local b = S.serializeForwardOwnership({a = 'b'}) result = S.deserialize(qvMemory.BufferView.view(b)).a", "b"},
    // Maths values cross as values: each read is a copy of its own, also once the written ones are gone.
    {"local t = {v = qvMaths.Vector.newVec4(1, 2, 3, 4), q = qvMaths.Quaternion.newQuat4(0, 0.6, 0, 0.8)} "
     "local b = S.serialize(t) t = nil collectgarbage() collectgarbage() local view = qvMemory.BufferView.view(b) "
     "local one, two = S.deserialize(view), S.deserialize(view) one.v._x = 9 "
     "result = one.v._x .. ' ' .. two.v._x .. ' ' .. two.v._w .. ' ' .. two.q._w .. ' ' .. tostring(rawequal(one.v, two.v))",
     "9 1 4 0.80000001192093 false"},
    // Bytes that give no value give nil.
    {"result = tostring((S.deserialize(qvMemory.BufferView.view(qvMemory.Buffer.fromString('junk'))))) .. ' ' .. "
     "select('#', S.deserialize(qvMemory.BufferView.view(qvMemory.Buffer.new(0))))",
     "nil 0"},
    {"S.serialize(5)", "Error l.1 while calling serialize. Expected lua object, got number.", FAILS},
    {"S.serialize(nil)", "Error l.1 while calling serialize. Expected lua object, got nil.", FAILS},
    {"S.deserialize(qvMemory.Buffer.new(2))", "Error l.1 while calling deserialize. Expected qvMemory.BufferView, got userdata.",
     FAILS},
    {"S.deserialize(nil)", "Error l.1 while calling deserialize. Expected qvMemory.BufferView, got nil.", FAILS},
    {"S.Script.new():setName({})", "Error l.1 while calling setName. Expected string, got table.", FAILS},
    {"S.CompilationResult.new()._failureType = 'x'", "Error l.1 while calling _failureType. Expected int, got string.", FAILS},
};

class ScriptsSnippetTest : public SnippetTest
{
};

TEST_P(ScriptsSnippetTest, RunsAsExpected)
{
    check(GetParam(), SCRIPTS_ALIASES);
}

// Instances are numbered by their position in the table, so a row inserted in the middle renumbers
// the ones after it.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptsSnippetTest, ::testing::ValuesIn(SCRIPTS_SNIPPETS));

// "call" runs the script manager's scripts in the main environment, and only from there.
TEST_F(LuaBindingTest, CallRunsManagerScriptsInTheMainEnvironmentOnly)
{
    ASSERT_TRUE(qvCalverin::ScriptsEngine::initialize());
    qvScripts::Environment* main = qvCalverin::ScriptsEngine::getLuaScriptEnvironment();
    struct Registered
    {
        const char* name;
        const char* sources;
    };
    // "setter" counts its own runs, so the checks can tell one run from none or two; "failing"
    // compiles but raises an error when run.
    for (const Registered& entry : {Registered{"setter", "calledValue = (calledValue or 0) + 1"},
                                    Registered{"failing", "error('boom')"}})
    {
        qvScripts::Script* script = qvScripts::ScriptManager::getInstanceRef().createOrRetrieve(entry.name);
        script->setTargetInterpreter(qvScripts::INTERPRETER::LUA);
        script->setSources(entry.sources);
        // Loading does not run the script: one call later on leaves calledValue at 1, not 2.
        ASSERT_TRUE(script->load());
    }

    // An unknown name returns no value, and the error inside 'failing' does not reach the caller,
    // so the assignment to "after" still happens.
    ASSERT_TRUE(runIn(*main, "result = select('#', qvScripts.call('x')) qvScripts.call('setter') qvScripts.call('failing') "
                             "after = 'went on'"))
        << textOf(main->getLastExecutionResult()._failureMessage);
    // The default of -1 tells an unset variable apart from a true count of 0.
    EXPECT_EQ(main->getVar("result", -1), 0);
    EXPECT_EQ(main->getVar("calledValue", 0), 1);
    EXPECT_EQ(textOf(main->getVar("after", "")), "went on");
    const std::vector<std::string> lines = engineLog.messagesFrom("qvCalverin::lua");
    // One line comes from the unknown name 'x' and two from 'failing', a heading and then the
    // message. The size is asserted first because the lines are indexed next.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Script 'x' is non existant. Aborting call.");
    EXPECT_EQ(lines[1], "Runtime error during script execution :");
    EXPECT_NE(lines[2].find("boom"), std::string::npos) << lines[2];

    // From any other environment nothing runs: the main one belongs to its own thread.
    engineLog.entries.clear();
    // The refused call is logged and not raised, so the run itself succeeds.
    ASSERT_TRUE(run("qvScripts.call('setter')")) << failure();
    EXPECT_EQ(main->getVar("calledValue", 0), 1);
    EXPECT_EQ(engineLog.messagesFrom("qvCalverin::lua"),
              std::vector<std::string>{"Script 'setter' not called: 'call' runs scripts in the main environment, which only "
                                       "its own scripts may use."});
    // Comes after the last use of main, which was obtained from the engine.
    qvCalverin::ScriptsEngine::shutdown();
}
