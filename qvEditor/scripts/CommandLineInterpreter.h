#pragma once

#include <QuenvarMemory/StringView.h>

namespace qvEditor
{
    // The log view's command line: each command is Lua compiled here, on the UI thread, and run once on the
    // graphics thread. A command that does not compile is reported and never posted.
    class CommandLineInterpreter
    {
    public:
        static constexpr const char* SCRIPT_NAME = "QVEDITOR_COMMAND";
        static constexpr const char* CATEGORY = "CommandLineInterpreter";

        static void interpret(const qvMemory::StringView& command);
    };
}
