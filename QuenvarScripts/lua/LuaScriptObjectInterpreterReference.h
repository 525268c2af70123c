#pragma once

#include <QuenvarScripts/ScriptObjectReference.h>

#include <cstdint>
#include <functional>

struct lua_State;

namespace qvScripts
{
    namespace lua
    {
        using ReleaseHook = std::function<void(lua_State*, int64_t, FUNCTION_PARAMETER_TYPE)>;

        // Frees a registry entry made with luaL_ref; the type is not used.
        QV_SCRIPTS_API void releaseRegistryReference(lua_State* state, int64_t reference, FUNCTION_PARAMETER_TYPE type);

        // A script value held in the registry of a state until the hook releases it.
        class QV_SCRIPTS_API LuaScriptObjectInterpreterReference : public ScriptObjectInterpreterReference
        {
        public:
            LuaScriptObjectInterpreterReference(lua_State* state, int64_t reference, ReleaseHook hook,
                                                FUNCTION_PARAMETER_TYPE type);
            ~LuaScriptObjectInterpreterReference() override;

            lua_State* getState() const { return _state; }
            int64_t getRegistryReference() const { return _reference; }

            ReleaseHook _hook;
            lua_State* _state;
            int64_t _reference;
        };

        // A stack slot of the native call that made it; meaningful only during that call.
        class QV_SCRIPTS_API LuaScriptObjectInterpreterView : public ScriptObjectInterpreterView
        {
        public:
            LuaScriptObjectInterpreterView(lua_State* state, int32_t stackIndex, ReleaseHook hook);

            ScriptObjectInterpreterReference* createReference() const override;
            bool handOverObject(void*& object, std::function<void(void*)>& deleter) const override;

            lua_State* _state;
            int32_t _stackIndex;
            ReleaseHook _hook;
        };

        // A new SCRIPT_OBJECT or SCRIPT_FUNCTION reference to the value on top of the stack, which is popped.
        QV_SCRIPTS_API ScriptObjectReference referenceTop(lua_State* state, FUNCTION_PARAMETER_TYPE type);
        // Pushes the value held by a Lua reference; false, pushing nothing, for an empty one.
        QV_SCRIPTS_API bool pushReference(lua_State* state, const ScriptObjectReference& reference);
    }
}
