/*
 * Declares the Lua side of a scripting environment: running scripts, reading and writing variables
 * by name, and creating the functions, user types and namespaces that scripts use. The operations
 * act on the one lua_State held here, so what one script leaves in a global can be seen by the
 * next. Overload choice follows the C++ type of the value or default passed in, not the type that
 * the variable has in Lua.
 */
#pragma once

#include <QuenvarScripts/EnvironmentStrategy.h>

struct lua_State;

namespace qvScripts
{
    namespace lua
    {
        // The Lua interpreter of an environment: one state for the environment's whole life. Every operation
        // leaves the state's stack as it found it.
        class QV_SCRIPTS_API LuaEnvironmentStrategy : public EnvironmentStrategy
        {
        public:
            explicit LuaEnvironmentStrategy(Environment* environment);
            // A copy would carry the same _state pointer, and two objects would then claim one
            // interpreter.
            LuaEnvironmentStrategy(const LuaEnvironmentStrategy&) = delete;
            LuaEnvironmentStrategy& operator=(const LuaEnvironmentStrategy&) = delete;
            ~LuaEnvironmentStrategy() override;

            bool execute(const Script& script) override;
            void requestGarbageCollection() override;
            void clearGlobals() override;
            void setVar(const qvMemory::StringView& name, const ScriptObjectReference& value) override;
            void setVar(const qvMemory::StringView& name, const qvMemory::StringView& value) override;
            void setVar(const qvMemory::StringView& name, double value) override;
            void setVar(const qvMemory::StringView& name, float value) override;
            void setVar(const qvMemory::StringView& name, int value) override;
            // A bare string literal converts to bool in preference to a StringView, so text has to
            // be passed as a StringView to reach the text overload.
            void setVar(const qvMemory::StringView& name, bool value) override;
            void setObject(const qvMemory::StringView& name, const qvMemory::StringView& typeName, void* object) override;
            bool isVarSet(const qvMemory::StringView& name) override;
            ScriptObjectReference getVar(const qvMemory::StringView& name) override;
            // The text is a copy that stays valid until the next text read of this strategy.
            qvMemory::StringView getVar(const qvMemory::StringView& name, const qvMemory::StringView& defaultValue) override;
            double getVar(const qvMemory::StringView& name, double defaultValue) override;
            float getVar(const qvMemory::StringView& name, float defaultValue) override;
            // The default picks the overload: 0 reads an int, 0.0 a double and 0.0f a float.
            int getVar(const qvMemory::StringView& name, int defaultValue) override;
            bool getVar(const qvMemory::StringView& name, bool defaultValue) override;
            void* getObject(const qvMemory::StringView& name, const qvMemory::StringView& typeName) override;
            ScriptObjectReference getScriptFunction(const qvMemory::StringView& name) override;
            Function* createFunction(const qvMemory::StringView& name) override;
            UserType* createUserType(const qvMemory::StringView& name) override;
            Namespace* createNamespace(const qvMemory::StringView& name) override;
            bool callScriptFunction(const ScriptObjectReference& function, const FunctionParameters& inputs,
                                    FunctionParameters& outputs) override;
            qvMemory::Buffer serializeScriptObject(const ScriptObjectReference& value, bool forwardOwnership) override;
            ScriptObjectReference deserializeScriptObject(const qvMemory::BufferView<unsigned char>& bytes) override;

            // Hands out the state itself, so values pushed through it land on the stack that the
            // operations here use; a caller pops what it pushes.
            lua_State* getState() const { return _state; }

        private:
            // Pushes the value a dotted name reaches and returns how many values it pushed; the value is on
            // top when resolved is set.
            int _resolve(const qvMemory::StringView& name, bool& resolved);
            void _setGlobalTop(const qvMemory::StringView& name);

            // A LuaFunction still uses its state in its destructor, so the functions made on this
            // state have to be destroyed before it closes.
            lua_State* _state;
            // Storage behind the view that the text getVar returns; a caller that needs two texts
            // at once copies the first before reading the second.
            qvMemory::String _lastText;
        };
    }
}
