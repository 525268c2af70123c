// Script calls through the engine's bindings beside the same operations written as plain C functions over
// full userdata with a metatable: what the interpreter-neutral layer costs per call.

#include <QuenvarCalverin/lua/LuaEngine.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarScripts/lua/LuaCompat.h>

#include <testSupport/nullGraphics/NullLibraryProbe.h>
#include <testSupport/nullGraphics/NullRendererStart.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

namespace
{
    constexpr int CALLS = 1000;

    // The loops both sides run; only the vocabulary behind "V" differs.
    constexpr const char* LOOPS = "local V = ... "
                                  "function addLoop(n) local a, b = V.newVec4(1, 2, 3, 4), V.newVec4(5, 6, 7, 8) "
                                  "local c for i = 1, n do c = a + b end return c end "
                                  "function dotLoop(n) local a, b = V.newVec4(1, 2, 3, 4), V.newVec4(5, 6, 7, 8) "
                                  "local s = 0 for i = 1, n do s = s + a:dotProductVec3(b) end return s end";

    // The engine's side: an environment that LuaEngine::initialize set up, the loop run as a script.
    class BoundLoops
    {
    public:
        BoundLoops()
        {
            _environment.setEnvironmentFor(qvScripts::INTERPRETER::LUA);
            qvCalverin::lua::LuaEngine::initialize(&_environment);
            _define.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
            _define.setSources((std::string("(function(...) ") + LOOPS + " end)(qvMaths.Vector)").c_str());
            _define.load();
            _environment.execute(_define);
        }

        void prepare(const char* call)
        {
            _call.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
            _call.setSources(call);
            _call.load();
        }

        bool run() { return _environment.execute(_call); }

    protected:
        qvScripts::Environment& environment() { return _environment; }

    private:
        qvScripts::Environment _environment;
        qvScripts::Script _define;
        qvScripts::Script _call;
    };

    // The peer: a bare state, the vector as a full userdata whose metatable holds the two operations.
    constexpr const char* PLAIN_VECTOR = "PlainVector";

    qvMaths::Vector* checkVector(lua_State* state, int index)
    {
        return static_cast<qvMaths::Vector*>(luaL_checkudata(state, index, PLAIN_VECTOR));
    }

    qvMaths::Vector* pushVector(lua_State* state, const qvMaths::Vector& value)
    {
        void* block = lua_newuserdata(state, sizeof(qvMaths::Vector));
        auto* vector = new (block) qvMaths::Vector(value);
        luaL_getmetatable(state, PLAIN_VECTOR);
        lua_setmetatable(state, -2);
        return vector;
    }

    int plainNewVec4(lua_State* state)
    {
        pushVector(state, qvMaths::Vector(static_cast<float>(luaL_checknumber(state, 1)),
                                          static_cast<float>(luaL_checknumber(state, 2)),
                                          static_cast<float>(luaL_checknumber(state, 3)),
                                          static_cast<float>(luaL_checknumber(state, 4))));
        return 1;
    }

    int plainAdd(lua_State* state)
    {
        pushVector(state, *checkVector(state, 1) + *checkVector(state, 2));
        return 1;
    }

    int plainDot(lua_State* state)
    {
        lua_pushnumber(state, static_cast<double>(checkVector(state, 1)->dotProductVec3(*checkVector(state, 2))));
        return 1;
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
        PlainState(const PlainState&) = delete;
        PlainState& operator=(const PlainState&) = delete;

        void prepare(const char* call)
        {
            if (luaL_loadstring(_state, call) != 0)
                std::abort();
            _call = luaL_ref(_state, LUA_REGISTRYINDEX);
        }

        bool run()
        {
            lua_rawgeti(_state, LUA_REGISTRYINDEX, _call);
            return lua_pcall(_state, 0, 0, 0) == 0;
        }

    protected:
        lua_State* state() { return _state; }

    private:
        lua_State* _state;
        int _call = LUA_NOREF;
    };

    class PlainLoops : public PlainState
    {
    public:
        PlainLoops()
        {
            lua_State* lua = state();
            luaL_newmetatable(lua, PLAIN_VECTOR);
            lua_pushvalue(lua, -1);
            lua_setfield(lua, -2, "__index");
            lua_pushcfunction(lua, &plainAdd);
            lua_setfield(lua, -2, "__add");
            lua_pushcfunction(lua, &plainDot);
            lua_setfield(lua, -2, "dotProductVec3");
            lua_pushcfunction(lua, &plainNewVec4);
            lua_setfield(lua, -2, "newVec4");
            if (luaL_loadstring(lua, LOOPS) != 0)
                std::abort();
            lua_insert(lua, -2);
            if (lua_pcall(lua, 1, 0, 0) != 0)
                std::abort();
        }
    };

    // A manager lookup: 1,000 textures on the null renderer, each looked up by name once per loop. The names
    // are made before the loop, so both sides time the call, the manager's search and the pushed object.
    constexpr int TEXTURES = 1000;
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
        ~TexturesOnNullRenderer() { qvGraphics::MainSystem::kill(); }

    private:
        qvTestSupport::NullLibraryProbe _probe;
    };

    class BoundLookups : TexturesOnNullRenderer, public BoundLoops
    {
    public:
        BoundLookups()
        {
            _define.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
            _define.setSources((std::string("(function(...) ") + LOOKUP_LOOP + " end)(qvGraphics.TextureManager.get)").c_str());
            if (!_define.load() || !environment().execute(_define))
                std::abort();
        }

    private:
        qvScripts::Script _define;
    };

    // The peer: a C function making the same manager call and pushing the texture as a full userdata holding
    // its address, with a metatable, as a bound object is.
    constexpr const char* PLAIN_TEXTURE = "PlainTexture";

    int plainTextureGet(lua_State* state)
    {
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

    class PlainLookups : TexturesOnNullRenderer, public PlainState
    {
    public:
        PlainLookups()
        {
            luaL_newmetatable(state(), PLAIN_TEXTURE);
            lua_pop(state(), 1);
            if (luaL_loadstring(state(), LOOKUP_LOOP) != 0)
                std::abort();
            lua_pushcfunction(state(), &plainTextureGet);
            if (lua_pcall(state(), 1, 0, 0) != 0)
                std::abort();
        }
    };

    template <class Loops>
    void runLoop(benchmark::State& state, const char* call)
    {
        Loops loops;
        loops.prepare(call);
        for (auto _ : state)
            if (!loops.run())
                state.SkipWithError("the loop failed");
        state.SetItemsProcessed(state.iterations() * CALLS);
    }

    constexpr const char* ADD_CALL = "addLoop(1000)";
    constexpr const char* DOT_CALL = "dotLoop(1000)";
    constexpr const char* LOOKUP_CALL = "lookupLoop()";
}

static void vectorAdd(benchmark::State& state) { runLoop<BoundLoops>(state, ADD_CALL); }
static void plainLuaVectorAdd(benchmark::State& state) { runLoop<PlainLoops>(state, ADD_CALL); }
static void vectorDotProductVec3(benchmark::State& state) { runLoop<BoundLoops>(state, DOT_CALL); }
static void plainLuaVectorDotProductVec3(benchmark::State& state) { runLoop<PlainLoops>(state, DOT_CALL); }

static void textureManagerGet(benchmark::State& state) { runLoop<BoundLookups>(state, LOOKUP_CALL); }
static void plainLuaTextureManagerGet(benchmark::State& state) { runLoop<PlainLookups>(state, LOOKUP_CALL); }

BENCHMARK(vectorAdd);
BENCHMARK(plainLuaVectorAdd);
BENCHMARK(vectorDotProductVec3);
BENCHMARK(plainLuaVectorDotProductVec3);
BENCHMARK(textureManagerGet);
BENCHMARK(plainLuaTextureManagerGet);
BENCHMARK_MAIN();
