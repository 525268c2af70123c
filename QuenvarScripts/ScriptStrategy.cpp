/*
 * Makes every load fail with a recorded reason while no interpreter is chosen; unload has nothing
 * to drop.
 */
#include <QuenvarScripts/ScriptStrategy.h>

namespace qvScripts
{
    bool DummyScriptStrategy::load(const qvMemory::StringView&)
    {
        _lastCompilationResult.fail("Can't load if the InterpreterType has not been set.",
                                    COMPILATION_FAILURE_TYPE::INTERPRETER_UNKNOWN);
        return false;
    }

    void DummyScriptStrategy::unload()
    {
    }
}
