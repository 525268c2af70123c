// Script calls through the engine's bindings beside the same operations written as plain C functions over
// full userdata with a metatable: what the interpreter-neutral layer costs per call.

#include <QuenvarCalverin/lua/LuaEngine.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Quaternion.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarScripts/lua/LuaCompat.h>

#include <testSupport/nullGraphics/NullLibraryProbe.h>
#include <testSupport/nullGraphics/NullRendererStart.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>

namespace
{
    // Operations in one timed run, used to turn runs into items. Scripts cannot see this constant,
    // so the literal 1000 in the call strings and in the lookup and node loops has to change along
    // with it.
    constexpr int CALLS = 1000;

    // The loops both sides run; only the vocabularies behind "V", "M" and "Q" differ.
    constexpr const char* LOOPS = "local V, M, Q = ... "
                                  "function addLoop(n) local a, b = V.newVec4(1, 2, 3, 4), V.newVec4(5, 6, 7, 8) "
                                  "local c for i = 1, n do c = a + b end return c end "
                                  "function dotLoop(n) local a, b = V.newVec4(1, 2, 3, 4), V.newVec4(5, 6, 7, 8) "
                                  "local s = 0 for i = 1, n do s = s + a:dotProductVec3(b) end return s end "
                                  "function productLoop(n) local a = M.newMat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) "
                                  "local b = M.newMat4(2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1) "
                                  "local c for i = 1, n do c = a * b end return c end "
                                  "function rotateLoop(n) local q, v = Q.newQuat4(0, 0.6, 0, 0.8), V.newVec4(1, 2, 3, 0) "
                                  "local r for i = 1, n do r = q:transform(v) end return r end";

    // The engine's side: an environment that LuaEngine::initialize set up, the loop run as a script.
    class BoundLoops
    {
    public:
        BoundLoops()
        {
            _environment.setEnvironmentFor(qvScripts::INTERPRETER::LUA);
            qvCalverin::lua::LuaEngine::initialize(&_environment);
            _define.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
            // A chunk's "..." cannot be filled from here, so the loops are wrapped in a function
            // called at once with the three engine tables. Those become the upvalues V, M and Q,
            // while addLoop and the others become globals that a later script in the same
            // environment can call.
            _define.setSources(
                (std::string("(function(...) ") + LOOPS + " end)(qvMaths.Vector, qvMaths.Matrix, qvMaths.Quaternion)").c_str());
            _define.load();
            _environment.execute(_define);
        }

        // The call names a global function that the constructor's script defines, so it only works
        // in this object's environment. Call this before run().
        void prepare(const char* call)
        {
            _call.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
            _call.setSources(call);
            _call.load();
        }

        // False means the script failed, which runLoop reports as an error of the benchmark.
        bool run() { return _environment.execute(_call); }

    protected:
        qvScripts::Environment& environment() { return _environment; }

    private:
        // Declared before the scripts, so it is destroyed after them.
        qvScripts::Environment _environment;
        qvScripts::Script _define;
        qvScripts::Script _call;
    };

    // The peer: a bare state, the vector as a full userdata whose metatable holds the two operations.
    constexpr const char* PLAIN_VECTOR = "PlainVector";

    // A value of another type raises a Lua error inside luaL_checkudata and does not come back as
    // null, so callers use the result directly. The block's first byte is the vector, as
    // pushVector placed it.
    qvMaths::Vector* checkVector(lua_State* state, int index)
    {
        return static_cast<qvMaths::Vector*>(luaL_checkudata(state, index, PLAIN_VECTOR));
    }

    // Leaves the new userdata on top of the stack, ready to be a function's result. The memory
    // belongs to the interpreter and is reclaimed by its collector. The metatable must already be
    // registered under PLAIN_VECTOR: otherwise nil is set in its place and checkVector rejects the
    // value later.
    qvMaths::Vector* pushVector(lua_State* state, const qvMaths::Vector& value)
    {
        void* block = lua_newuserdata(state, sizeof(qvMaths::Vector));
        auto* vector = new (block) qvMaths::Vector(value);
        luaL_getmetatable(state, PLAIN_VECTOR);
        // The metatable is on top and the userdata just below it, hence -2; the call pops the
        // metatable.
        lua_setmetatable(state, -2);
        return vector;
    }

    // Scripts call it with a dot, V.newVec4(1, 2, 3, 4), so no table comes first and the
    // components are arguments 1 to 4.
    int plainNewVec4(lua_State* state)
    {
        pushVector(state, qvMaths::Vector(static_cast<float>(luaL_checknumber(state, 1)),
                                          static_cast<float>(luaL_checknumber(state, 2)),
                                          static_cast<float>(luaL_checknumber(state, 3)),
                                          static_cast<float>(luaL_checknumber(state, 4))));
        return 1;
    }

    // Reached through "__add", which passes the left operand as argument 1 and the right one as
    // argument 2. Each addition allocates a new userdata, so the loop also measures allocation and
    // collection.
    int plainAdd(lua_State* state)
    {
        pushVector(state, *checkVector(state, 1) + *checkVector(state, 2));
        return 1;
    }

    // The colon in a:dotProductVec3(b) makes a argument 1 and b argument 2. The result is a plain
    // number, so unlike the addition this creates no userdata.
    int plainDot(lua_State* state)
    {
        lua_pushnumber(state, static_cast<double>(checkVector(state, 1)->dotProductVec3(*checkVector(state, 2))));
        return 1;
    }

    // Matrices and quaternions the same way: full userdata holding the value, each type with its metatable.
    constexpr const char* PLAIN_MATRIX = "PlainMatrix";
    // The registry name has to be the same where the metatable is made, where a value is pushed
    // and where it is checked.
    constexpr const char* PLAIN_QUATERNION = "PlainQuaternion";

    // The interpreter aligns a userdata's bytes for plain C types only: wider-aligned values sit at the first
    // suitably aligned address inside a block with room to spare.
    template <class T>
    T* alignedIn(void* block)
    {
        // Rounds up to the next multiple of the alignment, which is a power of two. With alignment
        // 16, address 1000 gives (1000 + 15) & ~15 = 1008, and 1008 stays 1008. At most alignof(T)
        // - 1 bytes are skipped, exactly the spare room pushValue asks for.
        const auto address = reinterpret_cast<uintptr_t>(block);
        return reinterpret_cast<T*>((address + alignof(T) - 1) & ~static_cast<uintptr_t>(alignof(T) - 1));
    }

    // The value is built at the aligned address, not at the start of the block. Nothing records
    // the offset: Lua does not move a userdata, so checkValue finds the same address by repeating
    // the calculation.
    template <class T>
    T* pushValue(lua_State* state, const char* metatable, const T& value)
    {
        auto* made = new (alignedIn<T>(lua_newuserdata(state, sizeof(T) + alignof(T) - 1))) T(value);
        luaL_getmetatable(state, metatable);
        lua_setmetatable(state, -2);
        return made;
    }

    // Only for values made by pushValue, whose padding it skips. The pointer leads into the
    // interpreter's memory, so it is good only while the userdata is reachable, for instance as an
    // argument on the stack.
    template <class T>
    T* checkValue(lua_State* state, int index, const char* metatable)
    {
        return alignedIn<T>(luaL_checkudata(state, index, metatable));
    }

    int plainNewMat4(lua_State* state)
    {
        // The matrix is pushed before the arguments are read. That is harmless because they are
        // addressed from the bottom of the stack, where 1 to 16 keep their places, and it lets the
        // elements be written straight into the userdata.
        qvMaths::Matrix* matrix = pushValue(state, PLAIN_MATRIX, qvMaths::Matrix());
        // Arguments come row by row and count from 1: row 2, column 3 is argument 2 * 4 + 3 + 1 =
        // 12.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                matrix->m[row][column] = static_cast<float>(luaL_checknumber(state, row * 4 + column + 1));
        return 1;
    }

    // The operand order is kept, since a matrix product depends on it. Both operands stay on the
    // stack while the result is allocated, so a collection at that moment cannot free them.
    int plainMatrixProduct(lua_State* state)
    {
        const auto* a = checkValue<qvMaths::Matrix>(state, 1, PLAIN_MATRIX);
        const auto* b = checkValue<qvMaths::Matrix>(state, 2, PLAIN_MATRIX);
        pushValue(state, PLAIN_MATRIX, *a * *b);
        return 1;
    }

    // The rotation loop passes 0, 0.6, 0, 0.8, whose squares add up to 0.36 + 0.64 = 1, a unit
    // quaternion.
    int plainNewQuat4(lua_State* state)
    {
        pushValue(state, PLAIN_QUATERNION,
                  qvMaths::Quaternion(static_cast<float>(luaL_checknumber(state, 1)), static_cast<float>(luaL_checknumber(state, 2)),
                                      static_cast<float>(luaL_checknumber(state, 3)), static_cast<float>(luaL_checknumber(state, 4))));
        return 1;
    }

    // Takes a quaternion and a vector and pushes a vector, so the state needs the metatables of
    // both types.
    int plainTransform(lua_State* state)
    {
        const auto* q = checkValue<qvMaths::Quaternion>(state, 1, PLAIN_QUATERNION);
        pushVector(state, q->transform(*checkVector(state, 2)));
        return 1;
    }

    // A metatable that is its own "__index", with the functions under their names.
    void plainType(lua_State* state, const char* name, std::initializer_list<std::pair<const char*, lua_CFunction>> functions)
    {
        // The new table stays on the stack when this function returns; callers either pass it on
        // as an argument or pop it.
        luaL_newmetatable(state, name);
        // lua_setfield pops the value it stores, so a copy goes into "__index" and the table
        // itself remains. One table thus serves twice: V.newVec4 reads it directly, and
        // a:dotProductVec3 reaches it through "__index".
        lua_pushvalue(state, -1);
        lua_setfield(state, -2, "__index");
        for (const auto& function : functions)
        {
            lua_pushcfunction(state, function.second);
            lua_setfield(state, -2, function.first);
        }
    }

    // A bare state with the standard libraries; the loops define their vocabulary in it.
    class PlainState
    {
    public:
        PlainState()
        : _state(luaL_newstate())
        {
            luaL_openlibs(_state);
        }
        ~PlainState() { lua_close(_state); }
        // The destructor closes the state, so a copy would close it a second time.
        PlainState(const PlainState&) = delete;
        PlainState& operator=(const PlainState&) = delete;

        // Compiles the call once and parks the function in the registry, so that the timed runs do
        // not compile. luaL_ref pops it, leaving the stack as it was. A syntax error ends the
        // program.
        void prepare(const char* call)
        {
            if (luaL_loadstring(_state, call) != 0)
                std::abort();
            _call = luaL_ref(_state, LUA_REGISTRYINDEX);
        }

        bool run()
        {
            // The call consumes the pushed function and asks for no results, so a successful run
            // leaves the stack at its old height however often it repeats.
            lua_rawgeti(_state, LUA_REGISTRYINDEX, _call);
            return lua_pcall(_state, 0, 0, 0) == 0;
        }

    protected:
        lua_State* state() { return _state; }

    private:
        lua_State* _state;
        // Until prepare() sets it, this refers to no registry entry: run() would push nil, fail to
        // call it and return false.
        int _call = LUA_NOREF;
    };

    class PlainLoops : public PlainState
    {
    public:
        PlainLoops()
        {
            // The stack order carries the meaning here: first the compiled loops, then the three
            // tables that plainType leaves behind. The call takes them as its three arguments, so
            // the vector, matrix and quaternion tables must be made in the order of V, M, Q.
            lua_State* lua = state();
            if (luaL_loadstring(lua, LOOPS) != 0)
                std::abort();
            plainType(lua, PLAIN_VECTOR, {{"__add", &plainAdd}, {"dotProductVec3", &plainDot}, {"newVec4", &plainNewVec4}});
            plainType(lua, PLAIN_MATRIX, {{"__mul", &plainMatrixProduct}, {"newMat4", &plainNewMat4}});
            plainType(lua, PLAIN_QUATERNION, {{"transform", &plainTransform}, {"newQuat4", &plainNewQuat4}});
            if (lua_pcall(lua, 3, 0, 0) != 0)
                std::abort();
        }
    };

    // A manager lookup: 1,000 textures on the null renderer, each looked up by name once per loop. The names
    // are made before the loop, so both sides time the call, the manager's search and the pushed object.
    constexpr int TEXTURES = 1000;
    // The names run from texture0 to texture999 and must match those TexturesOnNullRenderer
    // creates. A name without a texture would make the get return nil, and the loop would go on
    // without an error.
    constexpr const char* LOOKUP_LOOP = "local get = ... "
                                        "local names = {} for i = 1, 1000 do names[i] = 'texture' .. (i - 1) end "
                                        "function lookupLoop() local t for i = 1, 1000 do t = get(names[i]) end return t end";

    class TexturesOnNullRenderer
    {
    public:
        TexturesOnNullRenderer()
        {
            if (!qvTestSupport::startNullRenderer(_probe))
                std::abort();
            for (int i = 0; i < TEXTURES; ++i)
                qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(("texture" + std::to_string(i)).c_str());
        }
        // The probe is a member, so it is still alive while the renderer shuts down here.
        ~TexturesOnNullRenderer() { qvGraphics::MainSystem::kill(); }

    private:
        qvTestSupport::NullLibraryProbe _probe;
    };

    // A loop defined in the engine's environment over what the argument expression gives it, on the null
    // renderer.
    class BoundLoopOver : TexturesOnNullRenderer, public BoundLoops
    {
    public:
        // TexturesOnNullRenderer is the first base: the renderer and its textures exist before the
        // environment is set up, and go only after it is destroyed. The argument is script text,
        // evaluated once when the definition runs.
        BoundLoopOver(const char* loop, const char* argument)
        {
            _define.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
            _define.setSources((std::string("(function(...) ") + loop + " end)(" + argument + ")").c_str());
            if (!_define.load() || !environment().execute(_define))
                std::abort();
        }

    private:
        qvScripts::Script _define;
    };

    class BoundLookups : public BoundLoopOver
    {
    public:
        // Passes the function itself, so the walk through qvGraphics.TextureManager happens once
        // and the timed loop calls a local, as it does with the peer's C function.
        BoundLookups() : BoundLoopOver(LOOKUP_LOOP, "qvGraphics.TextureManager.get") {}
    };

    // The peer: a C function making the same manager call and pushing the texture as a full userdata holding
    // its address, with a metatable, as a bound object is.
    constexpr const char* PLAIN_TEXTURE = "PlainTexture";

    int plainTextureGet(lua_State* state)
    {
        // The userdata made below holds only this pointer, and its metatable has no "__gc", so
        // collecting it leaves the texture alone.
        qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstanceRef().get(luaL_checkstring(state, 1));
        if (texture == nullptr)
        {
            lua_pushnil(state);
            return 1;
        }
        *static_cast<qvGraphics::Texture**>(lua_newuserdata(state, sizeof(qvGraphics::Texture*))) = texture;
        luaL_getmetatable(state, PLAIN_TEXTURE);
        lua_setmetatable(state, -2);
        return 1;
    }

    // The base order matters as in BoundLoopOver: the textures come first and go last.
    class PlainLookups : TexturesOnNullRenderer, public PlainState
    {
    public:
        PlainLookups()
        {
            // Registered empty, because the loop calls nothing on a texture; plainTextureGet only
            // has to find it by name. The pop removes the stack's copy while the registry keeps
            // the table.
            luaL_newmetatable(state(), PLAIN_TEXTURE);
            lua_pop(state(), 1);
            if (luaL_loadstring(state(), LOOKUP_LOOP) != 0)
                std::abort();
            lua_pushcfunction(state(), &plainTextureGet);
            if (lua_pcall(state(), 1, 0, 0) != 0)
                std::abort();
        }
    };

    // A scene node's transform read: one node of the node manager, its absolute position read once per turn.
    constexpr const char* NODE_LOOP = "local node = ... "
                                      "function nodeLoop() local p for i = 1, 1000 do p = node:getPositionAbsolute() end return p end";

    class BoundNodeReads : public BoundLoopOver
    {
    public:
        // The node is created while the definition runs and then held as an upvalue, so only the
        // method call and its result fall into the timed loop.
        BoundNodeReads() : BoundLoopOver(NODE_LOOP, "qvGraphics.NodeManager.createOrRetrieve('bench')") {}
    };

    // The peer: the node's address in a full userdata with a metatable, the method pushing a plain vector.
    constexpr const char* PLAIN_NODE = "PlainNode";

    int plainGetPositionAbsolute(lua_State* state)
    {
        // The userdata stores the node's address, not the node, hence the extra dereference.
        qvGraphics::Node* node = *static_cast<qvGraphics::Node**>(luaL_checkudata(state, 1, PLAIN_NODE));
        pushVector(state, node->getPositionAbsolute());
        return 1;
    }

    class PlainNodeReads : TexturesOnNullRenderer, public PlainState
    {
    public:
        PlainNodeReads()
        {
            lua_State* lua = state();
            // pushVector needs this name registered, but the loop never operates on the positions
            // it reads, so the table gets no functions.
            plainType(lua, PLAIN_VECTOR, {});
            plainType(lua, PLAIN_NODE, {{"getPositionAbsolute", &plainGetPositionAbsolute}});
            // Both tables are in the registry by now; dropping them leaves the stack empty for the
            // chunk and its one argument.
            lua_pop(lua, 2);
            if (luaL_loadstring(lua, NODE_LOOP) != 0)
                std::abort();
            *static_cast<qvGraphics::Node**>(lua_newuserdata(lua, sizeof(qvGraphics::Node*))) =
                qvGraphics::NodeManager::getInstanceRef().createOrRetrieve("bench");
            luaL_getmetatable(lua, PLAIN_NODE);
            lua_setmetatable(lua, -2);
            if (lua_pcall(lua, 1, 0, 0) != 0)
                std::abort();
        }
    };

    template <class Loops>
    void runLoop(benchmark::State& state, const char* call)
    {
        // Built anew at each call of the benchmark function and before the loop over state, so
        // neither the set-up nor prepare() is timed.
        Loops loops;
        loops.prepare(call);
        for (auto _ : state)
            if (!loops.run())
                state.SkipWithError("the loop failed");
        // Makes the rate count single operations, not runs: 500 iterations are 500,000 items.
        state.SetItemsProcessed(state.iterations() * CALLS);
    }

    constexpr const char* ADD_CALL = "addLoop(1000)";
    constexpr const char* DOT_CALL = "dotLoop(1000)";
    // Takes no count because the 1000 is written into the loop itself; the same holds for
    // nodeLoop.
    constexpr const char* LOOKUP_CALL = "lookupLoop()";
    constexpr const char* PRODUCT_CALL = "productLoop(1000)";
    constexpr const char* ROTATE_CALL = "rotateLoop(1000)";
    constexpr const char* NODE_CALL = "nodeLoop()";
}

// Each pair below gives the same call text to both sides, so the script code is equal and the
// difference lies in the bindings.
static void vectorAdd(benchmark::State& state) { runLoop<BoundLoops>(state, ADD_CALL); }
static void plainLuaVectorAdd(benchmark::State& state) { runLoop<PlainLoops>(state, ADD_CALL); }
static void vectorDotProductVec3(benchmark::State& state) { runLoop<BoundLoops>(state, DOT_CALL); }
static void plainLuaVectorDotProductVec3(benchmark::State& state) { runLoop<PlainLoops>(state, DOT_CALL); }

static void textureManagerGet(benchmark::State& state) { runLoop<BoundLookups>(state, LOOKUP_CALL); }
static void plainLuaTextureManagerGet(benchmark::State& state) { runLoop<PlainLookups>(state, LOOKUP_CALL); }

static void matrixProduct(benchmark::State& state) { runLoop<BoundLoops>(state, PRODUCT_CALL); }
static void plainLuaMatrixProduct(benchmark::State& state) { runLoop<PlainLoops>(state, PRODUCT_CALL); }
static void quaternionTransformVector(benchmark::State& state) { runLoop<BoundLoops>(state, ROTATE_CALL); }
static void plainLuaQuaternionTransformVector(benchmark::State& state) { runLoop<PlainLoops>(state, ROTATE_CALL); }
static void nodeGetPositionAbsolute(benchmark::State& state) { runLoop<BoundNodeReads>(state, NODE_CALL); }
static void plainLuaNodeGetPositionAbsolute(benchmark::State& state) { runLoop<PlainNodeReads>(state, NODE_CALL); }

BENCHMARK(vectorAdd);
BENCHMARK(plainLuaVectorAdd);
BENCHMARK(vectorDotProductVec3);
BENCHMARK(plainLuaVectorDotProductVec3);
BENCHMARK(textureManagerGet);
BENCHMARK(plainLuaTextureManagerGet);
BENCHMARK(matrixProduct);
BENCHMARK(plainLuaMatrixProduct);
BENCHMARK(quaternionTransformVector);
BENCHMARK(plainLuaQuaternionTransformVector);
BENCHMARK(nodeGetPositionAbsolute);
BENCHMARK(plainLuaNodeGetPositionAbsolute);
BENCHMARK_MAIN();
