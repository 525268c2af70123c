#pragma once

#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/String.h>
#include <QuenvarScripts/ExecutionResult.h>
#include <QuenvarScripts/ScriptsApi.h>

namespace qvScripts
{
    class QV_SCRIPTS_API StringUtils
    {
    public:
        // The pieces between "." separators; empty pieces remain, so "" gives one empty piece.
        static qvMemory::BufferCast<qvMemory::String> splitUserTypeName(const qvMemory::StringView& name);
        static qvMemory::StringView interpreterToString(INTERPRETER interpreter);
        // LUA for exactly "lua", UNKNOWN otherwise.
        static INTERPRETER stringToInterpreter(const qvMemory::StringView& text);
    };
}
