#pragma once

#include <QuenvarLog/Logger.h>

namespace qvEditor
{
    // Receives what the engine libraries log, on the graphics thread, the loader's task threads and the
    // worker pool: it only wraps the line into a log message for the UI queue.
    class GraphicsThreadLogger : public qvLog::Logger
    {
    public:
        void log(const qvLog::StringView& message, const qvLog::StringView& source) override;
    };

    // Receives what the UI library logs, on the UI thread: the lines go straight into the history.
    class UiThreadLogger : public qvLog::Logger
    {
    public:
        void log(const qvLog::StringView& message, const qvLog::StringView& source) override;
    };
}
