#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/ExecutionResult.h>

namespace qvCalverin
{
    namespace lua
    {
        // The two lines that report a failed execution or call, with the source "qvCalverin::lua": what kind
        // of failure it was, then the interpreter's message.
        QV_CALVERIN_API void logExecutionFailure(const qvScripts::ExecutionResult& result);
    }
}
