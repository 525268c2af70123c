#pragma once

#include <QuenvarLog/Logger.h>

#include <string>
#include <vector>

namespace qvTestSupport
{
    // Records every (message, source) pair exactly as received, sizes included.
    class CapturingLogger : public qvLog::Logger
    {
    public:
        struct Entry
        {
            std::string message;
            std::string source;
        };

        void log(const qvLog::StringView& message, const qvLog::StringView& source) override
        {
            entries.push_back({std::string(message.getData(), message.getSize()),
                               std::string(source.getData(), source.getSize())});
        }

        std::vector<Entry> entries;
    };
}
