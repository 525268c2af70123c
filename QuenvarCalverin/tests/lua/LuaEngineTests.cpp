/*
 * Checks how the engine is set up for Lua: the names it registers, the constants, the output of
 * print, the ownership of returned objects and the life of the main environment. Scripts leave
 * their answer in the global result, which the C++ side reads back and compares. The
 * LuaBindingTest cases run against the fixture's environment and read its two captured logs. The
 * last test works on the environment of ScriptsEngine as well, which it initializes and shuts down
 * itself.
 */
#include <QuenvarCalverin/ScriptsEngine.h>
#include <QuenvarCalverin/lua/ScriptNames.h>
#include <QuenvarScripts/EnvironmentManager.h>
#include <QuenvarScripts/ScriptManager.h>

#include "LuaBindingFixture.h"

using namespace qvCalverinTests;
using qvCalverin::lua::scriptName;
using qvCalverin::lua::scriptNameTable;

// Walks the name table and looks each entry up twice, from C++ and from a script, so that a name
// registered under the wrong path shows even if the environment knows it.
TEST_F(LuaBindingTest, InitializeCreatesEveryNamespaceAndTypeOfTheTable)
{
    int namespaces = 0;
    int types = 0;
    for (const qvCalverin::lua::ScriptNameEntry& entry : scriptNameTable())
    {
        const std::string name = textOf(scriptName(entry._name));
        SCOPED_TRACE(name);
        // The flag of the entry chooses the lookup, so a type entered as a namespace fails here
        // rather than being miscounted.
        if (entry._isNamespace)
        {
            ++namespaces;
            EXPECT_NE(environment->getNamespace(name.c_str()), nullptr);
        }
        else
        {
            ++types;
            EXPECT_NE(environment->getUserType(name.c_str()), nullptr);
        }
        // Scripts reach each of them through its dotted name.
        ASSERT_TRUE(run("result = " + name + " ~= nil")) << failure();
        EXPECT_TRUE(environment->getVar("result", false));
    }
    // Twelve namespaces of the set-up and the load states the graphics registration adds.
    EXPECT_EQ(namespaces, 13);
    // The loop sees just what the table holds, so a dropped entry would go unnoticed without fixed
    // totals. Adding a name to the table means raising one of these two numbers.
    EXPECT_EQ(types, 60);
    // The loop takes its expected names from the table itself and can't notice a shift between
    // enumerators and strings. These three literal names pin that pairing.
    EXPECT_EQ(textOf(scriptName(qvCalverin::lua::ARRAY_ARRAY_FLOAT_4_4)), "std.array_array_float_4_4");
    EXPECT_EQ(textOf(scriptName(qvCalverin::lua::INTERPRETER_NAMESPACE)), "qvScripts.INTERPRETER");
    EXPECT_EQ(textOf(scriptName(qvCalverin::lua::RESOURCE_LOAD_STATE_NAMESPACE)), "qvGraphics.RESOURCE_LOAD_STATE");
    // A fresh environment logs no warning: nothing was registered twice.
    EXPECT_TRUE(scriptsLog.entries.empty());
    EXPECT_TRUE(engineLog.entries.empty());
}

// Each row is a script and the text its result must have. Concatenation strings single digits
// together: 0, 2 and 1 read "021". PI_2 shows that the constant is a float: 3.14159274 doubled and
// printed with 14 digits gives 6.2831854820251, not the 6.2831853071796 of a double. A name that
// doesn't exist reads as nil, which marks the end of the patch list at 32.
const Snippet CONSTANT_SNIPPETS[] = {
    {"result = qvExport.ARRAY_NATURE", "3"},
    {"result = qvExport.EMPTY_NATURE .. qvExport.OBJECT_NATURE .. qvExport.VALUE_NATURE", "021"},
    {"result = qvExport.BOOL_TYPE .. qvExport.DOUBLE_TYPE .. qvExport.FLOAT_TYPE .. qvExport.INT_TYPE .. "
     "qvExport.STRING_TYPE",
     "18732"},
    {"result = qvGraphics.PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ", "13"},
    {"result = qvGraphics.PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST", "33"},
    {"result = qvGraphics.PRIMITIVE_TOPOLOGY_32_CONTROL_POINT_PATCHLIST", "64"},
    {"result = qvGraphics.PRIMITIVE_TOPOLOGY_33_CONTROL_POINT_PATCHLIST", "nil"},
    // Every topology name is one of the 42.
    {"local n = 0 for k, v in pairs(qvGraphics) do if type(v) == 'number' and k:find('^PRIMITIVE_TOPOLOGY_') "
     "then n = n + 1 end end result = n",
     "42"},
    {"result = qvGraphics.RESOURCE_LOAD_STATE.LOADED", "3"},
    {"local s = qvGraphics.RESOURCE_LOAD_STATE result = s.UNLOADED .. s.LOADING .. s.READY_FOR_RENDERING", "012"},
    {"result = qvMaths.MathConstants.PI_2", "6.2831854820251"},
    {"result = qvMaths.MathConstants.PI_4", "12.56637096405"},
    {"local c = qvMaths.MathConstants result = string.format('%.7g %.7g %.7g %.7g %.7g %.7g %.7g', c.PI, c.PI_SQRT, "
     "c.PI_OVER_2, c.PI_OVER_3, c.PI_OVER_4, c.PI_OVER_6, c.PI_OVER_8)",
     "3.141593 1.772454 1.570796 1.047198 0.7853982 0.5235988 0.3926991"},
};

// GoogleTest matches rows to tests by the fixture's name, so a class of its own keeps these rows
// apart from other suites derived from SnippetTest.
class ConstantTest : public SnippetTest
{
};

TEST_P(ConstantTest, ReadsAsTabled)
{
    // No helper code is passed along, which is why the rows spell out full names.
    check(GetParam());
}

// A failing test is reported by the position of its row, counted from 0, so inserting a row
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Constants, ConstantTest, ::testing::ValuesIn(CONSTANT_SNIPPETS));

TEST_F(LuaBindingTest, PrintAndLogLineWriteThroughTheEngineLogger)
{
    struct Case
    {
        const char* source;
        // A std::string with an explicit length, because the last case holds a zero in its middle
        // that a plain C string would end at.
        std::string line;
    };
    // print writes its first argument only; a byte string keeps its zero.
    const Case cases[] = {
        {"print(1, 2)", "1"},
        {"print(nil)", "nil"},
        {"qvLogLine(5)", "5"},
        {"print(true)", "true"},
        {"print('a\\0b')", std::string("a\0b", 3)},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.source);
        // Without clearing, lines of earlier cases would add up and the check for exactly one
        // entry would fail from the second case on.
        engineLog.entries.clear();
        ASSERT_TRUE(run(entry.source)) << failure();
        ASSERT_EQ(engineLog.entries.size(), 1u);
        EXPECT_EQ(engineLog.entries[0].message, entry.line);
        EXPECT_EQ(engineLog.entries[0].source, "qvCalverin::lua");
    }
    // The number 5 was accepted as a string above, but a table is not converted.
    EXPECT_FALSE(run("qvLogLine({})"));
    EXPECT_EQ(failure(), "Error l.1 while calling qvLogLine. Expected string, got table.");
}

// Owned objects are deleted once by the collection; borrowed ones are the engine's; a null object reaches
// the script as nil.
TEST_F(LuaBindingTest, ObjectResultsFollowTheirOwnership)
{
    // The lambdas capture nothing, so what they touch is static. It also stays valid if the
    // environment runs the destructor after the test body has ended.
    static int deleted = 0;
    static int borrowedValue = 7;
    // The static is initialized once per process, so a repeated run of the test needs this reset.
    deleted = 0;
    qvScripts::UserType* type = environment->getUserType("qvTasks.Task");
    ASSERT_NE(type, nullptr);
    // The destructor must match the new int in make. Were it called for the borrowed object, it
    // would delete a static variable.
    type->setDestructor([](void* object) {
        ++deleted;
        delete static_cast<int*>(object);
    });
    qvScripts::Function* make = type->setStaticFunction("make");
    make->setFunction([](const qvScripts::FunctionParameters&) {
        return qvScripts::FunctionParameter(new int(3), "qvTasks.Task", true);
    });
    qvScripts::Function* lend = type->setStaticFunction("lend");
    lend->setFunction([](const qvScripts::FunctionParameters&) {
        return qvScripts::FunctionParameter(&borrowedValue, "qvTasks.Task", false);
    });
    qvScripts::Function* none = type->setStaticFunction("none");
    none->setFunction([](const qvScripts::FunctionParameters&) {
        return qvScripts::FunctionParameter(nullptr, "qvTasks.Task", false);
    });

    // The results join to "userdata", "userdata", "true" and "0". The final 0 shows that a null
    // object comes back as no value at all, which compares equal to nil. Both objects are locals,
    // so nothing refers to them once the script has ended.
    ASSERT_TRUE(run("local a = qvTasks.Task.make() local b = qvTasks.Task.lend() "
                    "result = type(a) .. type(b) .. tostring(qvTasks.Task.none() == nil) .. select('#', qvTasks.Task.none())"))
        << failure();
    EXPECT_EQ(textOf(environment->getVar("result", "")), "userdatauserdatatrue0");
    environment->requestGarbageCollection();
    EXPECT_EQ(deleted, 1);
    // A second collection would raise the count to 2 if the first had left the object registered
    // for deletion.
    environment->requestGarbageCollection();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(borrowedValue, 7);
}

TEST_F(LuaBindingTest, ScriptsEngineSetsUpTheMainEnvironment)
{
    // The main environment can be fetched before initialize, but has no interpreter and no types
    // yet. Initializing fills the same object, so a pointer taken early stays good.
    qvScripts::Environment* main = qvCalverin::ScriptsEngine::getLuaScriptEnvironment();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(textOf(main->getName()), "QV_CALVERIN_ENV_LUA");
    EXPECT_EQ(main->getInterpreter(), qvScripts::INTERPRETER::UNKNOWN);
    EXPECT_EQ(main->getUserType("qvMaths.Vector"), nullptr);

    ASSERT_TRUE(qvCalverin::ScriptsEngine::initialize());
    EXPECT_EQ(qvCalverin::ScriptsEngine::getLuaScriptEnvironment(), main);
    EXPECT_EQ(main->getInterpreter(), qvScripts::INTERPRETER::LUA);
    ASSERT_NE(main->getUserType("qvMaths.Vector"), nullptr);

    // Two environments, one vocabulary each: rebinding a function in one leaves the other's alone.
    main->getUserType("qvMaths.Vector")->getStaticFunction("newVec2")->setFunction(
        [](const qvScripts::FunctionParameters&) { return qvScripts::FunctionParameter(42); });
    // The arguments would normally give a vector; 42 proves that the replaced function ran. The
    // same call in the fixture's environment still gives the vector.
    ASSERT_TRUE(runIn(*main, "result = qvMaths.Vector.newVec2(1, 2)"));
    EXPECT_EQ(main->getVar("result", 0), 42);
    ASSERT_TRUE(run("result = tostring(qvMaths.Vector.newVec2(1, 2))")) << failure();
    EXPECT_EQ(textOf(environment->getVar("result", "")), "Vec(1.000000, 2.000000, 0.000000, 1.000000)");

    // Shutting down destroys the environments while the scripts still exist.
    static bool scriptAliveAtDestruction = false;
    scriptAliveAtDestruction = false;
    qvScripts::ScriptManager::getInstanceRef().createOrRetrieve("kept");
    qvScripts::UserType* task = main->getUserType("qvTasks.Task");
    task->setConstructor([](const qvScripts::FunctionParameters&) -> void* { return new int(0); });
    task->setDestructor([](void* object) {
        // Asks for an existing manager because the lookup must be able to report that it is
        // already gone.
        qvScripts::ScriptManager* scripts = qvScripts::ScriptManager::getInstanceIfExisting();
        scriptAliveAtDestruction = scripts != nullptr && scripts->get("kept") != nullptr;
        delete static_cast<int*>(object);
    });
    // The object is held in a global, so it stays reachable and its destructor has to wait for the
    // shutdown.
    ASSERT_TRUE(runIn(*main, "held = qvTasks.Task.new()"));
    // The pointers main and task must not be used after this call, as their environment is
    // destroyed with it.
    qvCalverin::ScriptsEngine::shutdown();
    EXPECT_TRUE(scriptAliveAtDestruction);
    EXPECT_EQ(qvScripts::ScriptManager::getInstanceIfExisting(), nullptr);
    EXPECT_EQ(qvScripts::EnvironmentManager::getInstanceIfExisting(), nullptr);
}
