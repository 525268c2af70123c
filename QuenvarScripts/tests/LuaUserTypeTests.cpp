/*
 * Tests how native C++ classes appear to Lua scripts as user types. The fixture registers
 * "maths.Vec" with constructor, destructor, methods, operators, attributes and element access; the
 * tests run short chunks against it and read the results from globals or from the failure text. A
 * shared counter of destructor calls shows who owned an object. Later tests cover stale and forged
 * receivers, released types, borrowed parts and derived types, where a script error is expected in
 * place of access to a wrong or dead object.
 */
#include <QuenvarScripts/NativeObjects.h>
#include <QuenvarScripts/lua/LuaMarshalling.h>

#include "LuaTestSupport.h"

#include <vector>

using namespace qvScripts;

namespace
{
    // A native class driven from scripts; every destruction is counted.
    struct Vec
    {
        double x = 0.0;
        // Four zeros, so the valid indices in the tests run from 0 to 3.
        std::vector<int> items = std::vector<int>(4, 0);
    };

    // Counts calls of the registered destructor. A plain delete in C++ does not show up here,
    // which lets the tests tell the two apart.
    int destroyed = 0;
}

// Registers the type anew for each test. Native functions get the receiver as argument 0, so the
// values a script passes start at argument 1.
class LuaUserTypeTest : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        destroyed = 0;
        type = environment.setUserType("maths.Vec");
        ASSERT_NE(type, nullptr);
        type->setConstructor([](const FunctionParameters&) -> void* { return new Vec(); });
        type->setDestructor([](void* object) {
            ++destroyed;
            delete static_cast<Vec*>(object);
        });

        Function* scale = type->setMethod("scale", false);
        // Declares just the factor, because the receiver's parameter is added by setMethod itself.
        scale->addParameter(DOUBLE, "");
        scale->setFunction([](const FunctionParameters& arguments) {
            static_cast<Vec*>(arguments[0]._object)->x *= arguments[1]._double;
            return FunctionParameter::VOID;
        });
        // Returns the receiver itself, through the view of its script value.
        Function* self = type->setMethod("self", true);
        // The view refers to the script value behind the argument. Returning that instead of the
        // pointer gives the script its own object back and makes no second block.
        self->setFunction([](const FunctionParameters& arguments) {
            return FunctionParameter(ScriptObjectReference(arguments[0]._view));
        });

        Function* add = type->setOperator(ADD);
        add->setFunction([](const FunctionParameters& arguments) {
            Vec* sum = new Vec();
            sum->x = static_cast<Vec*>(arguments[0]._object)->x + static_cast<Vec*>(arguments[1]._object)->x;
            // The last argument hands the new object to the script, so the collector destroys it
            // and it counts in "destroyed".
            return FunctionParameter(sum, "maths.Vec", true);
        });
        Function* toString = type->setOperator(TO_STRING);
        toString->setFunction([](const FunctionParameters& arguments) {
            return FunctionParameter(std::to_string(static_cast<Vec*>(arguments[0]._object)->x).c_str());
        });

        UserTypeAttribute x;
        x._name = "x";
        x._type = DOUBLE;
        x._getter = [](void* object) { return FunctionParameter(static_cast<Vec*>(object)->x); };
        x._setter = [](const FunctionParameters& arguments) {
            static_cast<Vec*>(arguments[0]._object)->x = arguments[1]._double;
        };
        type->setAttribute(x);
        // Has no setter, so an assignment from a script changes nothing; the first test writes 100
        // and still reads 12.
        UserTypeAttribute readOnly;
        readOnly._name = "twice";
        readOnly._type = DOUBLE;
        readOnly._getter = [](void* object) { return FunctionParameter(static_cast<Vec*>(object)->x * 2); };
        type->setAttribute(readOnly);

        UserTypeArrayAccess access;
        access._type = INT;
        access._read = [](const FunctionParameters& arguments) {
            Vec* vec = static_cast<Vec*>(arguments[0]._object);
            const int index = arguments[1]._int;
            // Native code reports an error by throwing this exception, whose text then ends the
            // script's failure message. The bounds are checked before the conversion to size_t,
            // where a negative index would become a huge one.
            if (index < 0 || index >= static_cast<int>(vec->items.size()))
                throw lua::TextException("index out of range");
            return FunctionParameter(vec->items[static_cast<size_t>(index)]);
        };
        // A write gets the object, the index and the new value, in this order.
        access._write = [](const FunctionParameters& arguments) {
            Vec* vec = static_cast<Vec*>(arguments[0]._object);
            const int index = arguments[1]._int;
            if (index < 0 || index >= static_cast<int>(vec->items.size()))
                throw lua::TextException("index out of range");
            vec->items[static_cast<size_t>(index)] = arguments[2]._int;
        };
        type->setArrayAccess(access);
    }

    std::string failure() const { return text(environment.getLastExecutionResult()._failureMessage); }

    // Comes from the environment, and the fixture never deletes it; tests use it to extend or
    // release the type.
    UserType* type = nullptr;
};

TEST_F(LuaUserTypeTest, ObjectsLiveThroughTheirMetatable)
{
    // One chunk goes through the whole type: x becomes 2 * 3 = 6 and twice reads 12 before and
    // after the write. The unknown name stays unset, and the key '2' counts as index 2, so e is 7
    // + 8 = 15.
    ASSERT_TRUE(run("local v = maths.Vec.new() v.x = 2 v:scale(3) "
                    "a = v.x b = v.twice v.twice = 100 c = v.twice v.unknown = 1 d = v.unknown "
                    "v[1] = 7 v['2'] = 8 e = v[1] + v[2] f = v.new ~= nil and v.enableGc ~= nil "
                    "g = tostring(v) h = rawequal(v:self(), v) name = v.__name",
                    "drive"))
        << failure();
    EXPECT_EQ(environment.getVar("a", 0.0), 6.0);
    EXPECT_EQ(environment.getVar("b", 0.0), 12.0);
    EXPECT_EQ(environment.getVar("c", 0.0), 12.0);
    EXPECT_FALSE(environment.isVarSet("d"));
    EXPECT_EQ(environment.getVar("e", 0), 15);
    EXPECT_TRUE(environment.getVar("f", false));
    EXPECT_EQ(text(environment.getVar("g", "")), "6.000000");
    EXPECT_EQ(text(environment.getVar("name", "")), "maths.Vec");
    // The view gives a reference to the same block: the script sees one object.
    EXPECT_TRUE(environment.getVar("h", false));

    // Uses the overloaded plus, whose result is a third object that the script owns: 1 + 2 gives
    // 3.
    ASSERT_TRUE(run("local p = maths.Vec.new() p.x = 1 local q = maths.Vec.new() q.x = 2 s = (p + q).x", "ops"))
        << failure();
    EXPECT_EQ(environment.getVar("s", 0.0), 3.0);

    EXPECT_FALSE(run("local v = maths.Vec.new() local y = v[9]", "range"));
    EXPECT_EQ(failure(), "Error while executing script 'range' : index out of range");
    EXPECT_FALSE(run("local v = maths.Vec.new() v.x = 'text'", "assign"));
    EXPECT_EQ(failure(), "Error while executing script 'assign' : Error l.1 while calling x. Expected double, got string.");
    // Lua takes __add from the right operand when the left has none, so the native function is
    // called with the number in the receiver's place.
    EXPECT_FALSE(run("local v = maths.Vec.new() local w = 2 + v", "left"));
    EXPECT_EQ(failure(),
              "Error while executing script 'left' : Error l.1 while calling __add. Expected maths.Vec, got number.");
    // Called with a dot, the 2 lands in the receiver's place and is refused there, before scale
    // could treat it as a Vec.
    EXPECT_FALSE(run("local v = maths.Vec.new() v.scale(2)", "dot"));
    EXPECT_EQ(failure(),
              "Error while executing script 'dot' : Error l.1 while calling scale. Expected maths.Vec, got number.");

    // Eight deaths are due: one object from "drive", p, q and their sum from "ops", and one from
    // each of the four failing scripts, whose errors must not leak the object.
    environment.requestGarbageCollection();
    // Six objects were made by new or by the sum, each owned by the script.
    EXPECT_EQ(destroyed, 8);
}

TEST_F(LuaUserTypeTest, OwnershipDecidesDestruction)
{
    // Lives on the stack, so the script may use it but must never destroy it; setObject hands it
    // over as borrowed.
    Vec borrowed;
    environment.setObject("kept", "maths.Vec", &borrowed);
    // Three fates in one chunk: kept is borrowed, given is released from the collector, and w is
    // released and then taken back. After the collection w alone has died, hence the count of 1.
    ASSERT_TRUE(run("kept.x = 4 kept = nil given = maths.Vec.new() given:disableGc() "
                    "local w = maths.Vec.new() w:disableGc() w:enableGc()",
                    "gc"))
        << failure();
    // The script gave up the first object: it stays alive after its block is collected.
    auto* given = static_cast<Vec*>(environment.getObject("given", "maths.Vec"));
    ASSERT_NE(given, nullptr);
    environment.setVar("given", ScriptObjectReference());
    environment.requestGarbageCollection();
    EXPECT_EQ(borrowed.x, 4.0);
    EXPECT_EQ(destroyed, 1);
    // With its collection disabled the object belongs to the test, which has to free it here.
    delete given;

    // The finaliser clears the block: a script calling it again destroys nothing twice.
    ASSERT_TRUE(run("local v = maths.Vec.new() v.__gc(v) v.__gc(v)", "twice")) << failure();
    environment.requestGarbageCollection();
    EXPECT_EQ(destroyed, 2);
}

// A borrowed object is one script object however often it is handed to the script, so that forgetting it
// reaches every copy the script kept; what the script owns, and other borrowed objects, are not touched.
TEST_F(LuaUserTypeTest, AForgottenBorrowedObjectFailsEveryCopyOfIt)
{
    // On the heap, so that it can really go away while the script still holds references to it.
    auto* gone = new Vec();
    Vec other;
    environment.setObject("first", "maths.Vec", gone);
    environment.setObject("second", "maths.Vec", gone);
    environment.setObject("other", "maths.Vec", &other);
    // Stores a further reference in a table and makes an object of the script's own, so the test
    // can tell what forgetting reaches and what it spares.
    ASSERT_TRUE(run("same = rawequal(first, second) kept = { first } owned = maths.Vec.new() owned.x = 3 "
                    "other.x = 5 first.x = 2",
                    "keep"))
        << failure();
    EXPECT_TRUE(environment.getVar("same", false));
    // Has to come before the delete: it empties the script's object, so that no copy leads to
    // freed memory.
    forgetNativeObject(gone);
    delete gone;
    // Three ways to reach the dead object: reading an attribute, being the receiver of a method,
    // and being an operand. The method is still found through the metatable, so in the second case
    // it is the call that fails.
    const struct
    {
        const char* sources;
        const char* message;
    } cases[] = {
        {"local y = kept[1].x", "Error while calling __index on user type 'maths.Vec': the object holds no native object."},
        {"second:scale(2)", "Error l.1 while calling scale. Expected maths.Vec, got userdata."},
        {"local s = second + owned", "Error l.1 while calling __add. Expected maths.Vec, got userdata."},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.sources);
        EXPECT_FALSE(run(entry.sources, "stale"));
        EXPECT_EQ(failure(), std::string("Error while executing script 'stale' : ") + entry.message);
    }
    // Handed over again after it went, an address is a new object to the script.
    Vec again;
    environment.setObject("third", "maths.Vec", &again);
    ASSERT_TRUE(run("owned:scale(2) other:scale(2) third.x = 7 result = owned.x + other.x + third.x "
                    "fresh = not rawequal(third, second)",
                    "after"))
        << failure();
    // The objects that were not forgotten still work: 3 * 2 + 5 * 2 + 7 = 23.
    EXPECT_EQ(environment.getVar("result", 0.0), 23.0);
    EXPECT_TRUE(environment.getVar("fresh", false));
    // The native object itself holds the doubled value, which shows that the script worked on it
    // directly.
    EXPECT_EQ(other.x, 10.0);
}

// A script can put the type's metatable on a table, call its functions with any value or run the
// finaliser early. The native code casts its receiver without looking, so each of these has to
// fail before that code runs.
TEST_F(LuaUserTypeTest, ForgedReceiversAreRefused)
{
    const struct
    {
        const char* sources;
        const char* message;
    } cases[] = {
        {"local t = setmetatable({}, maths.Vec) t:scale(2)",
         "Error while calling __index on user type 'maths.Vec': the receiver is a table, not an object of that type."},
        {"local v = maths.Vec.new() local t = setmetatable({}, maths.Vec) v.scale(t, 2)",
         "Error l.1 while calling scale. Expected maths.Vec, got table."},
        {"local t = setmetatable({}, maths.Vec) local y = t.x",
         "Error while calling __index on user type 'maths.Vec': the receiver is a table, not an object of that type."},
        {"local t = setmetatable({}, maths.Vec) t.x = 1",
         "Error while calling __newindex on user type 'maths.Vec': the receiver is a table, not an object of that type."},
        {"maths.Vec.__index(1, 'x')",
         "Error while calling __index on user type 'maths.Vec': the receiver is a number, not an object of that type."},
        // A method's receiver is never nil, and an object its finaliser already destroyed is no receiver.
        {"local v = maths.Vec.new() v.scale(nil, 2)", "Error l.1 while calling scale. Expected maths.Vec, got nil."},
        {"local v = maths.Vec.new() v.__gc(v) v:scale(2)",
         "Error l.1 while calling scale. Expected maths.Vec, got userdata."},
        {"local v = maths.Vec.new() v.__gc(v) local y = v.x",
         "Error while calling __index on user type 'maths.Vec': the object holds no native object."},
        {"local v = maths.Vec.new() v.__gc(v) v[1] = 3",
         "Error while calling __newindex on user type 'maths.Vec': the object holds no native object."},
    };
    for (const auto& entry : cases)
    {
        EXPECT_FALSE(run(entry.sources, "forged")) << entry.sources;
        // The whole text is compared, so an entry also fails if the right refusal comes from the
        // wrong place, such as the lookup in place of the call.
        EXPECT_EQ(failure(), std::string("Error while executing script 'forged' : ") + entry.message);
    }
    // Finaliser and ownership switches ignore what is not an object of the type.
    ASSERT_TRUE(run("local t = setmetatable({}, maths.Vec) maths.Vec.__gc(t) maths.Vec.enableGc(t) "
                    "maths.Vec.disableGc(5)",
                    "ignored"))
        << failure();
    // A userdata given the metatable by the debug library is no object block either.
    EXPECT_FALSE(run("local u = io.stdout debug.setmetatable(u, maths.Vec) u:scale(2)", "debug"));
    // Takes the type's metatable off the shared file object again, so nothing that runs later in
    // this state meets it as a Vec.
    ASSERT_TRUE(run("debug.setmetatable(io.stdout, nil)", "restore"));
    // Only the objects made by new are destroyed, each once; forged receivers never reach the destructor.
    environment.requestGarbageCollection();
    // Five entries of the table above call new, three of which also run the finaliser by hand;
    // each object still counts once.
    EXPECT_EQ(destroyed, 5);
}

// Registering a name again keeps the Function object but resets what was declared on it. Releasing
// the type then removes its methods and attributes.
TEST_F(LuaUserTypeTest, RedefinitionAndRelease)
{
    Function* scale = type->getMethod("scale");
    ASSERT_NE(scale, nullptr);
    // Methods and static functions share one set of names, so either lookup returns the same
    // object.
    EXPECT_EQ(type->getStaticFunction("scale"), scale);
    EXPECT_EQ(type->setMethod("scale", true), scale);
    EXPECT_TRUE(logged("Setting method 'scale' on user type 'Vec', but this method is already registered. State will be "
                       "changed, but this might hold unexpected results",
                       "LuaUserType"));
    // The factor that SetUp declared is gone and the receiver alone is left, so a caller has to
    // add its parameters anew after registering a name again.
    ASSERT_EQ(scale->_parameters.size(), 1u);
    EXPECT_EQ(scale->_parameters[0]._type, USER_TYPE_OWNED);
    EXPECT_EQ(text(scale->_parameters[0]._string), "maths.Vec");

    Function* add = type->getMethod("__add");
    ASSERT_NE(add, nullptr);
    // SetUp declared no parameters for the operator; setOperator supplied both operands, and for
    // __tostring just the one.
    ASSERT_EQ(add->_parameters.size(), 2u);
    EXPECT_EQ(add->_parameters[0]._type, USER_TYPE_BORROWED);
    EXPECT_EQ(add->_parameters[1]._type, USER_TYPE_OWNED);
    EXPECT_EQ(type->getMethod("__tostring")->_parameters.size(), 1u);
    // Twelve is no operator the type knows, so the result is null with a logged message and
    // nothing is registered.
    EXPECT_EQ(type->setOperator(static_cast<USER_TYPE_OPERATOR>(12)), nullptr);
    EXPECT_TRUE(logged("Unknown build in function, can't process overload for type 'maths.Vec'. Aborting.", "LuaUserType"));

    type->release();
    EXPECT_EQ(type->getMethod("scale"), nullptr);
    // Creating objects and switching their ownership still works after the release, while the
    // members added by SetUp read as nil.
    ASSERT_TRUE(run("local v = maths.Vec.new() v:disableGc() v:enableGc() gone = v.scale == nil and v.x == nil", "after"))
        << failure();
    EXPECT_TRUE(environment.getVar("gone", false));
}

// Scripts can keep a closure longer than the native function behind it exists. Calling such a
// closure must raise a script error and not reach the deleted function.
TEST_F(LuaUserTypeTest, ClosuresKeptByScriptsOutliveTheirObjectsSafely)
{
    // obj.scale is stored without being called, so the script holds the closure itself and later
    // calls do not look it up again.
    ASSERT_TRUE(run("obj = maths.Vec.new() keptMethod = obj.scale keptIndex = maths.Vec.__index", "keep")) << failure();
    // Registering the type again drops its methods; the script's copy must not reach the deleted one.
    environment.setUserType("maths.Vec");
    EXPECT_FALSE(run("keptMethod(obj, 2)", "stale"));
    EXPECT_EQ(failure(), "Error while executing script 'stale' : Native function called after its registration was removed.");
    // The type's destructor survives a release: the owned object still dies with its block.
    environment.setVar("obj", ScriptObjectReference());
    environment.requestGarbageCollection();
    // The object was made before the type was registered again, and that second registration set
    // no destructor, so the one from SetUp must have been used.
    EXPECT_EQ(destroyed, 1);

    // Destroying the type detaches the metatable's closures as well.
    Vec borrowed;
    environment.setObject("other", "maths.Vec", &borrowed);
    ASSERT_TRUE(run("keptIndex = maths.Vec.__index", "keep")) << failure();
    // Releasing the namespace destroys the types registered in it, so the __index fetched just
    // before is now detached.
    environment.getNamespace("maths")->release();
    EXPECT_FALSE(run("local y = keptIndex(other, 'x')", "stale"));
    EXPECT_EQ(failure(), "Error while executing script 'stale' : Native function called after its registration was removed.");
    // The global refers to an object on this function's stack, so it is cleared before that object
    // goes out of scope.
    environment.setVar("other", ScriptObjectReference());
}

// Covers how the declared type name decides which objects a parameter accepts, and how null
// pointers pass between C++ and scripts.
TEST_F(LuaUserTypeTest, ParametersOfUserObjects)
{
    // Wraps the same C++ class under another name, so a refusal below must come from the
    // registered name. Its destructor leaves the counter alone.
    UserType* other = environment.setUserType("Other");
    other->setConstructor([](const FunctionParameters&) -> void* { return new Vec(); });
    other->setDestructor([](void* object) { delete static_cast<Vec*>(object); });
    Function* inspect = environment.setFunc("inspect");
    // An empty type name accepts an object of any type; the function then finds the actual type's
    // name in the argument's string.
    inspect->addParameter(USER_TYPE_BORROWED, "");
    std::string seen;
    // Captures "seen" by reference, so the function must not be called after this test has
    // returned.
    inspect->setFunction([&](const FunctionParameters& arguments) {
        seen = text(arguments[0]._string);
        return FunctionParameter(arguments[0]._object != nullptr);
    });
    Function* strict = environment.setFunc("strict");
    // With a type name given, nil still passes and arrives as a null pointer, unless the function
    // refuses nil.
    strict->addParameter(USER_TYPE_BORROWED, "maths.Vec");
    strict->setFunction([](const FunctionParameters& arguments) { return FunctionParameter(arguments[0]._object == nullptr); });
    Function* none = environment.setFunc("none");
    // A null object reaches the script as nil even though type name and ownership are given, so
    // there is nothing for the collector to destroy.
    none->setFunction([](const FunctionParameters&) { return FunctionParameter(nullptr, "maths.Vec", true); });

    ASSERT_TRUE(run("a = inspect(Other.new()) b = strict(nil) c = none() == nil", "params")) << failure();
    EXPECT_EQ(seen, "Other");
    EXPECT_TRUE(environment.getVar("a", false));
    EXPECT_TRUE(environment.getVar("b", false));
    EXPECT_TRUE(environment.getVar("c", false));
    EXPECT_FALSE(run("strict(Other.new())", "mismatch"));
    EXPECT_EQ(failure(), "Error while executing script 'mismatch' : Error l.1 while calling strict. Expected maths.Vec, got userdata.");
    EXPECT_FALSE(run("strict('s')", "mismatch"));
    EXPECT_EQ(failure(), "Error while executing script 'mismatch' : Error l.1 while calling strict. Expected maths.Vec, got string.");

    Vec object;
    environment.setObject("o", "maths.Vec", &object);
    EXPECT_EQ(environment.getObject("o", "maths.Vec"), &object);
    EXPECT_EQ(environment.getObject("o", "Other"), nullptr);
    // A null view skips the comparison of types, unlike the empty name below.
    EXPECT_EQ(environment.getObject("o", qvMemory::StringView()), &object);
    // An empty name that is not null is a name: no type of this test has it.
    EXPECT_EQ(environment.getObject("o", ""), nullptr);
    // Setting a null object removes the global, and the object on the stack is left alone.
    environment.setObject("o", "maths.Vec", nullptr);
    EXPECT_FALSE(environment.isVarSet("o"));
}

// Fills a namespace with each kind of member, registers two of them a second time and then clears
// it.
TEST_F(LuaUserTypeTest, NamespacesHoldVariablesFunctionsAndTypes)
{
    Namespace* maths = environment.getNamespace("maths");
    ASSERT_NE(maths, nullptr);
    maths->setVar("answer", 42);
    maths->setVar("pi", 3.5);
    maths->setVar("label", "text");
    maths->setVar("on", true);
    Function* twice = maths->setFunction("twice");
    twice->addParameter(INT, "");
    twice->setFunction([](const FunctionParameters& arguments) { return FunctionParameter(arguments[0]._int * 2); });
    Namespace* inner = maths->setNamespace("inner");
    inner->setVar("deep", 1);
    // Asking for an existing namespace returns the same one, with its variable still in place, and
    // logs a message.
    EXPECT_EQ(maths->setNamespace("inner"), inner);
    EXPECT_TRUE(logged("Setting namespace 'inner' in namespace 'maths', but this namespace is already registered. State "
                       "will be changed, but this might hold unexpected results",
                       "LuaNamespace"));
    EXPECT_EQ(maths->setFunction("twice"), twice);
    EXPECT_TRUE(logged("Setting function 'twice' in namespace 'maths', but this function is already registered. State "
                       "will be changed, but this might hold unexpected results",
                       "LuaNamespace"));
    // The parameter is declared again and the body replaced, so the call below shows which version
    // counts.
    twice->addParameter(INT, "");
    twice->setFunction([](const FunctionParameters& arguments) { return FunctionParameter(arguments[0]._int * 3); });

    ASSERT_TRUE(run("r = maths.twice(maths.answer) + maths.inner.deep ok = maths.label == 'text' and maths.on "
                    "and maths.pi == 3.5",
                    "namespace"))
        << failure();
    // The new body gives 42 * 3 + 1 = 127; the first one would have given 85.
    EXPECT_EQ(environment.getVar("r", 0), 127);
    EXPECT_TRUE(environment.getVar("ok", false));
    // C++ can follow a dotted path through nested namespaces down to a variable.
    EXPECT_EQ(environment.getVar("maths.inner.deep", 0), 1);

    // Clearing removes the variables but keeps the nested namespace, so pointers such as inner
    // stay usable.
    maths->clear();
    EXPECT_FALSE(environment.isVarSet("maths.answer"));
    EXPECT_EQ(environment.getVar("maths.answer", -1), -1);
    EXPECT_EQ(maths->getNamespace("inner"), inner);
}

// Parts handed out as borrowed objects (by a method, an attribute or an element read) keep their owner's
// script value alive: the owner is collected only once no part of it is held.
TEST_F(LuaUserTypeTest, BorrowedPartsKeepTheirOwnerAlive)
{
    Function* part = type->setMethod("part", true);
    part->setFunction([](const FunctionParameters& arguments) {
        // Returns the object as a part of itself. The fourth argument names the script value to
        // keep alive, which the method can supply because it has the receiver's view.
        return FunctionParameter(arguments[0]._object, "maths.Vec", false, ScriptObjectReference(arguments[0]._view));
    });
    UserTypeAttribute me;
    me._name = "me";
    me._type = USER_TYPE_BORROWED;
    me._userTypeName = "maths.Vec";
    // An attribute's getter sees the bare pointer and cannot name its owner, so this flag asks the
    // binding to hold the receiver for it.
    me._keepsReceiver = true;
    me._getter = [](void* object) { return FunctionParameter(object, "maths.Vec", false); };
    type->setAttribute(me);
    UserTypeArrayAccess elements;
    elements._type = USER_TYPE_BORROWED;
    elements._userTypeName = "maths.Vec";
    elements._keepsReceiver = true;
    elements._read = [](const FunctionParameters& arguments) {
        return FunctionParameter(arguments[0]._object, "maths.Vec", false);
    };
    // Replaces the int elements from SetUp, so v[0] now gives an object.
    type->setArrayAccess(elements);

    for (const char* take : {"v:part()", "v.me", "v[0]"})
    {
        SCOPED_TRACE(take);
        destroyed = 0;
        // v is local, so once the chunk ends the borrowed part in "kept" is the one thing that can
        // hold the owner.
        ASSERT_TRUE(run((std::string("local v = maths.Vec.new() v.x = 5 kept = ") + take).c_str(), "take")) << failure();
        environment.requestGarbageCollection();
        EXPECT_EQ(destroyed, 0);
        ASSERT_TRUE(run("x = kept.x kept = nil", "read")) << failure();
        EXPECT_EQ(environment.getVar("x", 0.0), 5.0);
        environment.requestGarbageCollection();
        // With the part gone nothing holds the owner, and the next collection destroys it once.
        EXPECT_EQ(destroyed, 1);
    }
}

// Checks that a function or attribute can turn nil away before its native code runs, and that text
// may contain NUL bytes on its way to a script.
TEST_F(LuaUserTypeTest, RefusedNilAndByteStrings)
{
    Function* twice = type->setStaticFunction("twice");
    twice->addParameter(USER_TYPE_BORROWED, "maths.Vec");
    // The body uses the pointer without a test, so nil has to be stopped at the parameter.
    twice->_refusesNil = true;
    twice->setFunction([](const FunctionParameters& arguments) {
        return FunctionParameter(static_cast<Vec*>(arguments[0]._object)->x * 2);
    });
    Function* bytes = type->setStaticFunction("bytes");
    // The explicit length matters: taken as a C string the text would end after 'a', and the
    // script would count 1 byte in place of 3.
    bytes->setFunction([](const FunctionParameters&) { return FunctionParameter(qvMemory::StringView("a\0b", 3)); });
    UserTypeAttribute other;
    other._name = "other";
    other._type = USER_TYPE_BORROWED;
    other._userTypeName = "maths.Vec";
    // For an attribute the flag covers the assigned value, which the setter below reads without a
    // test.
    other._refusesNil = true;
    other._setter = [](const FunctionParameters& arguments) {
        static_cast<Vec*>(arguments[0]._object)->x = static_cast<Vec*>(arguments[1]._object)->x;
    };
    type->setAttribute(other);

    EXPECT_FALSE(run("local y = maths.Vec.twice(nil)", "nil"));
    EXPECT_EQ(failure(), "Error while executing script 'nil' : Error l.1 while calling twice. Expected maths.Vec, got nil.");
    EXPECT_FALSE(run("local v = maths.Vec.new() v.other = nil", "assign"));
    EXPECT_EQ(failure(),
              "Error while executing script 'assign' : Error l.1 while calling other. Expected maths.Vec, got nil.");
    ASSERT_TRUE(run("local v = maths.Vec.new() v.x = 2 local w = maths.Vec.new() w.other = v "
                    "y = maths.Vec.twice(w) n = #maths.Vec.bytes() z = maths.Vec.bytes():byte(3)",
                    "fine"))
        << failure();
    // w took x = 2 from v through the attribute, and twice doubles it to 4.
    EXPECT_EQ(environment.getVar("y", 0.0), 4.0);
    EXPECT_EQ(environment.getVar("n", 0), 3);
    EXPECT_EQ(environment.getVar("z", 0), 'b');
}

namespace
{
    // A native class whose first base is Vec: the same pointer is an object of either.
    struct Vec3 : Vec
    {
        double z = 0.0;
    };
}

TEST_F(LuaUserTypeTest, ADerivedTypeIsTakenWhereItsBaseIsDeclaredOnceAccepted)
{
    // Static, so the constructor's lambda can store the newest object without a capture and the
    // test can look at it from C++.
    static Vec3* made = nullptr;
    UserType* derived = environment.setUserType("maths.Vec3");
    ASSERT_NE(derived, nullptr);
    derived->setConstructor([](const FunctionParameters&) -> void* { return made = new Vec3(); });
    // Deletes through the real class: Vec has no virtual destructor, so deleting a Vec3 as a Vec
    // would be undefined behaviour.
    derived->setDestructor([](void* object) { delete static_cast<Vec3*>(object); });
    Function* lift = derived->setMethod("lift", false);
    lift->setFunction([](const FunctionParameters& arguments) {
        static_cast<Vec3*>(arguments[0]._object)->z += 1.0;
        return FunctionParameter::VOID;
    });
    // Its objects are plain Vecs in C++, yet the type was never accepted as derived, so the calls
    // at the end must refuse them.
    UserType* other = environment.setUserType("maths.Other");
    ASSERT_NE(other, nullptr);
    other->setConstructor([](const FunctionParameters&) -> void* { return new Vec(); });
    other->setDestructor([](void* object) { delete static_cast<Vec*>(object); });

    // Run before the types are linked: sharing a C++ base means nothing to the binding until
    // acceptDerived is called.
    const char* const baseMethodOnDerived = "w = maths.Vec3.new() maths.Vec.scale(w, 2)";
    EXPECT_FALSE(run(baseMethodOnDerived, "before"));
    EXPECT_EQ(failure(), "Error while executing script 'before' : Error l.1 while calling scale. Expected maths.Vec, got userdata.");

    // The base type names the derived one. It takes effect for functions registered before, since
    // scale and the operator come from SetUp.
    type->acceptDerived("maths.Vec3");
    ASSERT_TRUE(run("w = maths.Vec3.new() w:lift() maths.Vec.scale(w, 2) maths.Vec.scale(w, 3) "
                    "s = (maths.Vec.new() + w).x",
                    "after"))
        << failure();
    ASSERT_NE(made, nullptr);
    // As receiver and as argument the base's functions saw the derived object itself.
    EXPECT_EQ(made->z, 1.0);
    // Both x values are still 0, so scaling changed nothing and the sum is 0; the default of -1
    // would show if the script had set no result.
    EXPECT_EQ(environment.getVar("s", -1.0), 0.0);
    // Written from C++ and then read through the operator: 0 + 1.5 shows that the base's code
    // reached this very object.
    made->x = 1.5;
    ASSERT_TRUE(run("s = (maths.Vec.new() + w).x", "argument")) << failure();
    EXPECT_EQ(environment.getVar("s", -1.0), 1.5);

    // Accepting goes one way, and only for the type named.
    const struct
    {
        const char* sources;
        const char* message;
    } refused[] = {
        {"local v = maths.Vec.new() maths.Vec3.lift(v)", "Error l.1 while calling lift. Expected maths.Vec3, got userdata."},
        {"local o = maths.Other.new() maths.Vec.scale(o, 2)", "Error l.1 while calling scale. Expected maths.Vec, got userdata."},
    };
    for (const auto& entry : refused)
    {
        EXPECT_FALSE(run(entry.sources, "refused")) << entry.sources;
        EXPECT_EQ(failure(), std::string("Error while executing script 'refused' : ") + entry.message);
    }
}
