/*
 * Defines the contract between an environment and the interpreter behind it. Environment holds a
 * pointer to the abstract class and forwards its calls, so an interpreter is supported by
 * overriding every pure operation, and the host's code stays the same. The base class keeps the
 * two things strategies have in common: the environment they serve and the record of the last
 * execution, which Environment hands out by reference. DummyEnvironmentStrategy fills the same
 * contract with logging alone, which spares the callers a null test on the strategy.
 */
#pragma once

#include <QuenvarMemory/Buffer.h>
#include <QuenvarScripts/ExecutionResult.h>
#include <QuenvarScripts/Function.h>
#include <QuenvarScripts/Namespace.h>
#include <QuenvarScripts/UserType.h>

namespace qvScripts
{
    // Environment.h includes this header, so including it back would make a cycle; a pointer needs
    // no more than the declaration.
    class Environment;
    class Script;

    // What an environment forwards to its interpreter. Getters accept dotted names, reaching into nested
    // tables from the globals.
    class QV_SCRIPTS_API EnvironmentStrategy
    {
    public:
        // Just stores the pointer. The environment owns the strategy, so the strategy must neither
        // delete it nor outlive it.
        explicit EnvironmentStrategy(Environment* environment) : _environment(environment) {}
        // Has to be virtual because strategies are held, and so deleted, through a pointer to this
        // base.
        virtual ~EnvironmentStrategy() = default;

        // The result says whether the script ran; an override should also put the outcome in
        // _lastExecutionResult, since that is what Environment shows to the host.
        virtual bool execute(const Script& script) = 0;
        virtual void requestGarbageCollection() = 0;
        // Environment has no forward for this one; outside code reaches it through getStrategy.
        virtual void clearGlobals() = 0;
        // The overloads form one set: a subclass that declares any setVar hides the inherited
        // ones, and leaving one out keeps the class abstract. A new value type needs a line here,
        // an override in each strategy and a forward in Environment.
        virtual void setVar(const qvMemory::StringView& name, const ScriptObjectReference& value) = 0;
        virtual void setVar(const qvMemory::StringView& name, const qvMemory::StringView& value) = 0;
        virtual void setVar(const qvMemory::StringView& name, double value) = 0;
        virtual void setVar(const qvMemory::StringView& name, float value) = 0;
        virtual void setVar(const qvMemory::StringView& name, int value) = 0;
        virtual void setVar(const qvMemory::StringView& name, bool value) = 0;
        virtual void setObject(const qvMemory::StringView& name, const qvMemory::StringView& typeName, void* object) = 0;
        virtual bool isVarSet(const qvMemory::StringView& name) = 0;
        virtual ScriptObjectReference getVar(const qvMemory::StringView& name) = 0;
        // The default doubles as the answer when there is nothing to read, so a caller cannot tell
        // that case from a variable holding the same value without isVarSet.
        virtual qvMemory::StringView getVar(const qvMemory::StringView& name, const qvMemory::StringView& defaultValue) = 0;
        virtual double getVar(const qvMemory::StringView& name, double defaultValue) = 0;
        virtual float getVar(const qvMemory::StringView& name, float defaultValue) = 0;
        virtual int getVar(const qvMemory::StringView& name, int defaultValue) = 0;
        virtual bool getVar(const qvMemory::StringView& name, bool defaultValue) = 0;
        virtual void* getObject(const qvMemory::StringView& name, const qvMemory::StringView& typeName) = 0;
        virtual ScriptObjectReference getScriptFunction(const qvMemory::StringView& name) = 0;
        // Null is a legal answer from the three create operations, as the dummy strategy shows, so
        // callers must test for it.
        virtual Function* createFunction(const qvMemory::StringView& name) = 0;
        virtual UserType* createUserType(const qvMemory::StringView& name) = 0;
        virtual Namespace* createNamespace(const qvMemory::StringView& name) = 0;
        // The inputs are read only; the outputs belong to the caller, who passes them in to be
        // filled.
        virtual bool callScriptFunction(const ScriptObjectReference& function, const FunctionParameters& inputs,
                                        FunctionParameters& outputs) = 0;
        virtual qvMemory::Buffer serializeScriptObject(const ScriptObjectReference& value, bool forwardOwnership) = 0;
        virtual ScriptObjectReference deserializeScriptObject(const qvMemory::BufferView<unsigned char>& bytes) = 0;

        // Not owned, and may be null: _warn tests it before asking for the name.
        Environment* _environment;
        // Starts as a success, so before the first execution it reads NO_ERROR with an empty
        // message. After the dummy's execute it holds INTERPRETER_UNKNOWN, and _success is false.
        ExecutionResult _lastExecutionResult;
    };

    // Stands in while no interpreter is selected: every operation logs and returns a neutral value.
    class QV_SCRIPTS_API DummyEnvironmentStrategy : public EnvironmentStrategy
    {
    public:
        using EnvironmentStrategy::EnvironmentStrategy;

        bool execute(const Script& script) override;
        void requestGarbageCollection() override;
        void clearGlobals() override;
        void setVar(const qvMemory::StringView& name, const ScriptObjectReference& value) override;
        void setVar(const qvMemory::StringView& name, const qvMemory::StringView& value) override;
        void setVar(const qvMemory::StringView& name, double value) override;
        void setVar(const qvMemory::StringView& name, float value) override;
        void setVar(const qvMemory::StringView& name, int value) override;
        void setVar(const qvMemory::StringView& name, bool value) override;
        void setObject(const qvMemory::StringView& name, const qvMemory::StringView& typeName, void* object) override;
        bool isVarSet(const qvMemory::StringView& name) override;
        ScriptObjectReference getVar(const qvMemory::StringView& name) override;
        qvMemory::StringView getVar(const qvMemory::StringView& name, const qvMemory::StringView& defaultValue) override;
        double getVar(const qvMemory::StringView& name, double defaultValue) override;
        float getVar(const qvMemory::StringView& name, float defaultValue) override;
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

    private:
        // The values serve as indexes into SUFFIXES, from 0 to 3. An enumerator added without its
        // text at the same position would read past the table or pick the wrong ending.
        enum class Suffix
        {
            NO_EFFECT,
            NULLPTR,
            VOID_RESULT,
            EMPTY_BUFFER,
        };

        // The prefix must end with an opening quote, because the name follows at once and the
        // suffix closes it.
        void _warn(const char* prefix, Suffix suffix) const;
    };
}
