/*
 * Registers maths.Pair, a type of two floats, with the script environment and checks how its
 * objects behave in Lua. The fixture's set-up describes the type, and each test then runs a script
 * that leaves its findings in globals, which native code reads back. The tests cover copying and
 * arithmetic, handing an object over to native code, and a round trip through the serializer. The
 * death counter and the last taken value are shared by the native callbacks and the tests.
 */
#include <QuenvarScripts/ScriptObjectReference.h>

#include "LuaTestSupport.h"

#include <functional>

using namespace qvScripts;

namespace
{
    // A plain value whose script objects hold it; the native copies are counted as they die.
    struct Pair
    {
        float a = 1.0f;
        float b = 2.0f;
    };

    // Raised by the destructor registered in SetUp and nowhere else, so temporaries and stack
    // copies of Pair in native code don't count.
    int pairDeaths = 0;
    // What the last hand-over gave native code.
    Pair taken;

    const qvMemory::String& pairName()
    {
        // Static because pairResult passes the address of this string on, so it has to outlive the
        // call.
        static const qvMemory::String name("maths.Pair");
        return name;
    }

    FunctionParameter pairResult(const Pair& pair)
    {
        return FunctionParameter(&pair, sizeof(Pair), &pairName());
    }

    const Pair& pairOf(const FunctionParameter& parameter)
    {
        // Nothing is checked here: the parameter must hold a Pair, and the reference is good only
        // as long as that object lives.
        return *static_cast<const Pair*>(parameter._object);
    }
}

class LuaValueTypeTest : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        // Both variables outlive a test, so they start afresh here. Zeros instead of the default 1
        // and 2 keep an untouched value from looking like a default Pair that was handed over.
        pairDeaths = 0;
        taken = Pair{0.0f, 0.0f};
        UserType* type = environment.setUserType(pairName());
        ASSERT_NE(type, nullptr);
        // Ignores its arguments, so maths.Pair.new() starts with a = 1 and b = 2.
        type->setConstructor([](const FunctionParameters&) -> void* { return new Pair(); });
        type->setDestructor([](void* object) {
            ++pairDeaths;
            delete static_cast<Pair*>(object);
        });
        // Gives the type its size, alignment and a way to make a native copy from a value. The
        // copy comes from new, which matches the delete in the destructor above.
        type->setValueLayout(sizeof(Pair), alignof(Pair),
                             [](const void* value) -> void* { return new Pair(*static_cast<const Pair*>(value)); });

        UserTypeAttribute a;
        a._name = "a";
        a._type = FLOAT;
        a._getter = [](void* object) { return FunctionParameter(static_cast<Pair*>(object)->a); };
        a._setter = [](const FunctionParameters& arguments) { static_cast<Pair*>(arguments[0]._object)->a = arguments[1]._float; };
        type->setAttribute(a);
        // Starts as a copy of a, so the FLOAT type carries over. The name and both accessors must
        // be replaced, or b would read and write the other float.
        UserTypeAttribute b = a;
        b._name = "b";
        b._getter = [](void* object) { return FunctionParameter(static_cast<Pair*>(object)->b); };
        b._setter = [](const FunctionParameters& arguments) { static_cast<Pair*>(arguments[0]._object)->b = arguments[1]._float; };
        type->setAttribute(b);

        Function* make = type->setStaticFunction("make");
        make->addParameter(FLOAT, "");
        make->addParameter(FLOAT, "");
        make->setFunction([](const FunctionParameters& arguments) {
            return pairResult(Pair{arguments[0]._float, arguments[1]._float});
        });
        // Builds a new Pair and leaves both operands as they were: (1, 2) + (10, 20) gives (11,
        // 22).
        Function* add = type->setOperator(ADD);
        add->setFunction([](const FunctionParameters& arguments) {
            return pairResult(Pair{pairOf(arguments[0]).a + pairOf(arguments[1]).a, pairOf(arguments[0]).b + pairOf(arguments[1]).b});
        });
        // Takes the argument over as native code that owns it would, and deletes what it was given.
        Function* take = type->setStaticFunction("take");
        take->addParameter(USER_TYPE_OWNED, pairName());
        take->setFunction([](const FunctionParameters& arguments) {
            const ScriptObjectInterpreterView* view = arguments[0]._view.getInterpreterView();
            void* object = nullptr;
            std::function<void(void*)> deleter;
            // A missing view ends the test early, and object and deleter are used only after a
            // successful hand-over. The script gets the outcome as a boolean.
            const bool given = view != nullptr && view->handOverObject(object, deleter);
            if (given)
            {
                // The value is copied out first, because the deleter ends the object's life.
                taken = *static_cast<Pair*>(object);
                deleter(object);
            }
            return FunctionParameter(given);
        });
    }

    // No test expects the fallback of -1, so a global that the script failed to set can't pass for
    // a result.
    double number(const char* name) { return environment.getVar(name, -1.0); }
    std::string failure() const { return text(environment.getLastExecutionResult()._failureMessage); }
};

// Here q starts as (11, 22), and writing 5 to q.a must leave p.a at 1. The sum n + p mixes an
// object from "new" with a value: (1, 7) + (1, 2) gives b = 9. Adding (0, 0) to p gives equal
// numbers but another object, so rawequal is false.
TEST_F(LuaValueTypeTest, ValuesAreTheScriptsOwnCopiesAndNeedNoFinaliser)
{
    ASSERT_TRUE(run("local p = maths.Pair.make(1, 2) local q = p + maths.Pair.make(10, 20) q.a = 5 "
                    "pa, qa, qb = p.a, q.a, q.b noFinaliser = getmetatable(p).__gc == nil name = p.__name "
                    "local n = maths.Pair.new() n.b = 7 local m = n + p na, mb = n.a, m.b "
                    "same = rawequal(p, p + maths.Pair.make(0, 0))",
                    "values"))
        << failure();
    EXPECT_EQ(number("pa"), 1.0);
    EXPECT_EQ(number("qa"), 5.0);
    EXPECT_EQ(number("qb"), 22.0);
    // Fallbacks for booleans are the opposite of what is expected, so an unset global fails the
    // check.
    EXPECT_TRUE(environment.getVar("noFinaliser", false));
    EXPECT_EQ(text(environment.getVar("name", "")), "maths.Pair");
    EXPECT_EQ(number("na"), 1.0);
    EXPECT_EQ(number("mb"), 9.0);
    EXPECT_FALSE(environment.getVar("same", true));
    environment.requestGarbageCollection();
    // Only the object "new" made is native: it goes once, with its script object.
    EXPECT_EQ(pairDeaths, 1);
}

// The first take empties p, so the second returns false and reading p.a raises an error, which
// pcall catches for the check of its text. The object from "new" can be taken too.
TEST_F(LuaValueTypeTest, AHandedOverValueIsACopyOfItsOwnAndTheScriptsObjectLetsGo)
{
    ASSERT_TRUE(run("local p = maths.Pair.make(3, 4) first = maths.Pair.take(p) "
                    "second = maths.Pair.take(p) local ok, err = pcall(function() return p.a end) gone = err "
                    "local n = maths.Pair.new() n.a = 8 third = maths.Pair.take(n)",
                    "handOver"))
        << failure();
    EXPECT_TRUE(environment.getVar("first", false));
    EXPECT_FALSE(environment.getVar("second", true));
    EXPECT_EQ(text(environment.getVar("gone", "")),
              "Error while calling __index on user type 'maths.Pair': the object holds no native object.");
    EXPECT_TRUE(environment.getVar("third", false));
    // These come from the third take: 8 was set by the script and 2 is the default b. A value left
    // from the first take would be (3, 4).
    EXPECT_EQ(taken.a, 8.0f);
    EXPECT_EQ(taken.b, 2.0f);
    // The two copies went with the taker; the object "new" made goes with its script object.
    EXPECT_EQ(pairDeaths, 2);
    environment.requestGarbageCollection();
    EXPECT_EQ(pairDeaths, 3);
}

// The table holds one value, (5, 6), and one object from "new", (1, 6), so both kinds go through
// the same bytes.
TEST_F(LuaValueTypeTest, ValuesCrossTheSerializerAsTheirBytes)
{
    ASSERT_TRUE(run("local n = maths.Pair.new() n.b = 6 value = {p = maths.Pair.make(5, 6), n = n}", "make")) << failure();
    qvMemory::Buffer bytes = environment.serializeScriptObject(environment.getVar("value"), false);
    ASSERT_FALSE(bytes.empty());
    // Built on the memory of bytes, so it must not be read once bytes is assigned again below.
    const qvMemory::BufferView<unsigned char> view(bytes.getData(), bytes.getSize());
    // Read twice, and after the writer's objects are gone: each read is a copy of its own.
    ASSERT_TRUE(run("value = nil collectgarbage() collectgarbage()", "drop")) << failure();
    environment.setVar("first", environment.deserializeScriptObject(view));
    environment.setVar("again", environment.deserializeScriptObject(view));
    // Writing 9 into the first result must leave the second at 5, which shows that the two reads
    // share nothing.
    ASSERT_TRUE(run("first.p.a = 9 pa, pb, na, nb = again.p.a, again.p.b, again.n.a, again.n.b "
                    "apart = not rawequal(first.p, again.p) fa = first.p.a",
                    "read"))
        << failure();
    EXPECT_EQ(number("pa"), 5.0);
    EXPECT_EQ(number("pb"), 6.0);
    EXPECT_EQ(number("na"), 1.0);
    EXPECT_EQ(number("nb"), 6.0);
    EXPECT_EQ(number("fa"), 9.0);
    EXPECT_TRUE(environment.getVar("apart", false));

    // A value record whose size is not the type's is no value.
    ASSERT_TRUE(run("value = maths.Pair.make(1, 1)", "single")) << failure();
    bytes = environment.serializeScriptObject(environment.getVar("value"), false);
    // Stops the test on another size, since the lines below index into the buffer and change it by
    // position.
    ASSERT_EQ(bytes.getSize(), 24u);
    EXPECT_EQ(bytes[0], 'v');
    EXPECT_EQ(bytes[1], sizeof(Pair));
    // Halves the recorded size from 8 to 4 while the rest of the record stays, so the size no
    // longer fits the type and reading gives NONE.
    bytes[1] = sizeof(Pair) / 2;
    EXPECT_EQ(environment.deserializeScriptObject(qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize())).getType(),
              NONE);
}
