/*
 * Runs Lua snippets against the qvExport binding, one test for each table row. A row holds the
 * source, the text expected from it and, for calls that must be refused, a failure flag. Most
 * sources set result themselves. Those that start by defining make and read get a common ending,
 * which tests that part of a tree or result keeps its owner alive and lets it go afterwards.
 */
#include "LuaBindingFixture.h"

using namespace qvCalverinTests;

namespace
{
    constexpr const char* ALIASES = "local N, J = qvExport.Node, qvExport.JsonExporter "
                                    "local weak = setmetatable({}, {__mode = 'v'}) ";
    // Keeps what make() returns, drops everything else, and tells whether weak.owner lived while it was kept
    // and went once it was dropped.
    constexpr const char* KEPT_PART = "local kept = make() collectgarbage() collectgarbage() local alive = weak.owner ~= nil "
                                      "local value = read(kept) kept = nil collectgarbage() collectgarbage() "
                                      "result = tostring(alive) .. ' ' .. value .. ' ' .. tostring(weak.owner == nil)";
}

// The results are joined into one string, so one comparison covers several calls. The extra
// parentheses in tostring((...)) cut a call to exactly one value, because tostring raises an error
// when it gets none. In C++ the doubled backslash hands Lua the escape \0, so that string has
// three bytes and its length shows that an embedded zero survives. Node nature reads 0 for a new
// node, 1 after a value, 2 after a member and 3 after an array element. A member key out of range
// is an empty string, hence "k||".
const Snippet EXPORT_SNIPPETS[] = {
    {"local n = N.new() n:setAsInt(5) result = n:getValueAsUint() .. ' ' .. n:getValueAsInt() .. ' ' .. "
     "tostring(n:getNodeValueType() == qvExport.INT_TYPE) .. ' ' .. n:getNodeValueType() .. ' ' .. n:getNodeNature() .. "
     "' ' .. tostring(n:isValueTypeNumber())",
     "5 5 true 3 1 true"},
    {"local n = N.new() n:setAsUint(-2) local f = N.new() f:setAsFloat(1.5) local d = N.new() d:setAsDouble(0.1) "
     "local b = N.new() b:setAsBool(true) local s = N.new() s:setAsString('a\\0b') "
     "result = n:getValueAsInt() .. ' ' .. f:getValueAsFloat() .. ' ' .. f:getNodeValueType() .. ' ' .. d:getValueAsDouble() .. "
     "' ' .. d:getNodeValueType() .. ' ' .. tostring(b:getValueAsBool()) .. ' ' .. #s:getValueAsString() .. ' ' .. "
     "tostring(s:isValueTypeNumber()) .. ' ' .. N.new():getNodeNature()",
     "-2 1.5 7 0.1 8 true 3 false 0"},
    // One member per key: the second addMember finds the first one's node.
    {"local n = N.new() local a = n:addMember('k') local b = n:addMember('k') a:setAsInt(7) "
     "result = b:getValueAsInt() .. ' ' .. n:getMemberCount() .. ' ' .. n:getMemberKey(0) .. '|' .. n:getMemberKey(1) .. "
     "'|' .. n:getMemberKey(-1) .. ' ' .. n:getNodeNature()",
     "7 1 k|| 2"},
    // Paths and indices; anything missing or outside gives nil.
    {"local n = N.new() local b = n:addMember('a'):addMember('b') b:addElement():setAsInt(1) "
     "b:addElement():setAsString('two') result = n:getMemberValue('a.b[1]'):getValueAsString() .. ' ' .. "
     "tostring((n:getMemberValue('a.c'))) .. ' ' .. b:getArraySize() .. ' ' .. tostring((b:getArrayElement(2))) .. ' ' .. "
     "tostring((b:getArrayElement(-1))) .. ' ' .. n:getMemberValueIndex(0):getMemberCount() .. ' ' .. "
     "tostring((n:getMemberValueIndex(1))) .. ' ' .. b:getArrayElement(0):getValueAsInt() .. ' ' .. b:getNodeNature()",
     "two nil 2 nil nil 1 nil 1 3"},
    // The text written for a tree reads back as a tree that writes the same text.
    {"local n = N.new() n:addMember('s'):setAsString('text') n:addMember('i'):setAsInt(-4) "
     "n:addMember('d'):setAsDouble(2.25) n:addMember('b'):setAsBool(false) local a = n:addMember('a') "
     "a:addElement():setAsInt(1) a:addElement():addMember('x'):setAsString('y') local text = J.exportTreeIntoString(n) "
     "local r = J.importIntoTree(text) result = tostring(J.exportTreeIntoString(r._tree) == text) .. ' ' .. "
     "tostring(r._error._activated) .. ' ' .. r._tree:getMemberValue('a[1].x'):getValueAsString() .. ' ' .. "
     "r._tree:getMemberValue('d'):getValueAsDouble() .. ' ' .. tostring(text:find('\\n    \"s\"') ~= nil)",
     "true false y 2.25 true"},
    {"local r = J.importIntoTree('{\"a\": ') local e = r._error result = tostring(r._tree) .. ' ' .. "
     "tostring(e._activated) .. ' ' .. e._errorDesc .. ' ' .. tostring(#e._errorInfo > 0) .. ' ' .. type(e._index)",
     "nil true Parsing error true number"},
    {"local r = J.importIntoTree('') result = r._error._errorDesc .. ' ' .. tostring(r._tree) .. ' ' .. "
     "tostring(r._error._activated)",
     "Empty tree sources nil true"},
    // Attributes are read only.
    {"local r = J.importIntoTree('[]') r._tree = nil r._error._errorDesc = 'x' result = tostring(r._tree ~= nil) .. "
     "' [' .. r._error._errorDesc .. ']'",
     "true []"},
    // A node kept after its tree's owner was dropped keeps that owner, and reads valid memory.
    {"local function make() local r = J.importIntoTree('{\"a\": {\"b\": [1, 22]}}') weak.owner = r "
     "return r._tree:getMemberValue('a.b') end local function read(b) return b:getArrayElement(1):getValueAsInt() end ",
     "true 22 true"},
    {"local function make() local n = N.new() weak.owner = n local m = n:addMember('x'):addElement() m:setAsInt(9) "
     "return m end local function read(m) return m:getValueAsInt() end ",
     "true 9 true"},
    {"local function make() local r = J.importIntoTree('[') weak.owner = r return r._error end "
     "local function read(e) return e._errorDesc end ",
     "true Parsing error true"},
    // Arguments of the wrong kind, and nil objects, are refused before anything runs.
    {"N.new():addMember(nil)", "Error l.1 while calling addMember. Expected string, got nil.", FAILS},
    {"N.new():setAsInt('x')", "Error l.1 while calling setAsInt. Expected int, got string.", FAILS},
    {"N.new():getArrayElement({})", "Error l.1 while calling getArrayElement. Expected int, got table.", FAILS},
    {"J.exportTreeIntoString(nil)", "Error l.1 while calling exportTreeIntoString. Expected qvExport.Node, got nil.", FAILS},
    {"J.exportTreeIntoString(qvMaths.Vector.new())",
     "Error l.1 while calling exportTreeIntoString. Expected qvExport.Node, got userdata.", FAILS},
    {"J.importIntoTree(nil)", "Error l.1 while calling importIntoTree. Expected string, got nil.", FAILS},
    {"N.getNodeNature(nil)", "Error l.1 while calling getNodeNature. Expected qvExport.Node, got nil.", FAILS},
};

// A type of its own lets this table be instantiated apart from other suites built on SnippetTest.
class ExportSnippetTest : public SnippetTest
{
};

// The choice between the two kinds of row rests on how the source begins, so a new owner-keeping
// row must start with exactly "local function make()" and end with a space, since the common
// ending is appended without one.
TEST_P(ExportSnippetTest, RunsAsExpected)
{
    const Snippet& snippet = GetParam();
    // The owner-keeping cases define make and read; the others set result themselves.
    const std::string source = snippet.source;
    if (source.find("local function make()") == 0)
    {
        // The ending collects twice, because a finalizer run by one collection may release what
        // only the next can pick up. For the first such row it yields "true 22 true": the owner
        // lived while the part was kept, the value was read, and the owner went once the part was
        // dropped.
        const std::string full = source + KEPT_PART;
        // The snippet takes a plain pointer into full, so that string has to stay alive until
        // check returns.
        check(Snippet{full.c_str(), snippet.expected, snippet.fails}, ALIASES);
        return;
    }
    check(snippet, ALIASES);
}

// Rows are numbered from 0 in the test names, so a row inserted in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Export, ExportSnippetTest, ::testing::ValuesIn(EXPORT_SNIPPETS));
