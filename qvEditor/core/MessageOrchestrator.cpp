#include <qvEditor/core/MessageOrchestrator.h>

namespace qvEditor
{
    namespace
    {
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

    void MessageOrchestrator::postToUi(Message* message)
    {
        if (message == nullptr)
            return;
        std::lock_guard<std::mutex> lock(m_uiMutex);
        m_pendingUi.push_back(message);
        if (m_uiWakeUp)
            m_uiWakeUp();
    }

    void MessageOrchestrator::postToEngine(Message* message)
    {
        if (message == nullptr)
            return;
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
            message->executeForUi();
            delete message;
        }
    }

    void MessageOrchestrator::executeEngineMessages()
    {
        {
            std::lock_guard<std::mutex> lock(m_engineMutex);
            m_pendingEngine.swap(m_engineWork);
        }
        const size_t count = m_engineWork.size();
        for (size_t i = 0; i < count; ++i)
        {
            m_engineWork[i]->executeForEngine();
            delete m_engineWork[i];
            m_engineWork[i] = nullptr;
        }
        // The storage stays for the next exchange.
        m_engineWork.clear();
    }
}
