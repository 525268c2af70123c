#pragma once

#include <QuenvarLog/StringView.h>

namespace qvLog
{
    // Receiver of the libraries' messages. Implementations must accept calls from several threads at once.
    class QV_LOG_API Logger
    {
    public:
        virtual ~Logger();
        virtual void log(const StringView& message, const StringView& source) = 0;
    };
}
