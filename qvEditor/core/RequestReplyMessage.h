#pragma once

#include <qvEditor/core/MessageOrchestrator.h>

#include <memory>

namespace qvEditor
{
    // One class for both directions of a request that needs both threads: the UI posts an instance with
    // the request filled to the engine queue; on the graphics thread `answer` does the work and returns a
    // new instance of the same class carrying the reply (null when there is none: failures are posted as
    // log messages), which goes to the UI queue, where `onReply` runs.
    //
    // Derived supplies: std::unique_ptr<Derived> answer();   void onReply();
    template <class Derived>
    class RequestReplyMessage : public Message
    {
    public:
        void executeForEngine() final
        {
            std::unique_ptr<Derived> reply = static_cast<Derived*>(this)->answer();
            if (reply != nullptr)
                MessageOrchestrator::getInstance()->postToUi(reply.release());
        }

        void executeForUi() final { static_cast<Derived*>(this)->onReply(); }

        // The request goes to the graphics thread.
        static void request(std::unique_ptr<Derived> message)
        {
            MessageOrchestrator::getInstance()->postToEngine(message.release());
        }

    protected:
        RequestReplyMessage() = default;
    };
}
