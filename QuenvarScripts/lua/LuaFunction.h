#pragma once

#include <QuenvarScripts/Function.h>

struct lua_State;

namespace qvScripts
{
    namespace lua
    {
        // A native function whose dispatch closure lives as a global, or in the registry table of its owner.
        class QV_SCRIPTS_API LuaFunction : public Function
        {
        public:
            // A global function.
            LuaFunction(const qvMemory::StringView& name, lua_State* state);
            // A member of the user type or namespace whose table is registered under the owner's full name.
            LuaFunction(const qvMemory::StringView& name, const qvMemory::StringView& ownerFullName, lua_State* state);
            ~LuaFunction() override;

            // The closure of every native function; its upvalue is the LuaFunction.
            static int dispatch(lua_State* state);

            // Calls the bound callable with the declared parameters; the result count, or -1 with the
            // error text pushed.
            int callWithArguments(lua_State* state, int firstArgument);

            lua_State* _state;
            qvMemory::String _ownerFullName;
            // A method of a user type: parameter 0 is its receiver, which must hold a native object.
            bool _hasReceiver = false;

        private:
            void _store(bool closure);

            // The closure itself, so that copies a script kept stop reaching this object once it is gone.
            int _closureReference;
        };
    }
}
