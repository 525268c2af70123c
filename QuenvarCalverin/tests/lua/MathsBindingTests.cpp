/*
 * Runs short Lua scripts against the bound vectors, quaternions and matrices and compares what
 * they leave in result with a text, or their error message where a row is marked FAILS. A row
 * travels from the table through the parameterized test into check, which runs it behind the
 * shared helper code of ROUND. The helpers are locals, so they and the row have to form one chunk.
 * That chunk must also stay on a single line: the expected messages begin with "Error l.1", and a
 * line break in the helpers or before the failing call would change the number.
 */
#include "LuaBindingFixture.h"

using namespace qvCalverinTests;

namespace
{
    // r rounds to three decimals, so that rotations compare without float noise (and without "-0").
    constexpr const char* ROUND = "local function r(x) return math.floor(x * 1000 + 0.5) / 1000 end "
                                  "local V, Q, M = qvMaths.Vector, qvMaths.Quaternion, qvMaths.Matrix ";

    // The text is compared character by character, so the tabs and the space after the comma that
    // ends each of the first three rows count. The last row has neither comma nor space before its
    // line break. Components are printed with six decimals, also when they are whole numbers.
    constexpr const char IDENTITY_TEXT[] = "Mat\n(\n"
                                           "\t1.000000, 0.000000, 0.000000, 0.000000, \n"
                                           "\t0.000000, 1.000000, 0.000000, 0.000000, \n"
                                           "\t0.000000, 0.000000, 1.000000, 0.000000, \n"
                                           "\t0.000000, 0.000000, 0.000000, 1.000000\n)";
}

// Matrices are filled row by row, and get, set, getRow1 and getCol3 count from 0 while _m counts
// from 1: set(5, 1, 2) is read back as _m[2][3]. Setting outside the four rows and columns changes
// nothing, and reading there gives 0. newMat2 and newMat3 complete the matrix with the identity,
// so newMat2(1, 2, 3, 4) has the determinant 1 * 4 - 2 * 3 = -2 in both sizes. A position sits in
// the last column, hence get(0, 3) is 4 after setPositionComponent(4, 5, 6). Vector equality has
// no tolerance: 1.0000001192092896, the next float after 1, already differs.
const Snippet MATHS_SNIPPETS[] = {
    // Construction and text forms.
    {"result = tostring(V.new())",
     "Vec(0.000000, 0.000000, 0.000000, 0.000000)"},
    {"result = tostring(Q.new())",
     "Quat(0.000000, 0.000000, 0.000000, 1.000000)"},
    {"result = tostring(M.new())",
     IDENTITY_TEXT},
    {"result = tostring(V.newVec2(1, 2)) .. tostring(V.newVec3(1, 2, 3))",
     "Vec(1.000000, 2.000000, 0.000000, 1.000000)Vec(1.000000, 2.000000, 3.000000, 1.000000)"},
    {"result = tostring(V.newVec4(-1.5, 2, 3, 4))",
     "Vec(-1.500000, 2.000000, 3.000000, 4.000000)"},
    // Components are attributes.
    {"local v = V.new() v._x = 2.5 v._w = 7 result = v._x .. ' ' .. v._y .. ' ' .. v._w",
     "2.5 0 7"},
    {"local q = Q.newQuat4(1, 2, 3, 4) q._y = 9 result = tostring(q)",
     "Quat(1.000000, 9.000000, 3.000000, 4.000000)"},
    // Lengths, distances and dots, as methods and as static functions.
    {"local v = V.newVec4(1, 2, 2, 4) result = v:getLengthVec3() .. ' ' .. v:getLengthVec4() .. ' ' .. " "v:getLengthSquaredVec2()",
     "3 5 5"},
    {"local a, b = V.newVec3(0, 0, 0), V.newVec3(3, 4, 12) result = a:getDistanceVec2(b) .. ' ' .. " "V.distanceVec3(a, b) .. ' ' .. V.distanceSquaredVec2(a, b) .. ' ' .. a:getDistanceSquaredVec4(b)",
     "5 13 25 169"},
    {"local a, b = V.newVec4(1, 2, 3, 4), V.newVec4(5, 6, 7, 8) result = a:dotProductVec2(b) .. ' ' .. " "V.dotVec3(a, b) .. ' ' .. V.dotVec4(a, b)",
     "17 38 70"},
    // In place: the receiver itself comes back; the copies leave it alone.
    {"local v = V.newVec3(3, 0, 4) local n = v:normalizeVec3() n._y = 1 result = tostring(rawequal(n, v)) .. " "' ' .. r(v._x) .. ' ' .. v._y",
     "true 0.6 1"},
    {"local v = V.newVec3(3, 0, 4) local n = v:getNormalizedVec3() result = tostring(rawequal(n, v)) .. ' ' .. " "v._x .. ' ' .. r(n._z)",
     "false 3 0.8"},
    {"local x, y = V.newVec3(1, 0, 0), V.newVec3(0, 1, 0) result = tostring(x:getCrossVec3(y)) .. " "tostring(V.crossVec3(y, x)) .. tostring(rawequal(x:setAsCrossVec3(y), x)) .. tostring(x)",
     "Vec(0.000000, 0.000000, 1.000000, 1.000000)Vec(0.000000, 0.000000, -1.000000, 1.000000)true" "Vec(0.000000, 0.000000, 1.000000, 1.000000)"},
    // Operators: component-wise, of the receiver's own type only.
    {"local a, b = V.newVec4(1, 2, 3, 4), V.newVec4(2, 3, 4, 5) result = tostring(a * b) .. tostring(b - a) .. " "tostring(a + b) .. tostring(b / a)",
     "Vec(2.000000, 6.000000, 12.000000, 20.000000)Vec(1.000000, 1.000000, 1.000000, 1.000000)" "Vec(3.000000, 5.000000, 7.000000, 9.000000)Vec(2.000000, 1.500000, 1.333333, 1.250000)"},
    {"local q = Q.newQuat4(1, 2, 3, 4) local s = q + q result = s.__name .. ' ' .. tostring(s) .. ' ' .. " "(q - q).__name .. ' ' .. (q / q).__name",
     "qvMaths.Vector Vec(2.000000, 4.000000, 6.000000, 8.000000) qvMaths.Vector qvMaths.Vector"},
    {"local p = Q.newQuat4(1, 0, 0, 0) * Q.newQuat4(0, 1, 0, 0) result = p.__name .. ' ' .. tostring(p)",
     "qvMaths.Quaternion Quat(0.000000, 0.000000, 1.000000, 0.000000)"},
    {"local v = V.newVec4(1, 0, 0, 0) result = tostring(v == V.newVec4(1, 0, 0, 0)) .. ' ' .. " "tostring(v == V.newVec4(1.0000001192092896, 0, 0, 0)) .. ' ' .. tostring(Q.new() == Q.new())",
     "true false true"},
    // Rotations.
    {"local q = Q.new():setFromAxisAngle(V.newVec3(0, 0, 1), qvMaths.MathConstants.PI_OVER_2) " "local v = V.newVec3(1, 0, 0) local w = q:apply(v) result = tostring(rawequal(w, v)) .. ' ' .. r(v._x) " ".. ' ' .. r(v._y) .. ' ' .. r(v._z)",
     "true 0 1 0"},
    {"local q = Q.new():setFromAxisAngle(V.newVec3(0, 0, 1), qvMaths.MathConstants.PI_OVER_2) " "local v = V.newVec3(1, 0, 0) local t = q:transform(v) result = v._x .. ' ' .. r(t._x) .. ' ' .. r(t._y)",
     "1 0 1"},
    {"local q = Q.new() result = tostring(rawequal(q:setFromEuler(V.new()), q)) .. " "tostring(rawequal(q:setFromOrientationMatrix(M.new()), q)) .. " "tostring(rawequal(q:setFromTransformationMatrix(M.new()), q)) .. tostring(q:getAsEulerAngles() == V.new())",
     "truetruetruetrue"},
    // Matrices: blocks, rows and columns, elements.
    {"local m = M.newMat2(1, 2, 3, 4) result = m:get(0, 0) .. m:get(0, 1) .. m:get(1, 0) .. m:get(1, 1) .. " "m:get(2, 2) .. m:get(3, 3) .. m:get(0, 2) .. m:get(3, 0)",
     "12341100"},
    {"local m = M.newMat3(1, 2, 3, 4, 5, 6, 7, 8, 9) result = m:get(2, 2) .. m:get(1, 0) .. m:get(3, 3) .. m:get(0, 3)",
     "9410"},
    {"local m = M.newMat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) result = tostring(m:getRow1()) .. " "tostring(m:getCol3()) .. m:getTraceMat4() .. ' ' .. m:getTraceMat2()",
     "Vec(5.000000, 6.000000, 7.000000, 8.000000)Vec(4.000000, 8.000000, 12.000000, 16.000000)34 7"},
    {"local m = M.new() local same = m:set(5, 1, 2) result = m:get(1, 2) .. ' ' .. m._m[2][3] .. ' ' .. " "tostring(rawequal(same, m))",
     "5 5 true"},
    {"local m = M.new() m:set(5, 4, 0) m:set(5, 0, -1) result = tostring(m == M.new()) .. ' ' .. m:get(4, 0)",
     "true 0"},
    {"local m = M.newMat2(1, 2, 3, 4) result = m:getDeterminantMat2() .. ' ' .. m:getDeterminantMat4() .. ' ' .. " "M.newMat2(2, 0, 0, 4):getInverseMat2():get(1, 1)",
     "-2 -2 0.25"},
    {"local m = M.newMat4(2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 8, 3, 0, 0, 0, 1) local i = m:getInverseMat4() " "result = tostring(m * i == M.new()) .. ' ' .. tostring(rawequal(m:inverseMat4(), m)) .. ' ' .. " "tostring(m == i) .. ' ' .. tostring(rawequal(m:transpose():inverseMat3(), m))",
     "true true true true"},
    {"local m = M.newMat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) local t = m:getTranspose() " "result = t:get(0, 3) .. ' ' .. m:get(0, 3) .. ' ' .. (m + t):get(0, 3) .. ' ' .. (m - t):get(3, 0) .. ' ' .. " "(m * M.new() == m and 'same' or 'changed')",
     "13 4 17 9 same"},
    // Decomposition fills its three arguments and returns nothing.
    {"local m = M.new():setToTransformation(V.newVec3(1, 2, 3), Q.new(), V.newVec3(2, 2, 2)) " "local p, o, s = V.new(), M.new(), V.new() local count = select('#', m:getDecomposed(p, o, s)) " "result = count .. ' ' .. p._x .. p._y .. p._z .. ' ' .. s._x .. s._y .. s._z .. ' ' .. tostring(o == M.new()) " ".. ' ' .. tostring(m:getPositionComponent()) .. ' ' .. m:getScaleComponent()._y",
     "0 123 222 true Vec(1.000000, 2.000000, 3.000000, 1.000000) 2"},
    {"local m = M.new() result = tostring(rawequal(m:setPositionComponent(V.newVec3(4, 5, 6)), m)) .. " "m:get(0, 3) .. m:get(2, 3) .. tostring(rawequal(m:setScaleComponent(V.newVec3(2, 2, 2)), m)) .. " "tostring(rawequal(m:setOrientationComponent(Q.new()), m)) .. tostring(m:getOrientationComponent() == M.new())",
     "true46truetruetrue"},
    {"local m = M.new() result = tostring(rawequal(m:setToPerspectiveMatrix(1, 1, 0.1, 10), m)) .. " "tostring(rawequal(m:setToOrthographicMatrix(2, 2, 0, 1), m)) .. " "tostring(rawequal(m:setToViewMatrixDirection(V.new(), V.newVec3(0, 0, 1), V.newVec3(0, 1, 0)), m))",
     "truetruetrue"},
    // The matrix's own storage, rows of four floats counted from 1.
    {"local m = M.newMat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) local s = m._m " "result = s[1][1] .. ' ' .. s[4][4] .. ' ' .. s[1][4] .. ' ' .. s:size() .. ' ' .. s[2]:size() .. ' ' .. " "s.__name .. ' ' .. s[1].__name",
     "1 16 4 4 4 std.array_array_float_4_4 std.array_float_4"},
    {"local m = M.new() m._m[3][2] = 7 local b = M.newMat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) " "local g = m:get(2, 1) m._m = b._m result = g .. ' ' .. tostring(m == b) .. ' ' .. tostring(rawequal(m._m, b._m))",
     "7 true false"},
    // Operands of another kind are refused before any native code runs.
    {"local v = V.new() result = v * 2",
     "Error l.1 while calling __mul. Expected qvMaths.Vector, got number.", FAILS},
    {"local v = V.new() result = 2 * v",
     "Error l.1 while calling __mul. Expected qvMaths.Vector, got number.", FAILS},
    {"local q = Q.new() result = q * V.new()",
     "Error l.1 while calling __mul. Expected qvMaths.Quaternion, got userdata.", FAILS},
    {"result = M.new() * V.new()",
     "Error l.1 while calling __mul. Expected qvMaths.Matrix, got userdata.", FAILS},
    {"result = V.new() / M.new()",
     "Error l.1 while calling __div. Expected qvMaths.Vector, got userdata.", FAILS},
    // nil is refused wherever an object is declared.
    {"result = V.new():dotProductVec3(nil)",
     "Error l.1 while calling dotProductVec3. Expected qvMaths.Vector, got nil.", FAILS},
    {"result = V.new() + nil",
     "Error l.1 while calling __add. Expected qvMaths.Vector, got nil.", FAILS},
    {"result = Q.new():apply(nil)",
     "Error l.1 while calling apply. Expected qvMaths.Vector, got nil.", FAILS},
    {"local m = M.new() m._m = nil",
     "Error l.1 while calling _m. Expected std.array_array_float_4_4, got nil.", FAILS},
    {"result = M.new():getDecomposed(V.new(), nil, V.new())",
     "Error l.1 while calling getDecomposed. Expected qvMaths.Matrix, got nil.", FAILS},
    {"result = M.new():get('row', 0)",
     "Error l.1 while calling get. Expected int, got string.", FAILS},
};

// Adds nothing to SnippetTest but a name. GoogleTest ties the rows to the tests of exactly this
// class; with the base class used directly, each table would also be run by the tests written for
// the others, with the wrong helper code in front.
class MathsSnippetTest : public SnippetTest
{
};

// Many rows use rawequal to tell the receiver itself from a copy with equal components, which ==
// can't do. That separates normalizeVec3, which returns its receiver, from getNormalizedVec3,
// which returns a new vector. Rows that count results with select('#', ...) tell a call without
// results from one that returns nil. For the refused operators both orders are listed: in 2 * v
// the number has no __mul, so Lua takes the one of the right operand and passes the operands in
// their written order. The message is the same for both, as the binding names the number either
// way.
TEST_P(MathsSnippetTest, RunsAsExpected)
{
    // The helper r in ROUND is needed wherever a rotation leaves a tiny remainder. After a quarter
    // turn x may be about -0.00000004; times 1000 plus 0.5 is just below 0.5, which floors to 0
    // and prints as "0". Rows that don't call r compare values that are exact in a float, such as
    // 0.25 or whole numbers.
    check(GetParam(), ROUND);
}

// Each row becomes a test with a newly made fixture object, so one failing row doesn't keep the
// rest from running. The number in the test's name is the row's position in the table, counted
// from 0.
INSTANTIATE_TEST_SUITE_P(Maths, MathsSnippetTest, ::testing::ValuesIn(MATHS_SNIPPETS));
