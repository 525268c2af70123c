/*
 * Carries a line of text to the UI thread and writes it to the editor log there, under the
 * category the text names or a default one.
 */
#include <qvEditor/core/LogMessage.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>

namespace qvEditor
{
    void LogMessage::executeForUi()
    {
        EditorLogger* logger = EditorLogger::getInstance();
        if (!m_text.empty() && m_text[0] == '[')
            logger->addLine(m_text);
        else
            logger->log(m_text, "Editor");
    }

    void postLogLine(const qvMemory::StringView& text)
    {
        MessageOrchestrator::getInstance()->postToUi(new LogMessage(text));
    }
}
