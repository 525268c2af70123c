#include <qvEditor/log/ThreadLoggers.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/log/EditorLogger.h>

#include <QuenvarMemory/String.h>

namespace qvEditor
{
    void GraphicsThreadLogger::log(const qvLog::StringView& message, const qvLog::StringView&)
    {
        // The flag is read here, not on the UI side: a line dropped while disabled never reaches the queue.
        if (!EditorLogger::getInstance()->isEnabled())
            return;
        qvMemory::String line("[GraphicsThread] ");
        line += qvMemory::StringView(message.getData(), message.getSize());
        postLogLine(line);
    }

    void UiThreadLogger::log(const qvLog::StringView& message, const qvLog::StringView&)
    {
        // No empty line is ever shown: a line feed met while the line is empty starts the next line instead.
        static constexpr const char* PREFIX = "[UiThread] ";
        EditorLogger* logger = EditorLogger::getInstance();
        qvMemory::String line;
        for (size_t i = 0; i < message.getSize(); ++i)
        {
            const char character = message.getData()[i];
            if (character == '\n' && !line.empty())
            {
                logger->addLine(qvMemory::String(PREFIX) + line);
                line.clear();
            }
            else
                line += character;
        }
        if (!line.empty())
            logger->addLine(qvMemory::String(PREFIX) + line);
    }
}
