#pragma once

#include <QuenvarScripts/ScriptsApi.h>

struct lua_State;

namespace qvScripts
{
    namespace lua
    {
        struct UserObjectBlock;
    }
}

namespace qvScripts
{
    namespace lua
    {
        // The states whose borrowed objects forgetNativeObject reaches: a state is added by the thread that
        // made it, and removed before it is closed (its finalisers may forget objects of other states).
        QV_SCRIPTS_API void addLiveState(lua_State* state);
        QV_SCRIPTS_API void removeLiveState(lua_State* state);

        // With the object's type metatable on top, replaces it by a borrowed user object of that type: the
        // state's one block for the object while a script holds it, so that forgetting the object reaches every
        // copy. Parts of another object (which keep it alive) are not shared: pass part to get a block of
        // their own, which forgetting does not reach.
        QV_SCRIPTS_API UserObjectBlock* pushBorrowedObject(lua_State* state, void* object, bool part);
        // With a type metatable on top, pushes the table of its shared blocks (made on first use).
        QV_SCRIPTS_API void pushSharedBlocks(lua_State* state);
        // With a type metatable and the table of its shared blocks on top, replaces both by the shared block
        // of the object (made when there is none).
        QV_SCRIPTS_API UserObjectBlock* pushFromShared(lua_State* state, void* object);
        // The state's shared block of the object lets go of it.
        QV_SCRIPTS_API void forgetBorrowed(lua_State* state, void* object);
    }
}
