#include <QuenvarScripts/lua/LuaFunction.h>
#include <QuenvarScripts/lua/LuaGuard.h>

namespace qvScripts
{
    namespace lua
    {
        LuaFunction::LuaFunction(const qvMemory::StringView& name, lua_State* state)
        : Function(name)
        , _state(state)
        , _closureReference(LUA_NOREF)
        {
            _store(true);
        }

        LuaFunction::LuaFunction(const qvMemory::StringView& name, const qvMemory::StringView& ownerFullName,
                                 lua_State* state)
        : Function(name)
        , _state(state)
        , _ownerFullName(ownerFullName)
        , _closureReference(LUA_NOREF)
        {
            _store(true);
        }

        LuaFunction::~LuaFunction()
        {
            _store(false);
            detachClosure(_state, _closureReference);
        }

        void LuaFunction::_store(bool closure)
        {
            if (_ownerFullName.empty())
            {
                if (closure)
                    _closureReference = pushClosure(_state, &LuaFunction::dispatch, this);
                else
                    lua_pushnil(_state);
                lua_setglobal(_state, cString(_name));
                return;
            }
            lua_getfield(_state, LUA_REGISTRYINDEX, _ownerFullName.getData());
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

        int LuaFunction::callWithArguments(lua_State* state, int firstArgument)
        {
            return runGuarded(
                state,
                [&]() {
                    // Missing arguments are read as "no value": their slots must be acceptable indices.
                    lua_checkstack(state, static_cast<int>(_parameters.size()) + firstArgument);
                    for (size_t slot : _anyTypeSlots)
                        _parameters[slot]._string.clear();
                    for (size_t i = 0; i < _parameters.size(); ++i)
                    {
                        if (i == 0 && _hasReceiver)
                            requestReceiver(state, _parameters[0], firstArgument, _name);
                        else
                            requestParameter(state, _parameters[i], firstArgument + static_cast<int>(i), _name, _refusesNil);
                    }
                    const FunctionParameter result =
                        _function(FunctionParameters(_parameters.data(), _parameters.size()));
                    return fillOutput(state, result, _name);
                },
                true, "LuaFunction");
        }

        int LuaFunction::dispatch(lua_State* state)
        {
            auto* function = static_cast<LuaFunction*>(lua_touserdata(state, lua_upvalueindex(1)));
            if (function == nullptr)
                return raiseDetached(state);
            return finishGuarded(state, function->callWithArguments(state, 1));
        }
    }
}
