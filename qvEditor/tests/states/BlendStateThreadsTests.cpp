#include "BlendStateTestSupport.h"

#include <atomic>
#include <functional>
#include <thread>

namespace
{
    // The panel's requests run on a graphics thread of their own while the test's thread, as the UI thread,
    // drains the replies: the states stay on that thread, the descriptions on this one.
    class BlendStateThreads : public qvEditorTests::BlendStatePanelTest
    {
    protected:
        void TearDown() override
        {
            stopEngine();
            BlendStatePanelTest::TearDown();
        }

        void startEngine()
        {
            engine = std::thread([this] {
                while (!stop.load())
                {
                    qvEditor::MessageOrchestrator::getInstance()->executeEngineMessages();
                    std::this_thread::yield();
                }
                qvEditor::MessageOrchestrator::getInstance()->executeEngineMessages();
            });
        }

        void stopEngine()
        {
            stop.store(true);
            if (engine.joinable())
                engine.join();
        }

        // Drains the UI queue until the condition holds (the graphics thread answers in its own time).
        static void drainUntil(const std::function<bool()>& condition)
        {
            while (!condition())
            {
                qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
                std::this_thread::yield();
            }
        }

        std::thread engine;
        std::atomic<bool> stop{false};
    };

    TEST_F(BlendStateThreads, CreateChangeAndEraseWithTheEngineQueueOnAnotherThread)
    {
        ASSERT_NE(openBlend(), nullptr);
        startEngine();
        creation("EDITOR_VALIDATION_NAME_EDIT_")->setLabel("bs1");
        click(creation("EDITOR_VALIDATION_CREATE_"));
        drainUntil([this] { return tracker()->find("bs1") != nullptr; });
        select(part("_LIST"), "bs1");
        tick(targetPart("_TARGET_ENABLE_", 0), true);
        choose(targetPart("_SRC_EDIT_", 0), "BLEND_SRC_ALPHA");
        drainUntil([this] { return tracker()->find("bs1")->srcBlend[0] == qvGraphics::BLEND_SRC_ALPHA; });
        EXPECT_TRUE(tracker()->find("bs1")->enabled[0]);
        click(part("_DEL"));
        drainUntil([this] { return tracker()->find("bs1") == nullptr; });
        stopEngine();
        EXPECT_EQ(states()->get("bs1"), nullptr);
        EXPECT_TRUE(labels(part("_LIST")).empty());
    }
}
