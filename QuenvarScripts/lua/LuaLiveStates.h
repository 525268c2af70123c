#pragma once

#include <QuenvarScripts/ScriptsApi.h>

struct lua_State;

namespace qvScripts
{
    namespace lua
    {
        // The states whose borrowed objects forgetNativeObject reaches: a state is added by the thread that
        // made it, and removed before it is closed (its finalisers may forget objects of other states).
        QV_SCRIPTS_API void addLiveState(lua_State* state);
        QV_SCRIPTS_API void removeLiveState(lua_State* state);

        // Records the borrowed user object block at the index, so that forgetting its object reaches it.
        QV_SCRIPTS_API void trackBorrowed(lua_State* state, int index);
        // Every recorded block of the state holding the object lets go of it.
        QV_SCRIPTS_API void forgetBorrowed(lua_State* state, void* object);
    }
}
