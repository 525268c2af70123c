#include <QuenvarScripts/NativeObjects.h>
#include <QuenvarScripts/lua/LuaCompat.h>
#include <QuenvarScripts/lua/LuaLiveStates.h>
#include <QuenvarScripts/lua/LuaMarshalling.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace qvScripts
{
    namespace lua
    {
        namespace
        {
            // The registry key of a state's shared blocks: a table with weak keys, type metatable -> a table with
            // weak values, object address -> block, so that sharing a block never keeps it or its type alive.
            const char SHARED_KEY = 0;
            // The registry key of a state's part blocks (parts of another object, each a block of its own): a
            // table with weak keys, block -> its object.
            const char PARTS_KEY = 0;

            std::mutex& liveMutex()
            {
                static std::mutex mutex;
                return mutex;
            }

            // A thread's own number, never given to another thread: a thread's identifier may be a new
            // thread's once the first ended, and the states of the ended one must stay out of its reach.
            uint64_t threadNumber()
            {
                static std::atomic<uint64_t> next{1};
                thread_local const uint64_t number = next.fetch_add(1, std::memory_order_relaxed);
                return number;
            }

            std::vector<std::pair<lua_State*, uint64_t>>& liveStates()
            {
                static std::vector<std::pair<lua_State*, uint64_t>> states;
                return states;
            }

            // Whether the state is still open (under the lock).
            bool isLive(lua_State* state)
            {
                std::lock_guard<std::mutex> lock(liveMutex());
                for (const auto& entry : liveStates())
                    if (entry.first == state)
                        return true;
                return false;
            }

            // Pushes a new table whose keys or values (mode) are weak.
            void pushWeakTable(lua_State* state, const char* mode)
            {
                lua_newtable(state);
                lua_createtable(state, 0, 1);
                lua_pushstring(state, mode);
                lua_setfield(state, -2, "__mode");
                lua_setmetatable(state, -2);
            }

            // Pushes the state's table under the key, with weak keys, made on first use.
            void pushWeakKeyed(lua_State* state, const char* key)
            {
                lua_pushlightuserdata(state, const_cast<char*>(key));
                lua_rawget(state, LUA_REGISTRYINDEX);
                if (lua_istable(state, -1))
                    return;
                lua_pop(state, 1);
                pushWeakTable(state, "k");
                lua_pushlightuserdata(state, const_cast<char*>(key));
                lua_pushvalue(state, -2);
                lua_rawset(state, LUA_REGISTRYINDEX);
            }

            void pushShared(lua_State* state) { pushWeakKeyed(state, &SHARED_KEY); }

            // Lets go of the object held by the block at the top, if it still holds it borrowed.
            void detachTop(lua_State* state, void* object)
            {
                auto* block = static_cast<UserObjectBlock*>(lua_touserdata(state, -1));
                if (block != nullptr && isUserObjectBlock(state, -1) && block->object == object &&
                    block->owned == BORROWED_OBJECT)
                    block->object = nullptr;
            }
        }

        void addLiveState(lua_State* state)
        {
            std::lock_guard<std::mutex> lock(liveMutex());
            liveStates().emplace_back(state, threadNumber());
        }

        void removeLiveState(lua_State* state)
        {
            std::lock_guard<std::mutex> lock(liveMutex());
            auto& states = liveStates();
            states.erase(std::remove_if(states.begin(), states.end(),
                                        [state](const std::pair<lua_State*, uint64_t>& entry) {
                                            return entry.first == state;
                                        }),
                         states.end());
        }

        UserObjectBlock* pushBorrowedObject(lua_State* state, void* object, bool part)
        {
            if (part)
            {
                // Recorded as well: a part can go with its owner while the script keeps it.
                UserObjectBlock* block = newBlockOfMetatable(state, object, BORROWED_OBJECT);
                pushWeakKeyed(state, &PARTS_KEY);
                lua_pushvalue(state, -2);
                lua_pushlightuserdata(state, object);
                lua_rawset(state, -3);
                lua_pop(state, 1);
                return block;
            }
            pushSharedBlocks(state);
            return pushFromShared(state, object);
        }

        void pushSharedBlocks(lua_State* state)
        {
            // metatable, shared blocks by type
            pushShared(state);
            lua_pushvalue(state, -2);
            lua_rawget(state, -2);
            if (!lua_istable(state, -1))
            {
                lua_pop(state, 1);
                pushWeakTable(state, "v");
                lua_pushvalue(state, -3);
                lua_pushvalue(state, -2);
                lua_rawset(state, -4);
            }
            lua_remove(state, -2);
        }

        UserObjectBlock* pushFromShared(lua_State* state, void* object)
        {
            // metatable, blocks of its type
            lua_pushlightuserdata(state, object);
            lua_rawget(state, -2);
            // A block the script made its own (enableGc) or whose object went is not handed out again. The
            // table holds blocks only, out of the scripts' reach.
            auto* found = static_cast<UserObjectBlock*>(lua_touserdata(state, -1));
            if (found != nullptr && found->object == object && found->owned == BORROWED_OBJECT)
            {
                lua_replace(state, -3);
                lua_pop(state, 1);
                return found;
            }
            lua_pop(state, 1);
            // metatable, blocks of its type, new block
            lua_pushvalue(state, -2);
            UserObjectBlock* block = newBlockOfMetatable(state, object, BORROWED_OBJECT);
            lua_pushlightuserdata(state, object);
            lua_pushvalue(state, -2);
            lua_rawset(state, -4);
            lua_replace(state, -3);
            lua_pop(state, 1);
            return block;
        }

        void forgetBorrowed(lua_State* state, void* object)
        {
            lua_checkstack(state, 6);
            pushShared(state);
            lua_pushnil(state);
            while (lua_next(state, -2) != 0)
            {
                if (lua_istable(state, -1))
                {
                    lua_pushlightuserdata(state, object);
                    lua_rawget(state, -2);
                    detachTop(state, object);
                    lua_pop(state, 1);
                    lua_pushlightuserdata(state, object);
                    lua_pushnil(state);
                    lua_rawset(state, -3);
                }
                lua_pop(state, 1);
            }
            lua_pop(state, 1);
            // The parts: each is looked at, as they are not shared.
            pushWeakKeyed(state, &PARTS_KEY);
            lua_pushnil(state);
            while (lua_next(state, -2) != 0)
            {
                if (lua_touserdata(state, -1) == object)
                {
                    lua_pop(state, 1);
                    detachTop(state, object);
                    // Clearing a field that exists is allowed while the traversal goes on.
                    lua_pushvalue(state, -1);
                    lua_pushnil(state);
                    lua_rawset(state, -4);
                }
                else
                {
                    lua_pop(state, 1);
                }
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
            const uint64_t self = lua::threadNumber();
            for (const auto& entry : lua::liveStates())
                if (entry.second == self)
                    mine.push_back(entry.first);
        }
        // Not under the lock: the finalisers a collection step runs here may join threads that forget too.
        // Each state is looked for again, as one of them may have closed a state of this thread.
        for (lua_State* state : mine)
            if (lua::isLive(state))
                lua::forgetBorrowed(state, object);
    }
}
