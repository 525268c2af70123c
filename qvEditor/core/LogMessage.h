#pragma once

#include <qvEditor/core/Message.h>

#include <QuenvarMemory/String.h>

namespace qvEditor
{
    // One text line for the editor log, posted from any thread: every engine-side failure is reported by
    // one. A text that starts with "[" already carries its category; any other is shown under "Editor".
    class LogMessage : public Message
    {
    public:
        explicit LogMessage(const qvMemory::StringView& text) : m_text(text) {}

        void executeForUi() override;

        qvMemory::StringView getText() const { return m_text; }

    private:
        qvMemory::String m_text;
    };

    // Posts a log message to the UI queue.
    void postLogLine(const qvMemory::StringView& text);
}
