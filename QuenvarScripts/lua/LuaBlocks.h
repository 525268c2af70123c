#pragma once

// The check of a block against a type's metatable, in line: every call of a bound function makes it for each
// object argument.

#include <QuenvarScripts/lua/LuaCompat.h>
#include <QuenvarScripts/lua/LuaMarshalling.h>

namespace qvScripts
{
    namespace lua
    {
        // What every block made by the marshalling carries first: the address of this variable, which nothing
        // outside the library can know.
        extern const char USER_OBJECT_BLOCK_TAG;

        // The block at the index when it was made with the metatable at that address, else null.
        inline UserObjectBlock* blockOfType(lua_State* state, int index, const void* type)
        {
            // A light userdata has an address too, but no length: the size tells the full ones of a block's.
            auto* block = static_cast<UserObjectBlock*>(lua_touserdata(state, index));
            if (type == nullptr || block == nullptr || userdataSize(state, index) < sizeof(UserObjectBlock))
                return nullptr;
            return block->tag == &USER_OBJECT_BLOCK_TAG && block->type == type ? block : nullptr;
        }
    }
}
