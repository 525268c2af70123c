/*
 * Gives the host one object through which it reaches a script interpreter. Calls that run scripts
 * or move values go straight to the current strategy, while functions, user types and namespaces
 * are also kept here in maps by name. Choosing an interpreter with setEnvironmentFor comes before
 * any useful work, as DummyEnvironmentStrategy only logs. The forwards do not test _strategy, so
 * it must point to a live strategy whenever one of them is called.
 */
#pragma once

#include <QuenvarScripts/EnvironmentStrategy.h>
#include <QuenvarScripts/NameMap.h>

namespace qvScripts
{
    class Script;

    // One interpreter state and everything the host registered in it; owns its strategy and registrations.
    class QV_SCRIPTS_API Environment
    {
    public:
        Environment();
        // A copy would hold the same strategy and registration pointers, and both destructors
        // would then free them.
        Environment(const Environment&) = delete;
        Environment& operator=(const Environment&) = delete;
        ~Environment();

        qvMemory::StringView getName() const { return _name; }
        // Changes the name the environment reports, not its key in EnvironmentManager: one created
        // as "ui" and renamed "hud" is still found under "ui".
        void setName(const qvMemory::StringView& name) { _name = name; }

        // Registrations made for an earlier interpreter are destroyed first: they are bound to its state.
        void setEnvironmentFor(INTERPRETER interpreter);
        INTERPRETER getInterpreter() const { return _interpreter; }
        // The environment keeps ownership, so the caller must not delete the result or hold it
        // past a change of strategy.
        EnvironmentStrategy* getStrategy() const { return _strategy; }

        bool execute(const Script& script) { return _strategy->execute(script); }
        // Refers to the record inside the strategy, so a later execution can rewrite it; copy what
        // must be kept.
        const ExecutionResult& getLastExecutionResult() const { return _strategy->_lastExecutionResult; }
        void requestGarbageCollection() { _strategy->requestGarbageCollection(); }

        void setVar(const qvMemory::StringView& name, bool value) { _strategy->setVar(name, value); }
        void setVar(const qvMemory::StringView& name, int value) { _strategy->setVar(name, value); }
        void setVar(const qvMemory::StringView& name, float value) { _strategy->setVar(name, value); }
        void setVar(const qvMemory::StringView& name, double value) { _strategy->setVar(name, value); }
        // Without this overload a string literal would pick the bool version, because the built-in
        // pointer-to-bool conversion beats a class conversion to StringView: setVar("mode",
        // "fast") would store true.
        void setVar(const qvMemory::StringView& name, const char* value)
        {
            _strategy->setVar(name, qvMemory::StringView(value));
        }
        void setVar(const qvMemory::StringView& name, const qvMemory::StringView& value) { _strategy->setVar(name, value); }
        void setVar(const qvMemory::StringView& name, const ScriptObjectReference& value) { _strategy->setVar(name, value); }
        // The pointer carries no type, so typeName has to name what it really points to; the
        // compiler cannot check it.
        void setObject(const qvMemory::StringView& name, const qvMemory::StringView& typeName, void* object)
        {
            _strategy->setObject(name, typeName, object);
        }
        bool isVarSet(const qvMemory::StringView& name) { return _strategy->isVarSet(name); }

        // The type of the default selects the overload and so the result: 1 reads an int, 1.0f a
        // float, 1.0 a double. An unsigned default matches several equally well and needs a cast.
        bool getVar(const qvMemory::StringView& name, bool defaultValue) { return _strategy->getVar(name, defaultValue); }
        int getVar(const qvMemory::StringView& name, int defaultValue) { return _strategy->getVar(name, defaultValue); }
        float getVar(const qvMemory::StringView& name, float defaultValue) { return _strategy->getVar(name, defaultValue); }
        double getVar(const qvMemory::StringView& name, double defaultValue) { return _strategy->getVar(name, defaultValue); }
        // Keeps a literal default from turning into a bool, as in setVar.
        qvMemory::StringView getVar(const qvMemory::StringView& name, const char* defaultValue)
        {
            return _strategy->getVar(name, qvMemory::StringView(defaultValue));
        }
        qvMemory::StringView getVar(const qvMemory::StringView& name, const qvMemory::StringView& defaultValue)
        {
            return _strategy->getVar(name, defaultValue);
        }
        ScriptObjectReference getVar(const qvMemory::StringView& name) { return _strategy->getVar(name); }
        void* getObject(const qvMemory::StringView& name, const qvMemory::StringView& typeName)
        {
            return _strategy->getObject(name, typeName);
        }
        ScriptObjectReference getScriptFunction(const qvMemory::StringView& name)
        {
            return _strategy->getScriptFunction(name);
        }

        Function* setFunc(const qvMemory::StringView& name);
        bool isFuncSet(const qvMemory::StringView& name);
        Function* getFunc(const qvMemory::StringView& name);

        UserType* setUserType(const qvMemory::StringView& fullName);
        bool isUserTypeSet(const qvMemory::StringView& fullName);
        UserType* getUserType(const qvMemory::StringView& fullName);

        Namespace* setNamespace(const qvMemory::StringView& fullName);
        bool isNamespaceSet(const qvMemory::StringView& fullName);
        Namespace* getNamespace(const qvMemory::StringView& fullName);

        bool callScriptFunction(const ScriptObjectReference& function, const FunctionParameters& inputs,
                                FunctionParameters& outputs)
        {
            return _strategy->callScriptFunction(function, inputs, outputs);
        }
        qvMemory::Buffer serializeScriptObject(const ScriptObjectReference& value, bool forwardOwnership)
        {
            return _strategy->serializeScriptObject(value, forwardOwnership);
        }
        ScriptObjectReference deserializeScriptObject(const qvMemory::BufferView<unsigned char>& bytes)
        {
            return _strategy->deserializeScriptObject(bytes);
        }

    private:
        // The namespace holding the last piece of a dotted name, null when the walk fails.
        Namespace* _walk(const qvMemory::BufferCast<qvMemory::String>& pieces, bool create);
        // The destruction steps for every registration; the maps are left empty.
        void _destroyRegistrations();

        qvMemory::String _name;
        // Plain pointers free nothing, so clearing a map is not enough to destroy what it lists.
        NameMap<Function*> _functions;
        NameMap<UserType*> _userTypes;
        NameMap<Namespace*> _namespaces;
        // Has no initialiser here, so a constructor must set it before any forward runs.
        EnvironmentStrategy* _strategy;
        INTERPRETER _interpreter = INTERPRETER::UNKNOWN;
    };
}
