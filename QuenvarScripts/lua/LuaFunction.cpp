/*
 * Makes one native callable reachable from Lua and carries each call across. Construction stores a
 * closure whose upvalue is the LuaFunction; when a script calls it, dispatch recovers the object
 * and callWithArguments reads the Lua arguments into _parameters, runs _function and hands the
 * result to _pushResult. Two caches of registry references spare metatable lookups by name, one
 * for declared object parameters and one for the type of the last object result, and a change of
 * LuaUserType::generation() makes both stale. A text exception becomes a count of -1, which
 * dispatch raises as a Lua error once the guarded body has ended.
 */
#include <QuenvarScripts/lua/LuaBlocks.h>
#include <QuenvarScripts/lua/LuaFunction.h>
#include <QuenvarScripts/lua/LuaGuard.h>
#include <QuenvarScripts/lua/LuaLiveStates.h>
#include <QuenvarScripts/lua/LuaUserType.h>

#include <algorithm>
#include <cstring>

namespace qvScripts
{
    namespace lua
    {
        LuaFunction::LuaFunction(const qvMemory::StringView& name, lua_State* state)
        : Function(name)
        , _state(state)
        , _closureReference(LUA_NOREF)
        , _resultMetatable(LUA_NOREF)
        , _resultSharedBlocks(LUA_NOREF)
        {
            // _ownerFullName is empty here, which makes _store write a global.
            _store(true);
        }

        // The owner's table has to be in the registry already: without it _store creates no
        // closure and _closureReference stays LUA_NOREF.
        LuaFunction::LuaFunction(const qvMemory::StringView& name, const qvMemory::StringView& ownerFullName,
                                 lua_State* state)
        : Function(name)
        , _state(state)
        , _ownerFullName(ownerFullName)
        , _closureReference(LUA_NOREF)
        , _resultMetatable(LUA_NOREF)
        , _resultSharedBlocks(LUA_NOREF)
        {
            _store(true);
        }

        LuaFunction::~LuaFunction()
        {
            // The name is set to nil whatever it holds by then, so an old function has to be
            // destroyed before a replacement of the same name is constructed.
            _store(false);
            // Copies that a script saved in its own variables survive the nil above; emptying the
            // upvalue makes them raise an error instead of using this object.
            detachClosure(_state, _closureReference);
            // Slots without a metatable hold LUA_NOREF, which luaL_unref ignores, so no test is
            // needed here or for the two result references.
            for (int reference : _metatables)
                luaL_unref(_state, LUA_REGISTRYINDEX, reference);
            luaL_unref(_state, LUA_REGISTRYINDEX, _resultMetatable);
            luaL_unref(_state, LUA_REGISTRYINDEX, _resultSharedBlocks);
        }

        void LuaFunction::_store(bool closure)
        {
            if (_ownerFullName.empty())
            {
                // pushClosure leaves the closure on the stack for the store below and keeps a
                // second hold on it in the registry, which the destructor needs to find it again.
                if (closure)
                    _closureReference = pushClosure(_state, &LuaFunction::dispatch, this);
                else
                    lua_pushnil(_state);
                lua_setglobal(_state, cString(_name));
                return;
            }
            lua_getfield(_state, LUA_REGISTRYINDEX, _ownerFullName.getData());
            // The owner's table may be absent, for instance already gone when the destructor runs;
            // then nothing is stored and the pop below removes the value that was found instead.
            if (lua_istable(_state, -1))
            {
                if (closure)
                    _closureReference = pushClosure(_state, &LuaFunction::dispatch, this);
                else
                    lua_pushnil(_state);
                lua_setfield(_state, -2, cString(_name));
            }
            lua_pop(_state, 1);
        }

        namespace
        {
            bool isUserObject(FUNCTION_PARAMETER_TYPE type)
            {
                return type == USER_TYPE_OWNED || type == USER_TYPE_BORROWED;
            }

            // A registry reference to the metatable registered under the name, LUA_NOREF when there is none.
            int referenceMetatable(lua_State* state, const qvMemory::StringView& name)
            {
                lua_pushlstring(state, cString(name), name.getSize());
                lua_rawget(state, LUA_REGISTRYINDEX);
                if (!lua_istable(state, -1))
                {
                    lua_pop(state, 1);
                    return LUA_NOREF;
                }
                // luaL_ref pops the table, so this path leaves the stack as level as the early
                // return does.
                return luaL_ref(state, LUA_REGISTRYINDEX);
            }

            // The address of the metatable that the reference holds (and keeps alive), null for none.
            const void* metatableAddress(lua_State* state, int reference)
            {
                if (reference == LUA_NOREF)
                    return nullptr;
                lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
                const void* address = lua_topointer(state, -1);
                lua_pop(state, 1);
                return address;
            }
        }

        void LuaFunction::_refreshMetatables(lua_State* state)
        {
            // Released before assign overwrites the numbers, or the registry would keep the old
            // metatables for good.
            for (int reference : _metatables)
                luaL_unref(state, LUA_REGISTRYINDEX, reference);
            _metatables.assign(_parameters.size(), LUA_NOREF);
            _metatableAddresses.assign(_parameters.size(), nullptr);
            for (size_t i = 0; i < _parameters.size(); ++i)
            {
                const FunctionParameter& parameter = _parameters[i];
                // A slot of any type holds the name its last argument had, not a declared one.
                const bool anyType = std::find(_anyTypeSlots.begin(), _anyTypeSlots.end(), i) != _anyTypeSlots.end();
                if (isUserObject(parameter._type) && !anyType && !parameter._string.empty())
                {
                    _metatables[i] = referenceMetatable(state, parameter._string);
                    // An address can stand for the type because the reference beside it prevents
                    // collection: no other table can take the same address meanwhile.
                    _metatableAddresses[i] = metatableAddress(state, _metatables[i]);
                }
            }
            _metatablesGeneration = LuaUserType::generation();
            _metatablesVersion = _declarationVersion;
        }

        bool LuaFunction::_readKnownObject(lua_State* state, FunctionParameter& parameter, int index, const void* type)
        {
            UserObjectBlock* block = blockOfType(state, index, type);
            // An object whose native object is gone takes the full read, which refuses it where it must.
            if (block == nullptr || block->object == nullptr)
                return false;
            parameter._object = block->object;
            if (parameter._type == USER_TYPE_OWNED)
                keepArgumentView(state, parameter, index);
            return true;
        }

        // Returns how many values were pushed. Plain values go first, then objects whose type can
        // be cached; whatever fits neither goes to fillOutput.
        int LuaFunction::_pushResult(lua_State* state, const FunctionParameter& result)
        {
            // The plain values most calls give, pushed here rather than through the general fill.
            switch (result._type)
            {
                case NONE:
                    return 0;
                case FLOAT:
                    lua_pushnumber(state, static_cast<double>(result._float));
                    return 1;
                case DOUBLE:
                    lua_pushnumber(state, result._double);
                    return 1;
                case BOOL:
                    lua_pushboolean(state, result._bool ? 1 : 0);
                    return 1;
                default:
                    break;
            }
            // Null objects and results with an _owner are left to the general fill, so the code
            // below can rely on a non-null object without an owner.
            if (!isUserObject(result._type) || result._object == nullptr || result._owner != nullptr)
                return fillOutput(state, result, _name);
            const uint64_t generation = LuaUserType::generation();
            // A registered name is the same text as long as it is the same name.
            const qvMemory::StringView name = result.getTypeName();
            const bool sameName =
                (result._registeredTypeName != nullptr && result._registeredTypeName == _resultRegisteredName) ||
                (name.getSize() == _resultTypeName.getSize() &&
                 (name.getSize() == 0 || std::memcmp(name.getData(), _resultTypeName.getData(), name.getSize()) == 0));
            if (_resultGeneration != generation || !sameName)
            {
                luaL_unref(state, LUA_REGISTRYINDEX, _resultMetatable);
                luaL_unref(state, LUA_REGISTRYINDEX, _resultSharedBlocks);
                _resultMetatable = referenceMetatable(state, name);
                _resultSharedBlocks = LUA_NOREF;
                // Reset so that a type without a value layout does not inherit the size of the
                // type cached before it.
                _resultValueSize = 0;
                if (_resultMetatable != LUA_NOREF)
                {
                    lua_rawgeti(state, LUA_REGISTRYINDEX, _resultMetatable);
                    if (const LuaUserType* valueType = LuaUserType::valueTypeOf(state, -1))
                    {
                        _resultValueSize = valueType->_valueSize;
                        _resultValueAlignment = valueType->_valueAlignment;
                    }
                    _resultMetatableAddress = lua_topointer(state, -1);
                    pushSharedBlocks(state);
                    // This reference holds the table strongly while its entries stay weak, so
                    // caching it keeps no block alive. luaL_ref pops the table, and the pop below
                    // then takes the metatable.
                    _resultSharedBlocks = luaL_ref(state, LUA_REGISTRYINDEX);
                    lua_pop(state, 1);
                }
                // Recorded even when no metatable was found, so a failed lookup is not repeated
                // until the name or the generation changes.
                _resultTypeName = name;
                _resultRegisteredName = result._registeredTypeName;
                _resultGeneration = generation;
            }
            // A value must match the cached layout exactly: a result of 8 bytes for a type cached
            // with 16, or with 0, takes the general fill.
            if (_resultMetatable == LUA_NOREF || (result.holdsValue() && result._valueSize != _resultValueSize))
                return fillOutput(state, result, _name);
            if (result.holdsValue())
            {
                newValueBlock(state, _resultMetatableAddress, result._object, result._valueSize, _resultValueAlignment);
                lua_rawgeti(state, LUA_REGISTRYINDEX, _resultMetatable);
                lua_setmetatable(state, -2);
                return 1;
            }
            // Both ways below use up this metatable and leave one block in its place, hence the
            // count of 1.
            lua_rawgeti(state, LUA_REGISTRYINDEX, _resultMetatable);
            if (result._type == USER_TYPE_OWNED)
            {
                newBlockOfMetatable(state, result._object, OWNED_OBJECT);
                return 1;
            }
            // pushFromShared replaces the metatable and this table with the block. Returning the
            // same borrowed address twice gives the script the same block, as long as that block
            // is uncollected and still borrowed.
            lua_rawgeti(state, LUA_REGISTRYINDEX, _resultSharedBlocks);
            pushFromShared(state, result._object);
            return 1;
        }

        int LuaFunction::callWithArguments(lua_State* state, int firstArgument)
        {
            // The size test also protects the indexing below: with two cached slots and three
            // parameters, slot 2 would be read past the end.
            if (_metatablesGeneration != LuaUserType::generation() || _metatablesVersion != _declarationVersion ||
                _metatables.size() != _parameters.size())
                _refreshMetatables(state);
            return runGuarded(
                state,
                [&]() {
                    // Missing arguments are read as "no value": their slots must be acceptable indices. A C
                    // function is given LUA_MINSTACK free slots, which most calls stay within.
                    const int needed = static_cast<int>(_parameters.size()) + firstArgument;
                    // With firstArgument 1, three parameters need 4 slots and pass; twenty need
                    // 21, above the usual LUA_MINSTACK of 20, and ask for more.
                    if (needed > LUA_MINSTACK)
                        lua_checkstack(state, needed);
                    // Emptied before the reads, so that a type name left by the previous call is
                    // not taken for this one's.
                    for (size_t slot : _anyTypeSlots)
                        _parameters[slot]._string.clear();
                    for (size_t i = 0; i < _parameters.size(); ++i)
                    {
                        FunctionParameter& parameter = _parameters[i];
                        const int index = firstArgument + static_cast<int>(i);
                        // A null address marks a slot without a cached metatable. Such slots, and
                        // arguments that the quick read turns down, go on to the full read.
                        if (_metatableAddresses[i] != nullptr &&
                            _readKnownObject(state, parameter, index, _metatableAddresses[i]))
                            continue;
                        if (i == 0 && _hasReceiver)
                            requestReceiver(state, parameter, index, _name);
                        else
                            requestParameter(state, parameter, index, _name, _refusesNil);
                    }
                    // A TextException thrown here or by the reads above ends in runGuarded, which
                    // logs it, pushes its text and returns -1.
                    const FunctionParameter result =
                        _function(FunctionParameters(_parameters.data(), _parameters.size()));
                    return _pushResult(state, result);
                },
                true, "LuaFunction");
        }

        int LuaFunction::dispatch(lua_State* state)
        {
            auto* function = static_cast<LuaFunction*>(lua_touserdata(state, lua_upvalueindex(1)));
            // detachClosure has put a null in the upvalue: the native function is gone and this
            // closure is a copy that outlived it.
            if (function == nullptr)
                return raiseDetached(state);
            // Arguments start at 1, the receiver included: for object:method(5) the object is at
            // index 1 and the 5 at index 2.
            return finishGuarded(state, function->callWithArguments(state, 1));
        }
    }
}
