#pragma once

#include <cstdint>

namespace qvEditor
{
    class MessageOrchestrator;

    // The only thing that crosses between the UI thread and the graphics thread. The poster allocates it
    // with new and hands it to the orchestrator; the thread that drains it runs its own side's handler and
    // deletes it at once. A class that only travels one way leaves the other handler empty.
    class Message
    {
    public:
        virtual ~Message() = default;
        // Runs on the UI thread.
        virtual void executeForUi() {}
        // Runs on the graphics thread.
        virtual void executeForEngine() {}

    protected:
        Message() = default;
        Message(const Message&) = default;
        Message& operator=(const Message&) = default;

    private:
        friend class MessageOrchestrator;
        // The user action it follows from, stamped when posted (MessageOrchestrator::causeOfHandledMessage).
        uint64_t m_cause = 0;
    };
}
