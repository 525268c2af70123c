/*
 * Keeps script values alive outside the Lua stack by storing them in the registry under integer
 * references, and gives them back as stack values. A view names a stack slot during a native call;
 * createReference turns it into a registry reference, and referenceTop does the same for the value
 * on top. pushReference is the way back, and the release hook runs when the reference object is
 * destroyed.
 */
#include <QuenvarScripts/lua/LuaCompat.h>
#include <QuenvarScripts/lua/LuaMarshalling.h>
#include <QuenvarScripts/lua/LuaUserType.h>
#include <QuenvarScripts/lua/LuaScriptObjectInterpreterReference.h>

namespace qvScripts
{
    namespace lua
    {
        void releaseRegistryReference(lua_State* state, int64_t reference, FUNCTION_PARAMETER_TYPE)
        {
            // 0 marks a parameter that holds no entry; luaL_unref itself ignores negative values
            // such as LUA_REFNIL.
            if (reference != 0)
                luaL_unref(state, LUA_REGISTRYINDEX, static_cast<int>(reference));
        }

        LuaScriptObjectInterpreterReference::LuaScriptObjectInterpreterReference(lua_State* state, int64_t reference,
                                                                                 ReleaseHook hook,
                                                                                 FUNCTION_PARAMETER_TYPE type)
        : ScriptObjectInterpreterReference(type)
        , _hook(std::move(hook))
        , _state(state)
        , _reference(reference)
        {
        }

        LuaScriptObjectInterpreterReference::~LuaScriptObjectInterpreterReference()
        {
            // The hook is the sole step here that frees the registry entry; with an empty hook the
            // entry stays.
            if (_hook)
                _hook(_state, _reference, _type);
        }

        LuaScriptObjectInterpreterView::LuaScriptObjectInterpreterView(lua_State* state, int32_t stackIndex,
                                                                       ReleaseHook hook)
        : ScriptObjectInterpreterView(SCRIPT_OBJECT)
        , _state(state)
        , _stackIndex(stackIndex)
        , _hook(std::move(hook))
        {
        }

        ScriptObjectInterpreterReference* LuaScriptObjectInterpreterView::createReference() const
        {
            // 0 is not a valid stack index, so it stands for a view with no value.
            if (_state == nullptr || _stackIndex == 0)
                return nullptr;
            // luaL_ref pops what it stores, so a copy is pushed first and the slot at _stackIndex
            // stays as it was.
            lua_pushvalue(_state, _stackIndex);
            const int reference = luaL_ref(_state, LUA_REGISTRYINDEX);
            return new LuaScriptObjectInterpreterReference(_state, reference, _hook, _type);
        }

        bool LuaScriptObjectInterpreterView::handOverObject(void*& object, std::function<void(void*)>& deleter) const
        {
            if (_state == nullptr || _stackIndex == 0)
                return false;
            // Looked up before the hand over and assigned only after it succeeds, so deleter is
            // unchanged when this returns false.
            std::function<void(void*)> found = LuaUserType::destructorOf(_state, _stackIndex);
            if (!handOverUserObject(_state, _stackIndex, object))
                return false;
            deleter = std::move(found);
            return true;
        }

        ScriptObjectReference referenceTop(lua_State* state, FUNCTION_PARAMETER_TYPE type)
        {
            // A nil on top yields LUA_REFNIL, which pushReference turns back into nil.
            const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
            return ScriptObjectReference(
                new LuaScriptObjectInterpreterReference(state, reference, releaseRegistryReference, type));
        }

        bool pushReference(lua_State* state, const ScriptObjectReference& reference)
        {
            auto* held = dynamic_cast<LuaScriptObjectInterpreterReference*>(reference.getInterpreterReference());
            // A value of another state cannot be reached from this one.
            if (held == nullptr || held->_state != state)
                return false;
            // Reference 0 (a reset parameter) and LUA_REFNIL hold no registry entry: they stand for nil.
            if (held->_reference <= 0)
                lua_pushnil(state);
            else
                lua_rawgeti(state, LUA_REGISTRYINDEX, static_cast<int>(held->_reference));
            return true;
        }
    }
}
