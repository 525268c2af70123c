#pragma once

#include <QuenvarMemory/StringView.h>

namespace qvEditor
{
    // The main window's bottom line, where the last error line of the log is shown: the log views may sit
    // in a tab the user is not looking at. UI thread.
    class StatusLine
    {
    public:
        static constexpr const char* COMPONENT_NAME = "QV_EDITOR_STATUS_LINE";

        // Whether a log line tells of a failure: the editor's and the libraries' failure lines all say so in
        // words ("error", "failed", "failure", "could not", "can't", "cannot", "unable"), in any case.
        static bool isErrorLine(const qvMemory::StringView& line);
        // An error line's first line becomes the status line's text; other lines leave it.
        static void onLogLine(const qvMemory::StringView& line);
    };
}
