/*
 * Moves messages between the UI thread and the graphics thread. A post stamps the message and
 * appends it to a pending list under that side's mutex. A drain swaps the pending list with its
 * work list under the same mutex, then runs and deletes the messages with the lock released, so a
 * handler can itself post without deadlock. runHandler() sets the thread-local t_handledCause, and
 * stamp() reads it for whatever that handler posts.
 */
#include <qvEditor/core/MessageOrchestrator.h>

namespace qvEditor
{
    namespace
    {
        thread_local uint64_t t_handledCause = 0;

        template <class Container>
        void deleteAll(Container& messages)
        {
            for (Message* message : messages)
                delete message;
            messages.clear();
        }
    }

    MessageOrchestrator::~MessageOrchestrator()
    {
        deleteAll(m_pendingUi);
        deleteAll(m_uiWork);
        deleteAll(m_pendingEngine);
        deleteAll(m_engineWork);
    }

    uint64_t MessageOrchestrator::causeOfHandledMessage() { return t_handledCause; }

    void MessageOrchestrator::stamp(Message& message)
    {
        // fetch_add gives the value before the addition, so the first action is 0 + 1 = 1 and 0
        // stays free to mean "outside any handler".
        message.m_cause = t_handledCause != 0 ? t_handledCause : m_actions.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    template <class Handler>
    void MessageOrchestrator::runHandler(Message& message, Handler handler)
    {
        // Nested drains (a modal dialog's loop inside a handler) restore the outer message's action.
        const uint64_t outer = t_handledCause;
        t_handledCause = message.m_cause;
        handler(message);
        t_handledCause = outer;
    }

    void MessageOrchestrator::postToUi(Message* message)
    {
        if (message == nullptr)
            return;
        stamp(*message);
        std::lock_guard<std::mutex> lock(m_uiMutex);
        m_pendingUi.push_back(message);
        if (m_uiWakeUp)
            m_uiWakeUp();
    }

    void MessageOrchestrator::postToEngine(Message* message)
    {
        if (message == nullptr)
            return;
        stamp(*message);
        std::lock_guard<std::mutex> lock(m_engineMutex);
        m_pendingEngine.push_back(message);
    }

    void MessageOrchestrator::executeUiMessages()
    {
        // Messages left by an interrupted drain run first; new ones wait until those are done.
        if (m_uiWork.empty())
        {
            std::lock_guard<std::mutex> lock(m_uiMutex);
            m_pendingUi.swap(m_uiWork);
        }
        while (!m_uiWork.empty())
        {
            Message* message = m_uiWork.front();
            m_uiWork.pop_front();
            runHandler(*message, [](Message& handled) { handled.executeForUi(); });
            delete message;
        }
    }

    void MessageOrchestrator::executeEngineMessages()
    {
        {
            std::lock_guard<std::mutex> lock(m_engineMutex);
            m_pendingEngine.swap(m_engineWork);
        }
        // The count can be fixed here: what a handler posts to the engine goes to m_pendingEngine,
        // not to this list.
        const size_t count = m_engineWork.size();
        for (size_t i = 0; i < count; ++i)
        {
            runHandler(*m_engineWork[i], [](Message& handled) { handled.executeForEngine(); });
            delete m_engineWork[i];
            // Keeps a deleted message from being reachable through the list, which deleteAll()
            // also walks.
            m_engineWork[i] = nullptr;
        }
        // The storage stays for the next exchange.
        m_engineWork.clear();
    }
}
