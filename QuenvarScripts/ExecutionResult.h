#pragma once

#include <QuenvarMemory/String.h>

// NO_ERROR is a macro of the Windows headers; the enumerators keep their names wherever those are not
// included before this header.
#pragma push_macro("NO_ERROR")
#undef NO_ERROR

namespace qvScripts
{
    enum class INTERPRETER : int
    {
        UNKNOWN = 0,
        LUA = 1,
    };

    enum class EXECUTION_FAILURE_TYPE : int
    {
        NO_ERROR = 0,
        UNKNOWN = 1,
        INTERPRETER_UNKNOWN = 2,
        INTERPRETER_MISMATCH = 3,
        BYTECODE_NOT_READY = 4,
        RUNTIME = 5,
        MEMORY_ALLOCATION = 6,
    };

    enum class COMPILATION_FAILURE_TYPE : int
    {
        NO_ERROR = 0,
        UNKNOWN = 1,
        INTERPRETER_UNKNOWN = 2,
        SYNTAX = 3,
        MEMORY_ALLOCATION = 4,
    };

    // An outcome: the message and type of the failure, or an empty message, NO_ERROR and success.
    template <class FAILURE_TYPE>
    struct FailureRecord
    {
        qvMemory::String _failureMessage;
        FAILURE_TYPE _failureType = FAILURE_TYPE::NO_ERROR;
        bool _success = true;

        void reset()
        {
            _failureMessage.clear();
            _failureType = FAILURE_TYPE::NO_ERROR;
            _success = true;
        }

        void fail(const qvMemory::StringView& message, FAILURE_TYPE type)
        {
            _failureMessage = message;
            _failureType = type;
            _success = false;
        }
    };

    // The outcome of the last execution or script-function call.
    struct ExecutionResult : FailureRecord<EXECUTION_FAILURE_TYPE>
    {
    };

    // The outcome of the last load of a script.
    struct CompilationResult : FailureRecord<COMPILATION_FAILURE_TYPE>
    {
    };
}

#pragma pop_macro("NO_ERROR")
