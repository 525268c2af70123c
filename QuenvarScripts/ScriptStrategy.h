#pragma once

#include <QuenvarScripts/ExecutionResult.h>
#include <QuenvarScripts/ScriptsApi.h>

namespace qvScripts
{
    class Script;

    // Compiles a script's sources for its target interpreter and keeps the compiled form.
    class QV_SCRIPTS_API ScriptStrategy
    {
    public:
        explicit ScriptStrategy(Script* script) : _script(script) {}
        virtual ~ScriptStrategy() = default;

        virtual bool load(const qvMemory::StringView& sources) = 0;
        virtual void unload() = 0;

        Script* _script;
        CompilationResult _lastCompilationResult;
    };

    // Stands in while a script targets no interpreter.
    class QV_SCRIPTS_API DummyScriptStrategy : public ScriptStrategy
    {
    public:
        using ScriptStrategy::ScriptStrategy;

        bool load(const qvMemory::StringView& sources) override;
        void unload() override;
    };
}
