#pragma once

#include <QuenvarLog/Logger.h>

#include <mutex>
#include <string>
#include <vector>

namespace qvTestSupport
{
    // Records every (message, source) pair exactly as received, sizes included. Lines may come from several
    // threads at once (asynchronous loads log on their pool); read the entries once those threads are done.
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
            std::lock_guard<std::mutex> lock(m_mutex);
            entries.push_back({std::string(message.getData(), message.getSize()),
                               std::string(source.getData(), source.getSize())});
        }

        // The messages of one source, in order.
        std::vector<std::string> messagesFrom(const std::string& source) const
        {
            std::vector<std::string> result;
            for (const Entry& entry : entries)
                if (entry.source == source)
                    result.push_back(entry.message);
            return result;
        }

        // Every line as "source: message", one a line, for a failure's message.
        std::string transcript() const
        {
            std::string text;
            for (const Entry& entry : entries)
                text += entry.source + ": " + entry.message + "\n";
            return text;
        }

        std::vector<Entry> entries;

    private:
        std::mutex m_mutex;
    };
}
