/*
 * Answers an environment's calls while it has no interpreter, so that Environment can forward
 * without asking whether one is set. An operation typically passes _warn a prefix and a Suffix,
 * which become one log message around the environment's name, and then returns the caller's
 * default, false, null or an empty object. Two differ: execute also records a failure, and
 * clearGlobals is silent. Nothing is stored, so a value set here cannot be read back later.
 */
#include <QuenvarScripts/Environment.h>
#include <QuenvarScripts/EnvironmentStrategy.h>
#include <QuenvarScripts/LogManager.h>

namespace qvScripts
{
    namespace
    {
        // Indexed by the Suffix enumerators, so both must keep the same order: VOID_RESULT is 2
        // and picks the ending with "returning VOID". Each text begins with the quote that closes
        // the one left open by the prefix.
        constexpr const char* SUFFIXES[] = {
            "', which has no InterpreterType. This will have no effect.",
            "', which has no InterpreterType. This will have no effect, returning nullptr.",
            "', which has no InterpreterType. This will have no effect, returning VOID.",
            "', which has no InterpreterType. This will have no effect, returning empty buffer.",
        };

        constexpr const char* SET_VAR = "Setting a variable in environment '";
        constexpr const char* GET_VAR = "Requesting a variable in environment '";
    }

    // For an environment named "ui", SET_VAR with NO_EFFECT gives "Setting a variable in
    // environment 'ui', which has no InterpreterType. This will have no effect."
    void DummyEnvironmentStrategy::_warn(const char* prefix, Suffix suffix) const
    {
        qvMemory::String message(prefix);
        // A strategy may be built with a null environment; the message then shows an empty pair of
        // quotes.
        if (_environment != nullptr)
            message += _environment->getName();
        message += SUFFIXES[static_cast<int>(suffix)];
        logMessage(message, "Environment");
    }

    // Records the failure besides logging it, so a host that reads the last execution result finds
    // INTERPRETER_UNKNOWN and the same text as in the log.
    bool DummyEnvironmentStrategy::execute(const Script&)
    {
        const char* message = "Can't execute if the InterpreterType has not been set.";
        logMessage(message, "Environment");
        _lastExecutionResult.fail(message, EXECUTION_FAILURE_TYPE::INTERPRETER_UNKNOWN);
        return false;
    }

    void DummyEnvironmentStrategy::requestGarbageCollection()
    {
        _warn("Requesting a garbage collection in environment '", Suffix::NO_EFFECT);
    }

    // There are no globals to clear, so the request is already met and needs no warning.
    void DummyEnvironmentStrategy::clearGlobals()
    {
    }

    void DummyEnvironmentStrategy::setVar(const qvMemory::StringView&, const ScriptObjectReference&)
    {
        _warn(SET_VAR, Suffix::NO_EFFECT);
    }

    void DummyEnvironmentStrategy::setVar(const qvMemory::StringView&, const qvMemory::StringView&)
    {
        _warn(SET_VAR, Suffix::NO_EFFECT);
    }

    void DummyEnvironmentStrategy::setVar(const qvMemory::StringView&, double)
    {
        _warn(SET_VAR, Suffix::NO_EFFECT);
    }

    void DummyEnvironmentStrategy::setVar(const qvMemory::StringView&, float)
    {
        _warn(SET_VAR, Suffix::NO_EFFECT);
    }

    void DummyEnvironmentStrategy::setVar(const qvMemory::StringView&, int)
    {
        _warn(SET_VAR, Suffix::NO_EFFECT);
    }

    void DummyEnvironmentStrategy::setVar(const qvMemory::StringView&, bool)
    {
        _warn(SET_VAR, Suffix::NO_EFFECT);
    }

    void DummyEnvironmentStrategy::setObject(const qvMemory::StringView&, const qvMemory::StringView&, void*)
    {
        _warn("Setting an object in environment '", Suffix::NO_EFFECT);
    }

    // False is the true answer, as the setters of this strategy keep nothing.
    bool DummyEnvironmentStrategy::isVarSet(const qvMemory::StringView&)
    {
        _warn("Querying if a a variable is set in environment '", Suffix::NO_EFFECT);
        return false;
    }

    // This overload has no default to fall back on, so it returns a default-built reference.
    ScriptObjectReference DummyEnvironmentStrategy::getVar(const qvMemory::StringView&)
    {
        _warn(GET_VAR, Suffix::NO_EFFECT);
        return ScriptObjectReference();
    }

    // The caller sees what it asked for in case of an unset variable; the log entry alone tells
    // that no interpreter was there.
    qvMemory::StringView DummyEnvironmentStrategy::getVar(const qvMemory::StringView&,
                                                          const qvMemory::StringView& defaultValue)
    {
        _warn(GET_VAR, Suffix::NO_EFFECT);
        return defaultValue;
    }

    double DummyEnvironmentStrategy::getVar(const qvMemory::StringView&, double defaultValue)
    {
        _warn(GET_VAR, Suffix::NO_EFFECT);
        return defaultValue;
    }

    float DummyEnvironmentStrategy::getVar(const qvMemory::StringView&, float defaultValue)
    {
        _warn(GET_VAR, Suffix::NO_EFFECT);
        return defaultValue;
    }

    int DummyEnvironmentStrategy::getVar(const qvMemory::StringView&, int defaultValue)
    {
        _warn(GET_VAR, Suffix::NO_EFFECT);
        return defaultValue;
    }

    bool DummyEnvironmentStrategy::getVar(const qvMemory::StringView&, bool defaultValue)
    {
        _warn(GET_VAR, Suffix::NO_EFFECT);
        return defaultValue;
    }

    // Objects have no default parameter either, so the caller must test for null before casting
    // the result.
    void* DummyEnvironmentStrategy::getObject(const qvMemory::StringView&, const qvMemory::StringView&)
    {
        _warn("Requesting an object variable in environment '", Suffix::NO_EFFECT);
        return nullptr;
    }

    ScriptObjectReference DummyEnvironmentStrategy::getScriptFunction(const qvMemory::StringView&)
    {
        _warn("Requesting a script function in environment '", Suffix::NO_EFFECT);
        return ScriptObjectReference();
    }

    // Null means that nothing was created; code that goes on to declare parameters on the result
    // must test it first.
    Function* DummyEnvironmentStrategy::createFunction(const qvMemory::StringView&)
    {
        _warn("Requesting a function in environment '", Suffix::NULLPTR);
        return nullptr;
    }

    UserType* DummyEnvironmentStrategy::createUserType(const qvMemory::StringView&)
    {
        _warn("Requesting a user type in environment '", Suffix::NULLPTR);
        return nullptr;
    }

    Namespace* DummyEnvironmentStrategy::createNamespace(const qvMemory::StringView&)
    {
        _warn("Requesting a namespace in environment '", Suffix::NULLPTR);
        return nullptr;
    }

    // The outputs are left as the caller passed them, so they must not be read as results after
    // false.
    bool DummyEnvironmentStrategy::callScriptFunction(const ScriptObjectReference&, const FunctionParameters&,
                                                      FunctionParameters&)
    {
        _warn("Requesting a script function call in environment '", Suffix::VOID_RESULT);
        return false;
    }

    qvMemory::Buffer DummyEnvironmentStrategy::serializeScriptObject(const ScriptObjectReference&, bool)
    {
        _warn("Requesting a script object serialization in environment '", Suffix::EMPTY_BUFFER);
        return qvMemory::Buffer();
    }

    ScriptObjectReference DummyEnvironmentStrategy::deserializeScriptObject(const qvMemory::BufferView<unsigned char>&)
    {
        _warn("Requesting a script object deserialization in environment '", Suffix::NO_EFFECT);
        return ScriptObjectReference();
    }
}
