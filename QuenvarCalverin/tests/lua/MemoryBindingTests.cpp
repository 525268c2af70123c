/*
 * Exercises the memory types scripts can reach: byte buffers, casts that see their own storage as
 * typed elements, views that look into a buffer made elsewhere, and the fixed float arrays. A
 * write through a view is checked by reading the bytes of the buffer underneath, which shows that
 * both share one memory. Further rows expect an error for indices, counts and offsets outside that
 * memory, and the last ones check that an element or view keeps its container alive. The rows are
 * run one by one through check, with the aliases placed in front.
 */
#include "LuaBindingFixture.h"

using namespace qvCalverinTests;

namespace
{
    constexpr const char* MEMORY_ALIASES = "local B, V = qvMemory.Buffer, qvMaths.Vector ";
}

// A buffer keeps the low 8 bits: 300 - 256 = 44, and -1 becomes 255. A view counts whole elements,
// so 10 bytes hold two floats, and v[1] = 1 writes 0 0 128 63 to bytes 4 to 7. Such byte values
// assume a little-endian machine. subView takes its offset and count in elements; a count of 0
// means the rest, and a larger one is cut. For 16 bytes seen as ints, (1, 0), (1, 2), (1, 10), (4,
// 0) and (0, 0) give 3, 2, 3, 0 and 4. Offset 4 is an empty view, offset 5 an error.
const Snippet MEMORY_SNIPPETS[] = {
    // The byte buffer: zeroed, low 8 bits written, its whole size copied out.
    {"local b = B.new(4) b[0] = 300 b[3] = -1 result = b[0] .. ' ' .. b[1] .. ' ' .. b[3] .. ' ' .. #b:getData() .. ' ' "
     ".. b:getSize()",
     "44 0 255 4 4"},
    {"local b = B.fromString('ab\\0c') result = b:getSize() .. ' ' .. b[2] .. ' ' .. b:getData():byte(4) .. ' ' .. "
     "tostring(b:getData() == 'ab\\0c')",
     "4 0 99 true"},
    {"local b = B.new(0) result = b:getSize() .. ' ' .. #b:getData() .. ' ' .. B.fromString(''):getSize()", "0 0 0"},
    // Casts: the buffer seen as elements of another size.
    {"local c = qvMemory.BufferCastFloat.new(3) result = c:getSize() .. ' ' .. #c:getData() .. ' ' .. c[2]", "3 12 0"},
    {"local c = qvMemory.BufferCastInt.new(2) c[0] = 2.7 c[1] = -3 result = c[0] .. ' ' .. c[1] .. ' ' .. "
     "c:getData():byte(5)",
     "2 -3 253"},
    {"local c = qvMemory.BufferCastDouble.new(2) c[1] = 0.1 result = c[1] .. ' ' .. #c:getData()", "0.1 16"},
    {"local c = qvMaths.BufferCastVector.new(2) local e = c[1] local zero = tostring(e) e._x = 1 local d = c:getData() "
     "result = zero .. ' ' .. #d .. ' ' .. d:byte(16) .. ' ' .. table.concat({d:byte(17, 20)}, ' ') .. ' ' .. d:byte(21)",
     "Vec(0.000000, 0.000000, 0.000000, 0.000000) 32 0 0 0 128 63 0"},
    {"local c = qvMaths.BufferCastVector.new(2) c[0] = V.newVec4(1, 2, 3, 4) result = tostring(c[0]) .. ' ' .. "
     "c[0].__name .. ' ' .. tostring(c[1])",
     "Vec(1.000000, 2.000000, 3.000000, 4.000000) qvMaths.Vector Vec(0.000000, 0.000000, 0.000000, 0.000000)"},
    // Views: a window onto the buffer's bytes, whole elements only.
    {"local b = B.new(10) local v = qvMemory.BufferViewFloat.view(b) v[1] = 1 result = v:getSize() .. ': ' .. "
     "table.concat({b[3], b[4], b[5], b[6], b[7], b[8]}, ' ') .. ' ' .. #v:getData()",
     "2: 0 0 0 128 63 0 8"},
    {"local b = B.new(16) local V = qvMemory.BufferViewInt result = V.subView(b, 1, 0):getSize() .. "
     "V.subView(b, 1, 2):getSize() .. V.subView(b, 1, 10):getSize() .. V.subView(b, 4, 0):getSize() .. "
     "V.subView(b, 0, 0):getSize()",
     "32304"},
    {"local b = B.fromString('\\1\\0\\0\\0\\2\\0\\0\\0\\3\\0\\0\\0') local s = qvMemory.BufferViewInt.subView(b, 1, 1) "
     "s[0] = 9 result = s[0] .. ' ' .. b[4] .. ' ' .. b[8] .. ' ' .. s:getData():byte(1)",
     "9 9 3 9"},
    {"local b = B.new(2) local v = qvMemory.BufferView.view(b) v[1] = 513 result = b[1] .. ' ' .. v[1]", "1 1"},
    {"local b = B.new(32) local v = qvMaths.BufferViewVector.subView(b, 1, 1) v[0]._y = 1 result = v:getSize() .. ' ' "
     ".. b[22] .. ' ' .. b[23] .. ' ' .. v[0].__name",
     "1 128 63 qvMaths.Vector"},
    {"local d = qvMemory.BufferViewDouble.view(B.new(20)) d[1] = 2 result = d:getSize() .. ' ' .. d[1]", "2 2"},
    // The fixed arrays count from 1.
    {"local a = std.array_float_4.new() a[1] = 3 a[4] = 4 result = a:size() .. ' ' .. a[1] .. a[2] .. a[4]", "4 304"},
    {"local a = std.array_array_float_4_4.new() local row = std.array_float_4.new() row[2] = 5 a[3] = row "
     "row[2] = 6 result = a:size() .. ' ' .. a[3][2] .. ' ' .. a[1][1]",
     "4 5 0"},
    // A cast is not a buffer to the argument check, though it holds one.
    {"result = qvMemory.BufferViewFloat.view(qvMemory.BufferCastFloat.new(2))",
     "Error l.1 while calling view. Expected qvMemory.Buffer, got userdata.", FAILS},
    {"result = qvMemory.BufferViewFloat.view(nil)", "Error l.1 while calling view. Expected qvMemory.Buffer, got nil.",
     FAILS},
    {"local c = qvMaths.BufferCastVector.new(1) c[0] = nil",
     "Error l.1 while calling qvMaths.BufferCastVector. Expected qvMaths.Vector, got nil.", FAILS},
    {"local a = std.array_array_float_4_4.new() a[1] = nil",
     "Error l.1 while calling std.array_array_float_4_4. Expected std.array_float_4, got nil.", FAILS},
    // Indices outside the elements read and write nothing.
    {"result = B.new(4)[4]", "Index 4 is outside the 4 elements of qvMemory.Buffer.", FAILS},
    {"result = B.new(4)[-1]", "Index -1 is outside the 4 elements of qvMemory.Buffer.", FAILS},
    {"B.new(0)[0] = 1", "Index 0 is outside the 0 elements of qvMemory.Buffer.", FAILS},
    {"result = B.new(4)[1e12]", "Index 2147483647 is outside the 4 elements of qvMemory.Buffer.", FAILS},
    {"qvMemory.BufferCastFloat.new(3)[3] = 1", "Index 3 is outside the 3 elements of qvMemory.BufferCastFloat.", FAILS},
    {"result = qvMemory.BufferCastDouble.new(1)[-2147483648]",
     "Index -2147483648 is outside the 1 elements of qvMemory.BufferCastDouble.", FAILS},
    {"result = qvMaths.BufferCastVector.new(2)[2]", "Index 2 is outside the 2 elements of qvMaths.BufferCastVector.",
     FAILS},
    {"qvMemory.BufferViewInt.view(B.new(7))[1] = 1", "Index 1 is outside the 1 elements of qvMemory.BufferViewInt.",
     FAILS},
    {"result = qvMemory.BufferViewInt.subView(B.new(16), 1, 2)[2]",
     "Index 2 is outside the 2 elements of qvMemory.BufferViewInt.", FAILS},
    {"result = qvMemory.BufferView.subView(B.new(4), 4, 0)[0]", "Index 0 is outside the 0 elements of qvMemory.BufferView.",
     FAILS},
    {"result = std.array_float_4.new()[0]", "Index 0 is outside the 4 elements of std.array_float_4.", FAILS},
    {"std.array_float_4.new()[5] = 1", "Index 5 is outside the 4 elements of std.array_float_4.", FAILS},
    {"result = qvMaths.Matrix.new()._m[5]", "Index 5 is outside the 4 elements of std.array_array_float_4_4.", FAILS},
    // Sizes, counts and offsets that name no memory.
    {"result = B.new(-1)", "qvMemory.Buffer.new: the count -1 is negative.", FAILS},
    {"result = qvMemory.BufferCastInt.new(-5)", "qvMemory.BufferCastInt.new: the count -5 is negative.", FAILS},
    {"result = qvMaths.BufferCastVector.new(-2147483648)",
     "qvMaths.BufferCastVector.new: the count -2147483648 is negative.", FAILS},
    {"result = qvMemory.BufferViewInt.subView(B.new(16), -1, 0)",
     "qvMemory.BufferViewInt.subView: the offset -1 is negative.", FAILS},
    {"result = qvMemory.BufferViewInt.subView(B.new(16), 0, -1)",
     "qvMemory.BufferViewInt.subView: the count -1 is negative.", FAILS},
    {"result = qvMemory.BufferViewInt.subView(B.new(16), 5, 0)",
     "qvMemory.BufferViewInt.subView: the offset 5 is beyond the 4 elements of the buffer.", FAILS},
    // What a script keeps of a container keeps the container: it is collected only once that part goes too.
    {"local weak = setmetatable({}, {__mode = 'v'}) "
     "local function make() local b = B.fromString('\\7\\0\\0\\0') weak.owner = b return qvMemory.BufferViewInt.view(b) end "
     "local kept = make() collectgarbage() collectgarbage() local alive = weak.owner ~= nil local value = kept[0] "
     "kept = nil collectgarbage() collectgarbage() result = tostring(alive) .. ' ' .. value .. ' ' .. tostring(weak.owner == nil)",
     "true 7 true"},
    {"local weak = setmetatable({}, {__mode = 'v'}) "
     "local function make() local m = qvMaths.Matrix.newMat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) "
     "weak.owner = m return m._m[2] end "
     "local kept = make() collectgarbage() collectgarbage() local alive = weak.owner ~= nil kept[4] = 80 "
     "local value = kept[3] .. kept[4] kept = nil collectgarbage() collectgarbage() "
     "result = tostring(alive) .. ' ' .. value .. ' ' .. tostring(weak.owner == nil)",
     "true 780 true"},
    {"local weak = setmetatable({}, {__mode = 'v'}) "
     "local function make() local c = qvMaths.BufferCastVector.new(2) c[1] = V.newVec4(1, 2, 3, 4) weak.owner = c "
     "return c[1] end "
     "local kept = make() collectgarbage() collectgarbage() local alive = weak.owner ~= nil local value = kept._w "
     "kept = nil collectgarbage() collectgarbage() result = tostring(alive) .. ' ' .. value .. ' ' .. tostring(weak.owner == nil)",
     "true 4 true"},
    {"local weak = setmetatable({}, {__mode = 'v'}) "
     "local function make() local b = B.new(32) weak.owner = b local v = qvMaths.BufferViewVector.view(b) "
     "v[1]._z = 5 return v[1] end "
     "local kept = make() collectgarbage() collectgarbage() local alive = weak.owner ~= nil local value = kept._z "
     "kept = nil collectgarbage() collectgarbage() result = tostring(alive) .. ' ' .. value .. ' ' .. tostring(weak.owner == nil)",
     "true 5 true"},
};

// A separate class so that GoogleTest runs this table with the aliases for memory and not with the
// helpers of another suite.
class MemorySnippetTest : public SnippetTest
{
};

// The lifetime rows at the end of the table make a container inside a function and return only a
// part of it, so the part is all that can keep it alive. A table with weak values watches the
// container without holding it. First it must still be there after collecting, then gone once kept
// is nil. Collecting twice leaves room for a container that is released only when its part has
// been finalized. In the matrix row, kept is the second row, 5 6 7 8; after kept[4] = 80 the third
// and fourth values read "780".
TEST_P(MemorySnippetTest, RunsAsExpected)
{
    // The check also covers the conversion of indices: 1e12 doesn't fit an int and arrives as
    // 2147483647, so the message shows that number and not the one written in the script.
    check(GetParam(), MEMORY_ALIASES);
}

// The table is an ordinary array, and ValuesIn takes its length from the type. A new row therefore
// needs no further change, but it shifts the numbers in the names of the tests behind it.
INSTANTIATE_TEST_SUITE_P(Memory, MemorySnippetTest, ::testing::ValuesIn(MEMORY_SNIPPETS));
