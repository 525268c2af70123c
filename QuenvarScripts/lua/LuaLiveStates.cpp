#include <QuenvarScripts/NativeObjects.h>
#include <QuenvarScripts/lua/LuaCompat.h>
#include <QuenvarScripts/lua/LuaLiveStates.h>
#include <QuenvarScripts/lua/LuaMarshalling.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace qvScripts
{
    namespace lua
    {
        namespace
        {
            // The registry key of a state's borrowed blocks: a table with weak keys, block -> its object, so
            // that recording a block never keeps it alive.
            const char BORROWED_KEY = 0;

            std::mutex& liveMutex()
            {
                static std::mutex mutex;
                return mutex;
            }

            std::vector<std::pair<lua_State*, std::thread::id>>& liveStates()
            {
                static std::vector<std::pair<lua_State*, std::thread::id>> states;
                return states;
            }

            // Pushes the state's table of borrowed blocks, made on first use.
            void pushBorrowed(lua_State* state)
            {
                lua_pushlightuserdata(state, const_cast<char*>(&BORROWED_KEY));
                lua_rawget(state, LUA_REGISTRYINDEX);
                if (lua_istable(state, -1))
                    return;
                lua_pop(state, 1);
                lua_newtable(state);
                lua_createtable(state, 0, 1);
                lua_pushliteral(state, "k");
                lua_setfield(state, -2, "__mode");
                lua_setmetatable(state, -2);
                lua_pushlightuserdata(state, const_cast<char*>(&BORROWED_KEY));
                lua_pushvalue(state, -2);
                lua_rawset(state, LUA_REGISTRYINDEX);
            }
        }

        void addLiveState(lua_State* state)
        {
            std::lock_guard<std::mutex> lock(liveMutex());
            liveStates().emplace_back(state, std::this_thread::get_id());
        }

        void removeLiveState(lua_State* state)
        {
            std::lock_guard<std::mutex> lock(liveMutex());
            auto& states = liveStates();
            states.erase(std::remove_if(states.begin(), states.end(),
                                        [state](const std::pair<lua_State*, std::thread::id>& entry) {
                                            return entry.first == state;
                                        }),
                         states.end());
        }

        void trackBorrowed(lua_State* state, int index)
        {
            index = absoluteIndex(state, index);
            auto* block = static_cast<UserObjectBlock*>(lua_touserdata(state, index));
            pushBorrowed(state);
            lua_pushvalue(state, index);
            lua_pushlightuserdata(state, block->object);
            lua_rawset(state, -3);
            lua_pop(state, 1);
        }

        void forgetBorrowed(lua_State* state, void* object)
        {
            lua_checkstack(state, 4);
            pushBorrowed(state);
            lua_pushnil(state);
            while (lua_next(state, -2) != 0)
            {
                if (lua_touserdata(state, -1) == object && isUserObjectBlock(state, -2))
                {
                    auto* block = static_cast<UserObjectBlock*>(lua_touserdata(state, -2));
                    if (block->object == object && block->owned == 0)
                        block->object = nullptr;
                    // Clearing a field that exists is allowed while the traversal goes on.
                    lua_pushvalue(state, -2);
                    lua_pushnil(state);
                    lua_rawset(state, -5);
                }
                lua_pop(state, 1);
            }
            lua_pop(state, 1);
        }
    }

    void forgetNativeObject(void* object)
    {
        if (object == nullptr)
            return;
        std::vector<lua_State*> mine;
        {
            std::lock_guard<std::mutex> lock(lua::liveMutex());
            const std::thread::id self = std::this_thread::get_id();
            for (const auto& entry : lua::liveStates())
                if (entry.second == self)
                    mine.push_back(entry.first);
        }
        for (lua_State* state : mine)
            lua::forgetBorrowed(state, object);
    }
}
