/*
 * Exercises an Environment in three states: with no interpreter, with an unknown one and with Lua.
 * The first tests show what callers get back, and what is logged, when no script engine stands
 * behind the calls. The Lua tests register functions, user types and namespaces, read them back
 * through the matching getters, and register the same names again to see what is reset and what is
 * kept. The fixtures share a logger whose entries are cleared before a step whose exact log output
 * matters. The last test covers the manager that hands out environments by name.
 */
#include <QuenvarScripts/Environment.h>
#include <QuenvarScripts/EnvironmentManager.h>
#include <QuenvarScripts/Script.h>

#include "ScriptsTestSupport.h"

#include <functional>
#include <vector>

using namespace qvScripts;

namespace
{
    // Both tails begin with the quote that closes the environment name, so "Setting a variable in
    // environment 'E" + A yields the full logged sentence. B belongs to setFunc, setUserType and
    // setNamespace. getObject also yields nullptr but logs the A text, so the tail cannot be
    // derived from the return type.
    const std::string A = "', which has no InterpreterType. This will have no effect.";
    const std::string B = "', which has no InterpreterType. This will have no effect, returning nullptr.";

    // One row of the table: the exact text the logger must receive, and a call that returns true
    // when the environment answered with its neutral value. Calls without a result simply return
    // true, so for them the log entry is the real check.
    struct DummyCase
    {
        std::string message;
        std::function<bool(Environment&)> call;
    };
}

class DummyEnvironment : public ScriptsLogTest
{
};

TEST_F(DummyEnvironment, EverySlotLogsItsMessageAndReturnsItsNeutralValue)
{
    // There is no setEnvironmentFor call in this test, so every step below runs without an
    // interpreter.
    Environment environment;
    environment.setName("E");
    int object = 0;
    const ScriptObjectReference empty;
    // Starts at 5 so that the callScriptFunction row can tell an untouched output slot from one
    // that was overwritten with a default.
    FunctionParameter slots[1] = {FunctionParameter(5)};
    // The getVar rows pass a distinct fallback such as 7 or 2.5f and expect that same value back.
    // Some lambdas capture the locals above by reference, so the table must be run before this
    // scope ends.
    const std::vector<DummyCase> cases = {
        {"Requesting a garbage collection in environment 'E" + A,
         [](Environment& e) { e.requestGarbageCollection(); return true; }},
        {"Setting a variable in environment 'E" + A, [](Environment& e) { e.setVar("v", true); return true; }},
        {"Setting a variable in environment 'E" + A, [](Environment& e) { e.setVar("v", 1); return true; }},
        {"Setting a variable in environment 'E" + A, [](Environment& e) { e.setVar("v", 1.0f); return true; }},
        {"Setting a variable in environment 'E" + A, [](Environment& e) { e.setVar("v", 1.0); return true; }},
        {"Setting a variable in environment 'E" + A, [](Environment& e) { e.setVar("v", "t"); return true; }},
        {"Setting a variable in environment 'E" + A,
         [&](Environment& e) { e.setVar("v", empty); return true; }},
        {"Setting an object in environment 'E" + A,
         [&](Environment& e) { e.setObject("v", "T", &object); return true; }},
        {"Querying if a a variable is set in environment 'E" + A, [](Environment& e) { return !e.isVarSet("v"); }},
        {"Requesting a variable in environment 'E" + A,
         [](Environment& e) { return e.getVar("v").getInterpreterReference() == nullptr; }},
        {"Requesting a variable in environment 'E" + A, [](Environment& e) { return e.getVar("v", true); }},
        {"Requesting a variable in environment 'E" + A, [](Environment& e) { return e.getVar("v", 7) == 7; }},
        {"Requesting a variable in environment 'E" + A, [](Environment& e) { return e.getVar("v", 2.5f) == 2.5f; }},
        {"Requesting a variable in environment 'E" + A, [](Environment& e) { return e.getVar("v", 3.5) == 3.5; }},
        {"Requesting a variable in environment 'E" + A,
         [](Environment& e) { return text(e.getVar("v", "fallback")) == "fallback"; }},
        {"Requesting an object variable in environment 'E" + A,
         [](Environment& e) { return e.getObject("v", "T") == nullptr; }},
        {"Requesting a script function in environment 'E" + A,
         [](Environment& e) { return e.getScriptFunction("f").getType() == NONE; }},
        {"Requesting a function in environment 'E" + B, [](Environment& e) { return e.setFunc("f") == nullptr; }},
        {"Requesting a user type in environment 'E" + B, [](Environment& e) { return e.setUserType("U") == nullptr; }},
        {"Requesting a namespace in environment 'E" + B, [](Environment& e) { return e.setNamespace("N") == nullptr; }},
        {"Requesting a script function call in environment 'E', which has no InterpreterType. This will have no "
         "effect, returning VOID.",
         [&](Environment& e) {
             // The wrapper refers to the slots array and does not copy it, so a write through
             // outputs would be visible in slots[0].
             FunctionParameters outputs(slots, 1);
             // True needs both halves: the call reports failure, and the slot still holds 5.
             return !e.callScriptFunction(empty, FunctionParameters(), outputs) && slots[0]._int == 5;
         }},
        {"Requesting a script object serialization in environment 'E', which has no InterpreterType. This will "
         "have no effect, returning empty buffer.",
         [&](Environment& e) { return e.serializeScriptObject(empty, true).empty(); }},
        {"Requesting a script object deserialization in environment 'E" + A,
         [](Environment& e) {
             unsigned char byte = 'b';
             return e.deserializeScriptObject(qvMemory::BufferView<unsigned char>(&byte, 1)).getType() == NONE;
         }},
    };
    for (const DummyCase& entry : cases)
    {
        // Cleared in every round, so the count of one below belongs to this call alone.
        logger.entries.clear();
        EXPECT_TRUE(entry.call(environment)) << entry.message;
        // An ASSERT rather than an EXPECT, because the next two lines index entry 0 and must not
        // run on an empty list.
        ASSERT_EQ(logger.entries.size(), 1u) << entry.message;
        EXPECT_EQ(logger.entries[0].message, entry.message);
        EXPECT_EQ(logger.entries[0].source, "Environment");
    }

    // execute reports a missing interpreter through the execution result, so it does not fit the
    // table of logged messages.
    logger.entries.clear();
    Script script;
    EXPECT_FALSE(environment.execute(script));
    const ExecutionResult& result = environment.getLastExecutionResult();
    EXPECT_EQ(text(result._failureMessage), "Can't execute if the InterpreterType has not been set.");
    EXPECT_EQ(result._failureType, EXECUTION_FAILURE_TYPE::INTERPRETER_UNKNOWN);
    EXPECT_FALSE(result._success);
}

// Choosing UNKNOWN explicitly differs from never choosing: registrations still return nullptr, but
// their names are recorded.
TEST_F(DummyEnvironment, UnknownInterpreterLogsAndNullEntriesCountAsPresent)
{
    Environment environment;
    environment.setEnvironmentFor(INTERPRETER::UNKNOWN);
    EXPECT_TRUE(logged("Environment type requested unknown. This will disable the Environment.", "Environment"));
    EXPECT_EQ(environment.getInterpreter(), INTERPRETER::UNKNOWN);

    EXPECT_EQ(environment.setFunc("f"), nullptr);
    EXPECT_TRUE(environment.isFuncSet("f"));
    logger.entries.clear();
    // The second request finds the recorded null entry and returns it silently. A Lua environment
    // would log that the function already exists.
    EXPECT_EQ(environment.setFunc("f"), nullptr);
    EXPECT_TRUE(logger.entries.empty());

    // Only the first segment is recorded. With no usable namespace behind "a", neither "a.b" nor
    // the type below it comes into being.
    EXPECT_EQ(environment.setUserType("a.b.C"), nullptr);
    EXPECT_TRUE(environment.isNamespaceSet("a"));
    EXPECT_FALSE(environment.isNamespaceSet("a.b"));
    EXPECT_FALSE(environment.isUserTypeSet("a.b.C"));
}

// Gives each test its own Lua environment, since GoogleTest builds a new fixture object for every
// test.
class LuaEnvironmentRegistry : public ScriptsLogTest
{
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base version has to be called by
        // hand.
        ScriptsLogTest::SetUp();
        environment.setName("reg");
        environment.setEnvironmentFor(INTERPRETER::LUA);
    }

    Environment environment;
};

TEST_F(LuaEnvironmentRegistry, FunctionsAreResetWhenRegisteredAgain)
{
    Function* function = environment.setFunc("f");
    ASSERT_NE(function, nullptr);
    function->addParameter(INT, "");
    function->setFunction([](const FunctionParameters&) { return FunctionParameter(1); });
    EXPECT_EQ(environment.getFunc("f"), function);
    EXPECT_EQ(environment.getFunc("g"), nullptr);

    // The same object comes back, so the earlier pointer remains usable, but its parameters and
    // its bound callable are gone.
    EXPECT_EQ(environment.setFunc("f"), function);
    EXPECT_EQ(countLogged("Function 'f' already existant. Resetting its state before returning it. This might break "
                          "previous usage of the function."),
              1u);
    EXPECT_TRUE(function->_parameters.empty());
    logger.entries.clear();
    // Calls the callable that the reset put in place: it logs that nothing is bound and yields a
    // NONE parameter.
    const FunctionParameter result = function->_function(FunctionParameters());
    EXPECT_EQ(result._type, NONE);
    EXPECT_TRUE(logged("Function 'f' called but no user function is bound. Call having no effect.", "Function"));
}

TEST_F(LuaEnvironmentRegistry, DottedUserTypeCreatesItsNamespaces)
{
    // The last segment becomes the type name, and the segments before it become the nested
    // namespaces "a" and "a.b".
    UserType* type = environment.setUserType("a.b.C");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(text(type->getName()), "C");
    EXPECT_EQ(text(type->getFullName()), "a.b.C");
    EXPECT_TRUE(environment.isNamespaceSet("a"));
    EXPECT_TRUE(environment.isNamespaceSet("a.b"));
    EXPECT_TRUE(environment.isUserTypeSet("a.b.C"));
    // The type is reachable through its full path only; its short name is not entered at the top
    // level.
    EXPECT_FALSE(environment.isUserTypeSet("C"));
    EXPECT_EQ(environment.getUserType("a.b.C"), type);
    // Inside a namespace the lookup is relative, so the short name "C" is the right key here.
    EXPECT_EQ(environment.getNamespace("a.b")->getUserType("C"), type);

    // Looking up a type under an unknown namespace must not create that namespace as a side
    // effect.
    EXPECT_EQ(environment.getUserType("x.C"), nullptr);
    EXPECT_FALSE(environment.isNamespaceSet("x"));

    // A repeated dotted registration is reported by the namespace, so the message carries the
    // short names 'C' and 'b' instead of the full path.
    EXPECT_EQ(environment.setUserType("a.b.C"), type);
    EXPECT_TRUE(logged("Setting user type 'C' in namespace 'b', but this type is already registered. State will be "
                       "changed, but this might hold unexpected results",
                       "LuaNamespace"));
}

TEST_F(LuaEnvironmentRegistry, ConflictTextsAreExact)
{
    UserType* type = environment.setUserType("U");
    type->setMethod("m", false);
    // For a type without a namespace the environment itself reports the conflict and resets the
    // type, so method "m" is lost while the pointer stays the same.
    EXPECT_EQ(environment.setUserType("U"), type);
    EXPECT_TRUE(logged("User type 'U' already existant. Resetting its state before returning it. This might hold "
                       "unexpected results.",
                       "Environment"));
    EXPECT_EQ(type->getMethod("m"), nullptr);

    Namespace* space = environment.setNamespace("N");
    // Unlike functions and user types, a namespace is handed back without being reset.
    EXPECT_EQ(environment.setNamespace("N"), space);
    EXPECT_EQ(countLogged("Namespace 'N' already existant. Returning it as-is, this might hold unexpected results."),
              1u);
}

TEST_F(LuaEnvironmentRegistry, ChangingInterpreterDropsEarlierRegistrations)
{
    environment.setFunc("f");
    environment.setUserType("n.T");
    environment.setUserType("U");
    // Even choosing the same interpreter again starts a new state; it is not skipped as a change
    // to nothing.
    environment.setEnvironmentFor(INTERPRETER::LUA);
    EXPECT_FALSE(environment.isFuncSet("f"));
    EXPECT_FALSE(environment.isNamespaceSet("n"));
    EXPECT_FALSE(environment.isUserTypeSet("U"));
    // The new state starts clean and takes the same names without conflict messages.
    logger.entries.clear();
    EXPECT_NE(environment.setFunc("f"), nullptr);
    EXPECT_NE(environment.setUserType("n.T"), nullptr);
    EXPECT_TRUE(logger.entries.empty());
}

TEST_F(LuaEnvironmentRegistry, DestructionDestroysOwnedObjectsHeldInGlobals)
{
    static int deaths = 0;
    // The static initialiser runs once per process, so a repeated run of this test needs the
    // explicit reset.
    deaths = 0;
    {
        // A local environment is used instead of the fixture's, because its destruction has to
        // happen before the final check.
        Environment owner;
        owner.setEnvironmentFor(INTERPRETER::LUA);
        UserType* type = owner.setUserType("Holder");
        // The object created here is released by the destructor callback below, so new int and
        // delete on an int pointer must stay matched.
        type->setConstructor([](const FunctionParameters&) -> void* { return new int(0); });
        type->setDestructor([](void* object) {
            ++deaths;
            delete static_cast<int*>(object);
        });
        Script script;
        script.setName("make");
        script.setTargetInterpreter(INTERPRETER::LUA);
        // One object sits directly in a global and the other inside a global table, which gives
        // the two expected deaths.
        script.setSources("first = Holder.new() nested = { second = Holder.new() }");
        ASSERT_TRUE(script.load());
        ASSERT_TRUE(owner.execute(script));
        // Both objects are still reachable from globals, so finishing the script must not destroy
        // them.
        EXPECT_EQ(deaths, 0);
    }
    // The globals go before the types do, so each object still finds its destructor.
    EXPECT_EQ(deaths, 2);
}

TEST(EnvironmentManager, CreatesOnceAndOwnsItsEnvironments)
{
    Environment* first = EnvironmentManager::getInstance()->createOrRetrieve("main");
    // The name is the key: asking for "main" twice gives one environment, and "other" gives a
    // different one.
    EXPECT_EQ(EnvironmentManager::getInstance()->createOrRetrieve("main"), first);
    EXPECT_EQ(text(first->getName()), "main");
    EXPECT_NE(EnvironmentManager::getInstance()->createOrRetrieve("other"), first);
    EnvironmentManager::kill();
    // Uses the accessor that does not create an instance, since getInstance could bring the
    // manager back and hide the effect of kill.
    EXPECT_EQ(EnvironmentManager::getInstanceIfExisting(), nullptr);
}
