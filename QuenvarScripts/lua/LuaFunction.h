#pragma once

#include <QuenvarScripts/Function.h>

#include <cstdint>
#include <vector>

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
            // Looks the metatables of the declared user types up again when a type or a declaration changed.
            void _refreshMetatables(lua_State* state);
            // Reads the object argument at the index when its metatable is the cached one; false, reading
            // nothing, for every other value (the full read then decides, and words the error).
            bool _readKnownObject(lua_State* state, FunctionParameter& parameter, int index, const void* type);
            // Pushes the result; an object of the type of the previous one takes its cached metatable.
            int _pushResult(lua_State* state, const FunctionParameter& result);

            // The closure itself, so that copies a script kept stop reaching this object once it is gone.
            int _closureReference;
            // Registry references to the metatables of the declared user-object parameters by slot (LUA_NOREF
            // for the others), valid for that type generation and declaration version.
            std::vector<int> _metatables;
            std::vector<const void*> _metatableAddresses;
            uint64_t _metatablesGeneration = 0;
            uint32_t _metatablesVersion = 0;
            // The type name of the last object result and its metatable, valid for that type generation.
            qvMemory::String _resultTypeName;
            // The registered name it was given as, null when it came as a copy.
            const qvMemory::String* _resultRegisteredName = nullptr;
            int _resultMetatable;
            // The table of the shared blocks of that type, for borrowed results.
            int _resultSharedBlocks;
            uint64_t _resultGeneration = 0;
            // The value layout of that type, size 0 when its objects hold an address.
            size_t _resultValueSize = 0;
            size_t _resultValueAlignment = 0;
            // The address of that metatable, which blocks of it record.
            const void* _resultMetatableAddress = nullptr;
        };
    }
}
