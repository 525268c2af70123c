/*
 * Checks the byte format in which script values travel from one Lua environment to another. The
 * inherited environment runs a chunk that fills the global "value" and turns that value into
 * bytes; a second environment, the receiver, rebuilds it and answers conditions about it. Both
 * register the same Camera type and share one death counter, so ownership can be followed across
 * the two. Damaged or foreign bytes must give no value and leave the receiver's Lua stack at its
 * old height. The keyed digest is tested here too, without the fixture.
 */
#include <QuenvarScripts/KeyedDigest.h>
#include <QuenvarScripts/lua/LuaMarshalling.h>

#include "LuaTestSupport.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using namespace qvScripts;

namespace
{
    // Native object behind the scripted cameras; its id lets a test see whether script values in
    // both environments reach the same instance.
    struct Camera
    {
        int id = 0;
    };

    // The destructors of both environments add to this one count, so it shows how often a camera
    // died whichever side owned it. SetUp resets it before each test.
    int cameraDeaths = 0;

    // Has to run on each environment that should know the type: the receiver looks up the type by
    // the name stored in the bytes, and needs the destructor once it owns a camera.
    void registerCamera(Environment& environment)
    {
        UserType* type = environment.setUserType("qvGraphics.Camera");
        type->setConstructor([](const FunctionParameters&) -> void* { return new Camera(); });
        type->setDestructor([](void* object) {
            ++cameraDeaths;
            delete static_cast<Camera*>(object);
        });
        UserTypeAttribute id;
        id._name = "id";
        id._type = INT;
        id._getter = [](void* object) { return FunctionParameter(static_cast<Camera*>(object)->id); };
        // A setter gets the object as argument 0 and the new value as argument 1, while the getter
        // above gets the bare pointer.
        id._setter = [](const FunctionParameters& arguments) {
            static_cast<Camera*>(arguments[0]._object)->id = arguments[1]._int;
        };
        type->setAttribute(id);
    }

    // Copies the bytes, so a test can cut or change them while the written buffer stays intact for
    // a later read.
    std::vector<unsigned char> bytesOf(const qvMemory::Buffer& buffer)
    {
        return std::vector<unsigned char>(buffer.begin(), buffer.end());
    }
}

// The inherited environment is the sender and receiver the reader. They are separate environments,
// so a value can reach the receiver's script through the bytes alone.
class LuaSerializerTest : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        cameraDeaths = 0;
        registerCamera(environment);
        receiver.setName("receiver");
        receiver.setEnvironmentFor(INTERPRETER::LUA);
        registerCamera(receiver);
        // Taken after the registration, so the height that the tests compare against already
        // includes whatever setup left on the stack.
        receiverTop = lua_gettop(receiverState());
    }

    // Looks at the receiver's stack first; the base class then does the same for the sender.
    void TearDown() override
    {
        EXPECT_EQ(lua_gettop(receiverState()), receiverTop);
        LuaTest::TearDown();
    }

    lua_State* receiverState() const
    {
        // The static cast holds because SetUp chose the Lua interpreter for the receiver; before
        // setEnvironmentFor there is no Lua strategy to cast to.
        return static_cast<lua::LuaEnvironmentStrategy*>(receiver.getStrategy())->getState();
    }

    // The bytes of global "value" after running the sources.
    qvMemory::Buffer serialize(const char* sources, bool forward = false)
    {
        EXPECT_TRUE(run(sources, "make"));
        // Functions and other values are fetched by different calls. A reference without an
        // interpreter means that "value" is no function, and the value is then read as a plain
        // variable.
        const ScriptObjectReference function = environment.getScriptFunction("value");
        return environment.serializeScriptObject(
            function.getInterpreterReference() != nullptr ? function : environment.getVar("value"), forward);
    }

    // Rebuilds the bytes in the receiver as its global "value"; the reference's type.
    FUNCTION_PARAMETER_TYPE rebuild(const qvMemory::Buffer& bytes)
    {
        // The view points into the caller's buffer, which therefore has to live until the call
        // returns.
        const ScriptObjectReference value =
            receiver.deserializeScriptObject(qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()));
        receiver.setVar("value", value);
        return value.getType();
    }

    // Evaluates a Lua expression in the receiver by assigning it to the global "ok" and reading
    // that back. The condition has to be one expression, since it is pasted behind "ok = ".
    bool check(const char* condition)
    {
        Script script;
        script.setName("check");
        script.setTargetInterpreter(INTERPRETER::LUA);
        script.setSources((std::string("ok = ") + condition).c_str());
        EXPECT_TRUE(script.load());
        EXPECT_TRUE(receiver.execute(script)) << text(receiver.getLastExecutionResult()._failureMessage);
        return receiver.getVar("ok", false);
    }

    Environment receiver;
    int receiverTop = 0;
};

// Pins the exact layout of the simple records. Each starts with a one-byte tag and is filled up to
// a multiple of four bytes.
TEST_F(LuaSerializerTest, ScalarGoldens)
{
    const qvMemory::Buffer boolean = serialize("value = true");
    ASSERT_EQ(boolean.getSize(), 4u);
    EXPECT_EQ(boolean[0], 0x62);
    EXPECT_EQ(boolean[1], 0x01);

    // The tag and three filler bytes come first, then the eight bytes of the double at offset 4,
    // which makes 12.
    const qvMemory::Buffer number = serialize("value = 1.5");
    ASSERT_EQ(number.getSize(), 12u);
    EXPECT_EQ(number[0], 'n');
    double stored = 0.0;
    // Copied out with memcpy because the bytes at offset 4 need not be aligned for a double.
    std::memcpy(&stored, number.getData() + 4, sizeof(double));
    EXPECT_EQ(stored, 1.5);

    // Tag, three letters and a NUL take 5 bytes, rounded up to 8. The three filler bytes stay out
    // of the comparison below.
    const qvMemory::Buffer abc = serialize("value = 'abc'");
    ASSERT_EQ(abc.getSize(), 8u);
    EXPECT_EQ(std::vector<unsigned char>(abc.begin(), abc.begin() + 5),
              (std::vector<unsigned char>{'s', 'a', 'b', 'c', 0}));
    const qvMemory::Buffer empty = serialize("value = ''");
    ASSERT_EQ(empty.getSize(), 4u);
    EXPECT_EQ(empty[0], 's');
    EXPECT_EQ(empty[1], 0);

    // An empty table is just its opening and closing records, four bytes each.
    const qvMemory::Buffer table = serialize("value = {}");
    ASSERT_EQ(table.getSize(), 8u);
    EXPECT_EQ(table[0], '{');
    EXPECT_EQ(table[4], '}');
    EXPECT_EQ(rebuild(table), SCRIPT_OBJECT);
    EXPECT_TRUE(check("type(value) == 'table' and next(value) == nil"));

    // A value that has no record gives an empty buffer instead of a partial one. That holds for
    // nil, for a coroutine and for a reference that refers to nothing.
    EXPECT_TRUE(serialize("value = nil").empty());
    EXPECT_TRUE(serialize("value = coroutine.create(function() end)").empty());
    EXPECT_TRUE(environment.serializeScriptObject(ScriptObjectReference(), false).empty());
    // A native function cannot be dumped.
    EXPECT_TRUE(environment.serializeScriptObject(environment.getScriptFunction("print"), false).empty());
}

TEST_F(LuaSerializerTest, TablesRoundTripWithTheirKeyKinds)
{
    const qvMemory::Buffer pair = serialize("value = { 10, 'x' }");
    // Opening, 'i' 1, 'n' 10, 'i' 2, 's' x (4 bytes), closing.
    ASSERT_EQ(pair.getSize(), 4u + 12 + 12 + 12 + 4 + 4);
    // The offsets follow from the sizes: the opening ends at 4, the first key at 16, its number at
    // 28, the second key at 40 and the text at 44.
    EXPECT_EQ(pair[4], 'i');
    EXPECT_EQ(pair[16], 'n');
    EXPECT_EQ(pair[28], 'i');
    EXPECT_EQ(pair[40], 's');
    EXPECT_EQ(pair[44], '}');

    // The keys 5 and '5' must stay two entries, so the kind of a key has to survive the trip. The
    // native function and the coroutine are dropped together with their keys, and the rest of the
    // table is still written.
    const qvMemory::Buffer nested = serialize(
        "value = { [5] = 'number', ['5'] = 'text', flag = false, inner = { deep = { 1.25 } }, "
        "skipped = print, co = coroutine.create(print), [true] = 'boolean key' }");
    EXPECT_EQ(rebuild(nested), SCRIPT_OBJECT);
    EXPECT_TRUE(check("value[5] == 'number' and value['5'] == 'text' and value.flag == false and "
                      "value.inner.deep[1] == 1.25 and value.skipped == nil and value.co == nil"));
    // A key that is neither number nor text is written as an empty text key, so the entry comes
    // back under ''.
    EXPECT_TRUE(check("value[''] == 'boolean key'"));

    // Outside a table the text is written in full: tag, three characters and NUL take 5 bytes,
    // rounded up to 8. The reader stops at the first NUL and so returns 'a'.
    const qvMemory::Buffer withNul = serialize("value = 'a\\0b'");
    EXPECT_EQ(withNul.getSize(), 8u);
    rebuild(withNul);
    EXPECT_TRUE(check("value == 'a'"));
    // Inside a table the cut happens when writing, so the records after such a text still read.
    const qvMemory::Buffer nulInTable = serialize("value = { ['k\\0ey'] = 'a\\0bcdefgh', after = 5 }");
    // If the tail of the cut text were written as well, the reader would take it for the next
    // record, and "after" would be lost.
    ASSERT_EQ(rebuild(nulInTable), SCRIPT_OBJECT);
    EXPECT_TRUE(check("value.k == 'a' and value.after == 5"));
}

// Reads a stored file instead of freshly written bytes, so a change made to writer and reader
// alike still shows up here.
TEST_F(LuaSerializerTest, TableRecordOfTheFixtures)
{
    std::ifstream file(std::string(QV_TEST_SOURCE_DIR) + "/fixtures/nestedTable.scriptobject", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The records add up to this size: 4 to open, 24 for [1], 16 for [2], 16 for name, 12 for
    // flag, 8 + 4 + 24 + 4 for inner and 4 to close.
    ASSERT_EQ(bytes.size(), 116u);
    ASSERT_EQ(rebuild(qvMemory::Buffer(bytes.data(), bytes.size())), SCRIPT_OBJECT);
    EXPECT_TRUE(check("value[1] == 10 and value[2] == 'x' and value.name == 'camera' and value.flag == true and "
                      "value.inner[1] == 2.5"));
}

// A cycle has no finite sequence of records, so the writer gives up on the whole value and returns
// no bytes.
TEST_F(LuaSerializerTest, SelfContainingTablesAreRefused)
{
    EXPECT_TRUE(serialize("value = {} value.me = value").empty());
    EXPECT_TRUE(logged("Can't serialize a table that contains itself or nests too deeply. Returning empty buffer.",
                       "LuaSerializer"));
    // The cycle may also close several levels down: value, a, b and then up, which is value again.
    EXPECT_TRUE(serialize("value = { a = {} } value.a.b = { up = value }").empty());
    // A table reached twice without a cycle is written twice.
    EXPECT_FALSE(serialize("local shared = { 1 } value = { a = shared, b = shared }").empty());
}

TEST_F(LuaSerializerTest, FunctionsRoundTripAsBytecodeOnly)
{
    // The body is chosen so that swapped or lost arguments change the result: 3 * 4 + 1 gives 13
    // further down.
    const qvMemory::Buffer function = serialize("value = function(a, b) return a * b + 1 end");
    ASSERT_GT(function.getSize(), 1u);
    EXPECT_EQ(function[0], 'f');
    const ScriptObjectReference rebuilt = receiver.deserializeScriptObject(
        qvMemory::BufferView<unsigned char>(function.getData(), function.getSize()));
    ASSERT_EQ(rebuilt.getType(), SCRIPT_FUNCTION);
    FunctionParameter inputs[] = {FunctionParameter(3), FunctionParameter(4)};
    // The output slot starts as an int 0, so 13 can only come from the call.
    FunctionParameter outputs[] = {FunctionParameter(0)};
    FunctionParameters outputView(outputs, 1);
    EXPECT_TRUE(receiver.callScriptFunction(rebuilt, FunctionParameters(inputs, 2), outputView));
    EXPECT_EQ(outputs[0]._int, 13);

    // Source text behind an 'f' is never compiled.
    const char source[] = "fvalue = 1";
    // The size leaves out the literal's closing NUL, so the record is the tag 'f' followed by
    // exactly the text "value = 1".
    const ScriptObjectReference refused = receiver.deserializeScriptObject(qvMemory::BufferView<unsigned char>(
        reinterpret_cast<unsigned char*>(const_cast<char*>(source)), sizeof(source) - 1));
    EXPECT_EQ(refused.getInterpreterReference(), nullptr);
}

// A function record loads only if its bytes are exactly those the writer produced. A changed,
// shortened or lengthened chunk has to be turned down with a logged message before it becomes a
// function.
TEST_F(LuaSerializerTest, OnlyFunctionChunksThisProcessWroteAreLoaded)
{
    const qvMemory::Buffer written = serialize("value = function(a) return a + 1 end");
    ASSERT_GT(written.getSize(), 8u);
    const std::vector<unsigned char> original = bytesOf(written);

    // A chunk that declares sizes far beyond its end, and the writer's own chunk with one byte changed at
    // its start, its middle and its end.
    std::vector<std::vector<unsigned char>> forged = {{0x66, 0x1b, 0x4c, 0x4a, 0x02, 0x08, 0xff}};
    // Offset 1 is the first byte behind the tag, so the record still counts as a function and the
    // change falls into the chunk itself.
    for (size_t at : {size_t(1), original.size() / 2, original.size() - 1})
    {
        forged.push_back(original);
        forged.back()[at] ^= 0x01;
    }
    // The chunk cut short, and the chunk with a byte more.
    forged.emplace_back(original.begin(), original.end() - 1);
    forged.push_back(original);
    forged.back().push_back(0);
    for (std::vector<unsigned char>& bytes : forged)
    {
        // Cleared for each input, otherwise the message logged for an earlier one would satisfy
        // the check.
        logger.entries.clear();
        const ScriptObjectReference refused =
            receiver.deserializeScriptObject(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()));
        EXPECT_EQ(refused.getInterpreterReference(), nullptr) << bytes.size();
        EXPECT_TRUE(logged("Refusing a function record that this process did not write.", "LuaSerializer"));
        EXPECT_EQ(lua_gettop(receiverState()), receiverTop);
    }

    // The unchanged bytes still load, any number of times.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(rebuild(written), SCRIPT_FUNCTION);
        EXPECT_TRUE(check("value(41) == 42"));
    }
}

TEST(KeyedDigest, MatchesTheReferenceVectors)
{
    // Key 00 01 .. 0f over the messages 00 01 .. (n - 1): the algorithm's published answers.
    uint8_t key[16];
    // Holds the longest message of the cases; the shorter ones are prefixes of it, so no case may
    // ask for more than 15 bytes.
    unsigned char message[15];
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 15; ++i)
        message[i] = static_cast<unsigned char>(i);
    const std::pair<size_t, uint64_t> cases[] = {
        {0, 0x726fdb47dd0e0e31ULL}, {8, 0x93f5f5799a932462ULL}, {15, 0xa129ca6149be45e5ULL}};
    for (const auto& c : cases)
        EXPECT_EQ(KeyedDigest::compute(key, message, c.first), c.second) << c.first;
    // The process key is no fixed key.
    EXPECT_NE(KeyedDigest::computeWithProcessKey(message, 15), 0xa129ca6149be45e5ULL);
    // Within one process the key must stay the same, or a digest taken earlier would never match a
    // later one over the same bytes.
    EXPECT_EQ(KeyedDigest::computeWithProcessKey(message, 15), KeyedDigest::computeWithProcessKey(message, 15));
}

// Follows one camera through a borrowed copy, a forwarded copy and two reads of the same forwarded
// bytes, and counts its deaths on the way.
TEST_F(LuaSerializerTest, UserObjectsCarryPointerAndOwnership)
{
    const qvMemory::Buffer borrowed = serialize("value = qvGraphics.Camera.new() value.id = 7", false);
    // Four parts: the tag, an ownership byte, the name record from offset 2 and the pointer. The
    // name's 17 characters and NUL end at 21, rounded up to 24, and the 8-byte pointer makes 32.
    ASSERT_EQ(borrowed.getSize(), 32u);
    EXPECT_EQ(borrowed[0], 'u');
    EXPECT_EQ(borrowed[1], 0);
    EXPECT_EQ(borrowed[2], 's');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(borrowed.getData() + 3)), "qvGraphics.Camera");
    void* pointer = nullptr;
    std::memcpy(&pointer, borrowed.getData() + 24, sizeof(void*));
    EXPECT_EQ(pointer, environment.getObject("value", "qvGraphics.Camera"));

    // The receiver works on the sender's own camera, not on a copy, which is why it sees the id
    // that was set there.
    rebuild(borrowed);
    EXPECT_TRUE(check("value.id == 7"));

    // Forwarding moves ownership into the bytes: the sender's block lets go of the object.
    const qvMemory::Buffer forwarded = environment.serializeScriptObject(environment.getVar("value"), true);
    ASSERT_EQ(forwarded.getSize(), 32u);
    EXPECT_EQ(forwarded[1], 1);
    // The first forward already took the ownership, so writing the same value again yields a
    // borrowed record.
    const qvMemory::Buffer again = environment.serializeScriptObject(environment.getVar("value"), true);
    EXPECT_EQ(again[1], 0);
    // Drops the value on both sides and collects. Nothing may die, because by now neither
    // environment owns the camera; the forwarded bytes do.
    environment.setVar("value", ScriptObjectReference());
    receiver.setVar("value", ScriptObjectReference());
    environment.requestGarbageCollection();
    receiver.requestGarbageCollection();
    EXPECT_EQ(cameraDeaths, 0);

    // The first read takes ownership, later reads borrow: the object dies once.
    rebuild(forwarded);
    const ScriptObjectReference second =
        receiver.deserializeScriptObject(qvMemory::BufferView<unsigned char>(forwarded.getData(), forwarded.getSize()));
    ASSERT_EQ(second.getType(), SCRIPT_OBJECT);
    receiver.setVar("copy", second);
    EXPECT_TRUE(check("value.id == 7 and copy.id == 7"));
    receiver.setVar("value", ScriptObjectReference());
    receiver.requestGarbageCollection();
    EXPECT_EQ(cameraDeaths, 1);
    // At this point "copy" refers to a camera that is gone, since a borrowed value does not keep
    // it alive. It is dropped without being read again.
    receiver.setVar("copy", ScriptObjectReference());
}

TEST_F(LuaSerializerTest, TypeNamesAreReadWithoutRunningScripts)
{
    // A script can drop "__name" and give the metatable an __index that answers a longer name each time: the
    // measuring and the writing pass must see the same name, so neither runs script code.
    const qvMemory::Buffer bytes = serialize("value = qvGraphics.Camera.new() calls = 0 "
                                             "local mt = getmetatable(value) mt.__name = nil "
                                             "setmetatable(mt, { __index = function(t, k) calls = calls + 1 "
                                             "return string.rep('x', calls * 100) end })");
    // Without a readable name the record shrinks to 4 bytes of header and the 8-byte pointer.
    ASSERT_EQ(bytes.getSize(), 12u);
    EXPECT_EQ(bytes[0], 'u');
    EXPECT_EQ(bytes[2], 0);
    // The script set the counter to 0. The default of -1 would show if the variable were missing,
    // so 0 proves that __index never ran.
    EXPECT_EQ(environment.getVar("calls", -1), 0);
    // The edited metatable belongs to the type and not to one object, so its name is put back
    // before the test ends.
    EXPECT_TRUE(run("local mt = getmetatable(value) setmetatable(mt, nil) mt.__name = 'qvGraphics.Camera'",
                    "restore"));
}

TEST_F(LuaSerializerTest, ForeignPointersAndUnknownTypes)
{
    // A record whose pointer this process never wrote rebuilds nothing.
    qvMemory::Buffer forged(12);
    forged[0] = 'u';
    // The address belongs to a living Camera, so a check for null would not refuse it; what counts
    // is that no writer ever put it into bytes.
    Camera local;
    Camera* address = &local;
    std::memcpy(forged.getData() + 4, &address, sizeof(void*));
    EXPECT_EQ(receiver.deserializeScriptObject(qvMemory::BufferView<unsigned char>(forged.getData(), 12))
                  .getInterpreterReference(),
              nullptr);

    // A type the receiver does not know leaves the block without metatable.
    Environment bare;
    bare.setEnvironmentFor(INTERPRETER::LUA);
    const qvMemory::Buffer bytes = serialize("value = qvGraphics.Camera.new() value.id = 3");
    const ScriptObjectReference rebuilt =
        bare.deserializeScriptObject(qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()));
    bare.setVar("value", rebuilt);
    // A null name asks for an object of whatever type and finds the pointer. The lookup by name
    // fails, because the block has no type to compare with.
    EXPECT_NE(bare.getObject("value", qvMemory::StringView()), nullptr);
    EXPECT_EQ(bare.getObject("value", "qvGraphics.Camera"), nullptr);
}

TEST_F(LuaSerializerTest, MalformedInputNeitherCrashesNorUnbalances)
{
    const qvMemory::Buffer valid = serialize(
        "value = { 1, 'two', { k = true, n = 2.5 }, cam = qvGraphics.Camera.new(), s = 'text' }");
    ASSERT_GT(valid.getSize(), 8u);
    const std::vector<unsigned char> whole = bytesOf(valid);

    std::vector<std::vector<unsigned char>> inputs;
    // Cuts the valid record at each length from 1 to one byte short, so the end falls inside tags,
    // names, numbers and pointers as well as between records.
    for (size_t size = 1; size < whole.size(); ++size)
        inputs.emplace_back(whole.begin(), whole.begin() + static_cast<long>(size));
    inputs.push_back({'x', 0, 0, 0});
    inputs.push_back({'{', 0, 0, 0, 'Q', 0, 0, 0, '}', 0, 0, 0});
    // A key without a value, a value without a key, two keys in a row, a NaN key.
    inputs.push_back({'{', 0, 0, 0, 'k', 'a', 0, 0, '}', 0, 0, 0});
    inputs.push_back({'{', 0, 0, 0, 'b', 1, 0, 0, '}', 0, 0, 0});
    inputs.push_back({'{', 0, 0, 0, 'k', 'a', 0, 0, 'k', 'b', 0, 0, 'b', 1, 0, 0, '}', 0, 0, 0});
    // Lua raises an error when a table is indexed with NaN for writing, so the reader has to catch
    // such a key before it stores the entry.
    std::vector<unsigned char> nanKey = {'{', 0, 0, 0, 'i', 0, 0, 0};
    const double nan = std::nan("");
    nanKey.insert(nanKey.end(), reinterpret_cast<const unsigned char*>(&nan),
                  reinterpret_cast<const unsigned char*>(&nan) + 8);
    nanKey.insert(nanKey.end(), {'b', 1, 0, 0, '}', 0, 0, 0});
    inputs.push_back(nanKey);
    // Text without its NUL, and a table nested past any reasonable depth.
    inputs.push_back({'s', 'a', 'b', 'c'});
    inputs.push_back({'{', 0, 0, 0, 'k', 'a', 'b', 'c', 'd', 'e', 'f', 'g'});
    std::vector<unsigned char> deep;
    // Each round adds 16 bytes: an opening and the number key 0, whose value is the table opened
    // by the next round. No table is ever closed.
    for (int i = 0; i < 1000; ++i)
        deep.insert(deep.end(), {'{', 0, 0, 0, 'i', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    inputs.push_back(deep);

    for (const std::vector<unsigned char>& input : inputs)
    {
        const ScriptObjectReference value =
            receiver.deserializeScriptObject(qvMemory::BufferView<unsigned char>(
                const_cast<unsigned char*>(input.data()), input.size()));
        EXPECT_EQ(lua_gettop(receiverState()), receiverTop);
        // Short scalar records stand for nil; anything malformed gives no value at all.
        receiver.setVar("value", value);
        EXPECT_FALSE(receiver.isVarSet("value")) << input.size();
    }
    // After all the bad inputs the same receiver still has to read the intact record.
    EXPECT_EQ(rebuild(valid), SCRIPT_OBJECT);
    EXPECT_TRUE(check("value[2] == 'two' and value[3].n == 2.5 and value.cam ~= nil and value.s == 'text'"));
}
