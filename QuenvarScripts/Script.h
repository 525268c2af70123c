#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarScripts/ScriptStrategy.h>

namespace qvScripts
{
    namespace lua
    {
        class LuaEnvironmentStrategy;
    }

    // A named piece of script source, the interpreter it targets and, once loaded, its compiled form.
    class QV_SCRIPTS_API Script : public qvExport::Exportable
    {
    public:
        Script();
        Script(const Script&) = delete;
        Script& operator=(const Script&) = delete;
        ~Script() override;

        qvMemory::StringView getName() const { return _name; }
        void setName(const qvMemory::StringView& name) { _name = name; }
        qvMemory::StringView getSources() const { return _sources; }
        // The compiled form stays as it was until the next load.
        void setSources(const qvMemory::StringView& sources) { _sources = sources; }

        INTERPRETER getTargetInterpreter() const { return _targetInterpreter; }
        // Always replaces the strategy, dropping any compiled form.
        void setTargetInterpreter(INTERPRETER interpreter);

        bool load();
        void unload();
        const CompilationResult& getLastCompilationResult() const { return _strategy->_lastCompilationResult; }

        // "name", "type" and "sources", in that order.
        void exportClassToTree(qvExport::Node* node) override;
        // Reads "type" and "sources" when they hold strings; the name is the declaration reader's.
        void importClassFromTree(qvExport::Node* node) override;

    private:
        friend class lua::LuaEnvironmentStrategy;
        ScriptStrategy* _getStrategy() const { return _strategy; }

        qvMemory::String _sources;
        qvMemory::String _name;
        ScriptStrategy* _strategy;
        INTERPRETER _targetInterpreter = INTERPRETER::UNKNOWN;
    };
}
