#pragma once

#include <qvEditor/core/Message.h>

#include <QuenvarMemory/SingletonClass.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace qvEditor
{
    // The two queues between the editor's threads. Posting is allowed from any thread; each side drains its
    // own queue on its own thread. The two mutexes are never held together and never while a handler runs:
    // they cover an append or the exchange of two containers only.
    class MessageOrchestrator : public qvCommon::SingletonClass<MessageOrchestrator>
    {
        friend class qvCommon::SingletonClass<MessageOrchestrator>;

    public:
        using WakeUp = std::function<void()>;

        // Messages still queued are deleted without running: the editor is ending.
        ~MessageOrchestrator() override;

        // Wakes the UI loop after a post (the UI library's notifyEvent in the program). It is called under
        // the UI queue lock, so it must only signal and never block. Set at start-up, before other threads.
        void setUiWakeUp(WakeUp wakeUp) { m_uiWakeUp = std::move(wakeUp); }

        void postToUi(Message* message);
        // Nothing is woken: the graphics thread takes the list at the start of its next turn.
        void postToEngine(Message* message);

        // UI thread. A handler that runs a nested loop (a modal dialog) drains again: the nested call goes
        // on with the rest of the same batch, since each message leaves the work queue before it runs.
        void executeUiMessages();
        // Graphics thread: the first step of each turn. Messages posted by its handlers wait for the next.
        void executeEngineMessages();

        // Each message is stamped, when posted, with the action it follows from: a post made outside any handler
        // (an input callback, the start-up) is a new action, numbered in posting order; what a handler posts (a
        // reply, a request an announcement makes in turn) follows from the message being handled. So what a
        // load's announcements ask for in turn is told apart from what the user asked for since.
        // The action of the message this thread's handler runs; 0 outside handlers.
        static uint64_t causeOfHandledMessage();
        // The number of the newest action posted so far.
        uint64_t getNewestAction() const { return m_actions.load(std::memory_order_relaxed); }

        // Requests waiting for the graphics thread's next turn (what a UI action posted).
        size_t getPendingEngineCount()
        {
            std::lock_guard<std::mutex> lock(m_engineMutex);
            return m_pendingEngine.size();
        }

    private:
        MessageOrchestrator() = default;

        void stamp(Message& message);
        // Runs one handler with its message's action as the thread's current one.
        template <class Handler>
        static void runHandler(Message& message, Handler handler);

        std::deque<Message*> m_pendingUi;
        std::deque<Message*> m_uiWork;
        std::vector<Message*> m_pendingEngine;
        std::vector<Message*> m_engineWork;
        std::mutex m_uiMutex;
        std::mutex m_engineMutex;
        WakeUp m_uiWakeUp;
        std::atomic<uint64_t> m_actions{0};
    };
}
