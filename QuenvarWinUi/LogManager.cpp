/*
 * Forwards each message and its source to the receiver, or silently drops them while none is set.
 */
#include <QuenvarWinUi/LogManager.h>

QV_DEFINE_MAYBE_SINGLETON(qvWinUi::LogManager);

namespace qvWinUi
{
    void LogManager::log(const qvMemory::StringView& message, const qvMemory::StringView& source) const
    {
        qvLog::Logger* receiver = m_receiver;
        if (receiver == nullptr)
            return;
        // Both texts are converted to the log library's own view type first.
        const qvLog::StringView messageView = message;
        const qvLog::StringView sourceView = source;
        receiver->log(messageView, sourceView);
    }
}
