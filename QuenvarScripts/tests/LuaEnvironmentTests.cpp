/*
 * Runs Lua chunks through Script and Environment and checks what crosses between C++ and Lua in
 * both directions. A script has to be loaded into bytecode before the environment can execute it;
 * its globals are then read back with getVar, whose second argument is the fallback. Failures
 * surface in the last compilation or execution result, which later attempts update, so they are
 * read right after the step that caused them. Other tests bind C++ callables, call Lua functions
 * from C++ and keep references to Lua objects. The final tests cover memory growth and number
 * conversion.
 */
#include "LuaTestSupport.h"

#include <cmath>

using namespace qvScripts;

class LuaScriptTest : public LuaTest
{
};

TEST_F(LuaScriptTest, CompilationFailuresAndRecovery)
{
    Script script;
    script.setName("broken");
    script.setTargetInterpreter(INTERPRETER::LUA);
    script.setSources("x = = 1");
    EXPECT_FALSE(script.load());
    const CompilationResult& result = script.getLastCompilationResult();
    EXPECT_EQ(result._failureType, COMPILATION_FAILURE_TYPE::SYNTAX);
    const std::string prefix = "Error while compiling script 'broken' : ";
    // Only the prefix is compared exactly, because the rest is the Lua compiler's own wording. The
    // size check after it makes sure that some detail follows.
    EXPECT_EQ(text(result._failureMessage).substr(0, prefix.size()), prefix);
    EXPECT_GT(result._failureMessage.getSize(), prefix.size());
    EXPECT_TRUE(logged(text(result._failureMessage), "LuaScript"));

    // The failed load left no bytecode, so execution stops before any Lua code runs.
    EXPECT_FALSE(environment.execute(script));
    EXPECT_EQ(environment.getLastExecutionResult()._failureType, EXECUTION_FAILURE_TYPE::BYTECODE_NOT_READY);
    EXPECT_EQ(text(environment.getLastExecutionResult()._failureMessage),
              "Script 'broken' has no bytecode ready. Cannot execute anything, be sure the script is correctly loaded.");

    // Names of the engine are not resolved while compiling.
    script.setSources("engineCall(1)");
    // Lua looks up globals when the code runs, so a call to an unknown function still compiles.
    EXPECT_TRUE(script.load());
    script.setSources("x = 2");
    EXPECT_TRUE(script.load());
    EXPECT_TRUE(script.getLastCompilationResult()._success);
    // A successful load also clears the SYNTAX failure left by the first attempt.
    EXPECT_EQ(script.getLastCompilationResult()._failureType, COMPILATION_FAILURE_TYPE::NO_ERROR);
    EXPECT_TRUE(environment.execute(script));
    EXPECT_EQ(environment.getVar("x", 0), 2);

    // Unloading drops the bytecode but keeps the sources, which is why load succeeds below without
    // another setSources.
    script.unload();
    EXPECT_FALSE(environment.execute(script));
    EXPECT_EQ(environment.getLastExecutionResult()._failureType, EXECUTION_FAILURE_TYPE::BYTECODE_NOT_READY);
    EXPECT_TRUE(script.load());
    EXPECT_TRUE(environment.execute(script));

    // An empty chunk is valid Lua, and so is assigning nil to a global that does not exist.
    EXPECT_TRUE(run("", "empty"));
    EXPECT_TRUE(run("unknownEngineFunction = nil", "names"));
}

TEST_F(LuaScriptTest, ExecutionFailures)
{
    Script other;
    other.setName("other");
    // The script was never loaded either, yet the result is a mismatch: the interpreter is checked
    // before the bytecode.
    EXPECT_FALSE(environment.execute(other));
    EXPECT_EQ(environment.getLastExecutionResult()._failureType, EXECUTION_FAILURE_TYPE::INTERPRETER_MISMATCH);
    EXPECT_EQ(text(environment.getLastExecutionResult()._failureMessage),
              "Script 'other'not of the right InterpreterType. Currently expecting Lua.");
    EXPECT_TRUE(logged("Script 'other'not of the right InterpreterType. Currently expecting Lua.", "LuaEnvironment"));

    // Level 0 stops Lua from adding a position to the message, so the full text can be compared.
    EXPECT_FALSE(run("error('boom', 0)", "failing"));
    const ExecutionResult& result = environment.getLastExecutionResult();
    EXPECT_EQ(result._failureType, EXECUTION_FAILURE_TYPE::RUNTIME);
    EXPECT_EQ(text(result._failureMessage), "Error while executing script 'failing' : boom");
    EXPECT_FALSE(result._success);

    EXPECT_TRUE(run("return 1, 2, 3", "returning"));
    EXPECT_TRUE(environment.getLastExecutionResult()._success);
    EXPECT_EQ(environment.getLastExecutionResult()._failureType, EXECUTION_FAILURE_TYPE::NO_ERROR);
    // The chunk returns three values that nobody collects. If they stayed on the Lua stack, these
    // 50 runs would pile up 150 of them.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(environment.execute(*scripts.back()));
}

// A native function may run another script in the same environment: that one's failure is not the caller's.
TEST_F(LuaScriptTest, NestedExecutionKeepsTheOuterOutcome)
{
    ASSERT_FALSE(run("error('inner', 0)", "inner"));
    Script& inner = *scripts.back();
    Function* nested = environment.setFunc("runInner");
    nested->setFunction([this, &inner](const FunctionParameters&) {
        // The failure of the inner script becomes a plain false for the Lua caller and does not
        // raise an error there.
        return FunctionParameter(environment.execute(inner));
    });
    EXPECT_TRUE(run("innerRan = runInner() after = 1", "outer"));
    EXPECT_TRUE(environment.getLastExecutionResult()._success);
    EXPECT_EQ(environment.getLastExecutionResult()._failureType, EXECUTION_FAILURE_TYPE::NO_ERROR);
    // The fallback is true, so false can only come from the value that the outer script stored.
    EXPECT_FALSE(environment.getVar("innerRan", true));
    EXPECT_EQ(environment.getVar("after", 0), 1);
    // The inner script fails first, but the message left at the end must be that of the outer one.
    EXPECT_FALSE(run("runInner() error('outer', 0)", "outer failing"));
    EXPECT_EQ(text(environment.getLastExecutionResult()._failureMessage), "Error while executing script 'outer failing' : outer");
}

// A parameter of any user type takes each call's argument type anew.
TEST_F(LuaScriptTest, AnyTypeParameterRecordsEachCallsType)
{
    UserType* first = environment.setUserType("First");
    UserType* second = environment.setUserType("Second");
    for (UserType* type : {first, second})
        type->setConstructor([](const FunctionParameters&) -> void* { return new int(0); });
    for (UserType* type : {first, second})
        type->setDestructor([](void* object) { delete static_cast<int*>(object); });
    Function* kind = environment.setFunc("kind");
    kind->addParameter(USER_TYPE_BORROWED, qvMemory::StringView());
    // This slot is tied to Second, while the first one accepts both types and records the type of
    // the argument it was given.
    kind->addParameter(USER_TYPE_OWNED, "Second");
    kind->setFunction([](const FunctionParameters& args) { return FunctionParameter(qvMemory::StringView(args[0]._string)); });
    // The last call passes a again after b, so a type name left over from the second call would
    // show up as a wrong third word.
    ASSERT_TRUE(run("local a, b = First.new(), Second.new() result = kind(a, b) .. ' ' .. kind(b, b) .. ' ' .. kind(a, b)"));
    EXPECT_EQ(text(environment.getVar("result", "")), "First Second First");
    // The arguments are swapped, so the fixed slot receives a First. The message says userdata
    // because that is Lua's own type name for such objects.
    EXPECT_FALSE(run("kind(Second.new(), First.new())"));
    EXPECT_EQ(text(environment.getLastExecutionResult()._failureMessage),
              "Error while executing script 'chunk' : Error l.1 while calling kind. Expected Second, got userdata.");
}

TEST_F(LuaScriptTest, VariablesAndDottedNames)
{
    // setVar takes the whole name as one global key, while getVar splits it at the dots. The value
    // stored as "a.b" is thus invisible to getVar, which looks for a table a, but isVarSet finds
    // it by its whole name.
    environment.setVar("a.b", 1);
    EXPECT_EQ(environment.getVar("a.b", 0), 0);
    EXPECT_TRUE(environment.isVarSet("a.b"));
    EXPECT_FALSE(environment.isVarSet("a"));

    // Covers the conversions of interest: nested fields, a numeric string, a negative fraction, a
    // number beyond the int range, a NaN and a function.
    ASSERT_TRUE(run("t = { inner = { n = 4.5, s = 'deep' } } num = 1 str = '12' flag = true neg = -2.9 big = 1e12 "
                    "nan = 0/0 fn = function() end"));
    const struct
    {
        const char* name;
        // Numbers are cut toward zero and clamped: 4.5 gives 4, -2.9 gives -2 and 1e12 gives
        // 2147483647. The text '12' converts to 12, and -1 is the fallback for what cannot be read
        // as a number.
        int asInt;
        double asDouble;
        // Only a real Lua boolean counts. The number 1 is true in a Lua condition, yet it yields
        // the fallback false here.
        bool asBool;
        // Numbers are readable as text, but a boolean gives the fallback "-". A null pointer skips
        // the text check for that row.
        const char* asText;
    } cases[] = {
        {"t.inner.n", 4, 4.5, false, "4.5"},
        {"t.inner.s", -1, -1.0, false, "deep"},
        {"num", 1, 1.0, false, "1"},
        {"str", 12, 12.0, false, "12"},
        {"flag", -1, -1.0, true, "-"},
        {"neg", -2, -2.9, false, "-2.9"},
        {"big", 2147483647, 1e12, false, nullptr},
        {"missing", -1, -1.0, false, "-"},
        {"t.missing.n", -1, -1.0, false, "-"},
        {"num.x", -1, -1.0, false, "-"},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(environment.getVar(entry.name, -1), entry.asInt) << entry.name;
        EXPECT_EQ(environment.getVar(entry.name, -1.0), entry.asDouble) << entry.name;
        // The casts select the float overload and round the expected value in the same way.
        EXPECT_EQ(environment.getVar(entry.name, static_cast<float>(-1.0)), static_cast<float>(entry.asDouble))
            << entry.name;
        EXPECT_EQ(environment.getVar(entry.name, false), entry.asBool) << entry.name;
        if (entry.asText != nullptr)
        {
            EXPECT_EQ(text(environment.getVar(entry.name, "-")), entry.asText) << entry.name;
        }
    }
    // The variable exists and is a number, so the fallback 5 is not used; NaN converts to 0.
    EXPECT_EQ(environment.getVar("nan", 5), 0);

    // The text stays valid after the interpreter dropped the string.
    const qvMemory::StringView held = environment.getVar("t.inner.s", "-");
    // Setting t to nil drops the table that held the string, and the collections give Lua the
    // chance to free it before the view is read.
    ASSERT_TRUE(run("t = nil collectgarbage() collectgarbage()"));
    EXPECT_EQ(text(held), "deep");

    environment.setVar("d", 2.5);
    environment.setVar("f", 0.5f);
    environment.setVar("s", "text");
    environment.setVar("b", true);
    // 2.5 and 0.5 are exact in binary, so even the value passed as a float compares equal inside
    // Lua.
    ASSERT_TRUE(run("ok = d == 2.5 and f == 0.5 and s == 'text' and b == true"));
    EXPECT_TRUE(environment.getVar("ok", false));

    // Asking for a script object does not return functions; those come from getScriptFunction,
    // which in turn rejects a number.
    EXPECT_EQ(environment.getVar("fn").getInterpreterReference(), nullptr);
    EXPECT_EQ(environment.getScriptFunction("num").getType(), NONE);
    EXPECT_EQ(environment.getScriptFunction("fn").getType(), SCRIPT_FUNCTION);

    ASSERT_TRUE(run("shared = { v = 1 }"));
    {
        const ScriptObjectReference table = environment.getVar("shared");
        EXPECT_EQ(table.getType(), SCRIPT_OBJECT);
        environment.setVar("alias", table);
        // Both globals name the same table, so a write through alias is visible through shared.
        ASSERT_TRUE(run("alias.v = 9"));
        EXPECT_EQ(environment.getVar("shared.v", 0), 9);
        // Storing an empty reference removes the variable, as assigning nil would in Lua.
        environment.setVar("alias", ScriptObjectReference());
        EXPECT_FALSE(environment.isVarSet("alias"));
    }
}

TEST_F(LuaScriptTest, ClearGlobalsRemovesLibraries)
{
    environment.getStrategy()->clearGlobals();
    // The chunk still compiles; it fails at run time because string is now nil and cannot be
    // indexed.
    EXPECT_FALSE(run("x = string.format('%d', 1)"));
    EXPECT_EQ(environment.getLastExecutionResult()._failureType, EXECUTION_FAILURE_TYPE::RUNTIME);
}

TEST_F(LuaScriptTest, CallScriptFunctionUnpacksWhatFits)
{
    ASSERT_TRUE(run("function pair(a, b) return a + b, 'sum' end function fail() error('bad', 0) end"));
    const ScriptObjectReference pair = environment.getScriptFunction("pair");
    FunctionParameter inputs[] = {FunctionParameter(2), FunctionParameter(), FunctionParameter(3.5)};
    {
        // The initial value of each slot states the type wanted there. pair returns two values, so
        // the third slot keeps its true.
        FunctionParameter outputs[] = {FunctionParameter(0.0), FunctionParameter(""), FunctionParameter(true)};
        FunctionParameters outputView(outputs, 3);
        // The NONE input pushes nothing: pair gets (2, 3.5).
        EXPECT_TRUE(environment.callScriptFunction(pair, FunctionParameters(inputs, 3), outputView));
        // 2 + 3.5 = 5.5, which also shows that the NONE input did not take the place of b.
        EXPECT_EQ(outputs[0]._double, 5.5);
        EXPECT_EQ(text(outputs[1]._string), "sum");
        EXPECT_TRUE(outputs[2]._bool);
    }
    {
        FunctionParameter outputs[] = {FunctionParameter(0), FunctionParameter(7)};
        FunctionParameters outputView(outputs, 2);
        EXPECT_TRUE(environment.callScriptFunction(pair, FunctionParameters(inputs, 3), outputView));
        // The slot asks for an int, so 5.5 arrives as 5.
        EXPECT_EQ(outputs[0]._int, 5);
        // The text 'sum' does not fit an int slot, and the slot ends up as 0 instead of keeping 7.
        // The call itself still counts as successful, and the logged parameter number starts from
        // zero.
        EXPECT_EQ(outputs[1]._int, 0);
        EXPECT_TRUE(logged("Could not unpack parameter 1 of output from lua function, type mismatch. Aborting unpack.",
                           "LuaEnvironmentStrategy"));
    }
    {
        const ScriptObjectReference fail = environment.getScriptFunction("fail");
        FunctionParameters none;
        EXPECT_FALSE(environment.callScriptFunction(fail, FunctionParameters(), none));
        // Unlike a failure in execute, this message carries no script name in front.
        EXPECT_EQ(text(environment.getLastExecutionResult()._failureMessage), "bad");
        EXPECT_EQ(environment.getLastExecutionResult()._failureType, EXECUTION_FAILURE_TYPE::RUNTIME);
        // An empty reference makes the call fail and return false.
        EXPECT_FALSE(environment.callScriptFunction(ScriptObjectReference(), FunctionParameters(), none));
    }
}

TEST_F(LuaScriptTest, NativeFunctionReadsArgumentsAndRaisesLocatedErrors)
{
    Function* function = environment.setFunc("f");
    function->addParameter(INT, "");
    function->addParameter(STRING, "");
    int receivedInt = 0;
    std::string receivedText;
    function->setFunction([&](const FunctionParameters& arguments) {
        receivedInt = arguments[0]._int;
        receivedText = text(arguments[1]._string);
        return FunctionParameter(receivedInt * 2);
    });
    // Arguments are converted to the declared types: the text '5' arrives as the int 5, and the
    // number 7 as the text "7".
    ASSERT_TRUE(run("r = f('5', 7)"));
    EXPECT_EQ(receivedInt, 5);
    EXPECT_EQ(receivedText, "7");
    ASSERT_TRUE(run("r = f(5, '7')"));
    EXPECT_EQ(receivedInt, 5);
    EXPECT_EQ(receivedText, "7");
    EXPECT_EQ(environment.getVar("r", 0), 10);
    ASSERT_TRUE(run("r = f(2.9, 'x') s = f(-2.9, 'y')"));
    EXPECT_EQ(environment.getVar("r", 0), 4);
    // -2.9 is cut to -2 and doubled to -4; rounding down would have given -6.
    EXPECT_EQ(environment.getVar("s", 0), -4);

    const struct
    {
        const char* sources;
        const char* message;
    } cases[] = {
        {"\n\nf({}, 'x')", "Error l.3 while calling f. Expected int, got table."},
        {"f()", "Error l.1 while calling f. Expected int, got no value."},
        {"f(1)", "Error l.1 while calling f. Expected string, got no value."},
        {"f(1, true)", "Error l.1 while calling f. Expected string, got boolean."},
    };
    for (const auto& entry : cases)
    {
        logger.entries.clear();
        EXPECT_FALSE(run(entry.sources, "calls"));
        // The error appears twice: with the script's name in the execution result, and without it
        // in the log entry.
        EXPECT_EQ(text(environment.getLastExecutionResult()._failureMessage),
                  std::string("Error while executing script 'calls' : ") + entry.message);
        EXPECT_TRUE(logged(entry.message, "LuaFunction"));
    }

    // A failed argument check is an ordinary Lua error, so pcall catches it and the chunk itself
    // succeeds.
    ASSERT_TRUE(run("ok, message = pcall(f, 'no') "));
    EXPECT_FALSE(environment.getVar("ok", true));

    Function* unbound = environment.setFunc("unbound");
    ASSERT_NE(unbound, nullptr);
    logger.entries.clear();
    // Calling a function that has no callable is not an error: it yields nil, so v stays unset,
    // and it logs once per call.
    ASSERT_TRUE(run("v = unbound() unbound()"));
    EXPECT_FALSE(environment.isVarSet("v"));
    EXPECT_EQ(countLogged("Function 'unbound' called but no user function is bound. Call having no effect."), 2u);
}

TEST_F(LuaScriptTest, ParameterPushesAndScriptObjectArguments)
{
    Function* function = environment.setFunc("take");
    function->addParameter(SCRIPT_OBJECT, "");
    function->addParameter(SCRIPT_FUNCTION, "");
    // Declared outside the callback so that the table and the function can be used after the chunk
    // has ended.
    ScriptObjectReference keptTable;
    ScriptObjectReference keptFunction;
    function->setFunction([&](const FunctionParameters& arguments) {
        keptTable = arguments[0]._scriptObject;
        keptFunction = arguments[1]._scriptObject;
        // Returning the reference pushes the very same table, which the == comparison in the chunk
        // confirms, since Lua compares tables by identity.
        return FunctionParameter(keptTable);
    });
    ASSERT_TRUE(run("local t = { 1 } same = take(t, function(x) return x * 3 end) == t"));
    EXPECT_TRUE(environment.getVar("same", false));
    EXPECT_EQ(keptTable.getType(), SCRIPT_OBJECT);
    EXPECT_EQ(keptFunction.getType(), SCRIPT_FUNCTION);

    FunctionParameter inputs[] = {FunctionParameter(4)};
    FunctionParameter outputs[] = {FunctionParameter(0)};
    FunctionParameters outputView(outputs, 1);
    // The Lua function was an anonymous argument of a finished chunk, so the kept reference is
    // what still makes it callable. 4 * 3 gives 12.
    EXPECT_TRUE(environment.callScriptFunction(keptFunction, FunctionParameters(inputs, 1), outputView));
    EXPECT_EQ(outputs[0]._int, 12);

    EXPECT_FALSE(run("take(1, print)", "wrong"));
    EXPECT_EQ(text(environment.getLastExecutionResult()._failureMessage),
              "Error while executing script 'wrong' : Error l.1 while calling take. Expected lua object, got number.");
    EXPECT_FALSE(run("take({}, 1)", "wrong"));
    EXPECT_EQ(text(environment.getLastExecutionResult()._failureMessage),
              "Error while executing script 'wrong' : Error l.1 while calling take. Expected lua function, got number.");
    keptTable = ScriptObjectReference();
    keptFunction = ScriptObjectReference();
}

TEST_F(LuaScriptTest, RepeatedErrorsLeaveNothingBehind)
{
    Function* function = environment.setFunc("g");
    function->addParameter(INT, "");
    // This callable is not reached, because the text passed by the script cannot be read as an
    // int.
    function->setFunction([](const FunctionParameters&) { return FunctionParameter("never"); });
    Script script;
    script.setName("loop");
    script.setTargetInterpreter(INTERPRETER::LUA);
    script.setSources("g('not a number')");
    ASSERT_TRUE(script.load());
    // Without a receiver the 10000 error messages are not gathered by the test, and the loop
    // exercises the error path alone.
    qvScripts::LogManager::getInstance()->setReceiver(nullptr);
    for (int i = 0; i < 10000; ++i)
        ASSERT_FALSE(environment.execute(script));
    environment.requestGarbageCollection();
    // LUA_GCCOUNT reports kilobytes, so the limit is 1 MiB for the whole state. Spread over 10000
    // runs, about 105 bytes left behind by each would already exceed it.
    EXPECT_LT(lua_gc(state(), LUA_GCCOUNT, 0), 1024);
}

// Converting an out-of-range or NaN double to int directly is undefined in C++, so these cases
// need defined answers: the nearest int limit, or 0 for NaN.
TEST(LuaIntegers, TruncationTowardZeroAndClamping)
{
    const struct
    {
        double value;
        // The smallest int is written as -2147483647 - 1 because 2147483648 alone does not fit in
        // an int.
        int expected;
    } cases[] = {
        {2.9, 2}, {-2.9, -2}, {0.0, 0}, {2147483647.0, 2147483647}, {3e9, 2147483647},
        {-3e9, -2147483647 - 1}, {-2147483648.0, -2147483647 - 1}, {std::nan(""), 0}, {INFINITY, 2147483647},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(qvScripts::lua::truncateToInt(entry.value), entry.expected) << entry.value;
}
