#pragma once

#include <QuenvarMemory/StringView.h>

#include <testSupport/EngineText.h>

#include <string>
#include <vector>

namespace qvTestSupport
{
    // Every request the renderer core makes of the null back-end, in order ("load sampler a",
    // "renderer initialize", ...), so that tests see exactly what would reach a graphics API.
    struct NullGraphicsJournal
    {
        std::vector<std::string> calls;

        void record(const std::string& call) { calls.push_back(call); }
        size_t count(const std::string& call) const
        {
            size_t n = 0;
            for (const std::string& entry : calls)
                n += entry == call ? 1 : 0;
            return n;
        }
        bool contains(const std::string& call) const { return count(call) != 0; }

        static NullGraphicsJournal& instance()
        {
            static NullGraphicsJournal journal;
            return journal;
        }
        void reset() { calls.clear(); }
    };
}
