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

    // The outcome of the last execution or script-function call.
    struct ExecutionResult
    {
        qvMemory::String _failureMessage;
        EXECUTION_FAILURE_TYPE _failureType = EXECUTION_FAILURE_TYPE::NO_ERROR;
        bool _success = true;

        void reset()
        {
            _failureMessage.clear();
            _failureType = EXECUTION_FAILURE_TYPE::NO_ERROR;
            _success = true;
        }

        void fail(const qvMemory::StringView& message, EXECUTION_FAILURE_TYPE type)
        {
            _failureMessage = message;
            _failureType = type;
            _success = false;
        }
    };

    enum class COMPILATION_FAILURE_TYPE : int
    {
        NO_ERROR = 0,
        UNKNOWN = 1,
        INTERPRETER_UNKNOWN = 2,
        SYNTAX = 3,
        MEMORY_ALLOCATION = 4,
    };

    // The outcome of the last load of a script.
    struct CompilationResult
    {
        qvMemory::String _failureMessage;
        COMPILATION_FAILURE_TYPE _failureType = COMPILATION_FAILURE_TYPE::NO_ERROR;
        bool _success = true;

        void reset()
        {
            _failureMessage.clear();
            _failureType = COMPILATION_FAILURE_TYPE::NO_ERROR;
            _success = true;
        }

        void fail(const qvMemory::StringView& message, COMPILATION_FAILURE_TYPE type)
        {
            _failureMessage = message;
            _failureType = type;
            _success = false;
        }
    };
}

#pragma pop_macro("NO_ERROR")
