#include "EditorTestSupport.h"

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/core/InputTracker.h>
#include <qvEditor/viewport/EngineWindowTakeScreenMessage.h>

#include <QuenvarCalverin/ScriptsEngine.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarScripts/Environment.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarWinUi/Controls.h>
#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <QuenvarWinUi/MainSystem.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using qvEditor::EngineHandler;
using qvEditor::InputTracker;
using qvTestSupport::NullGraphicsJournal;

namespace
{
    // What a compositor's chain does is the test's: it runs on the graphics thread.
    std::function<void(const std::string&)>& chainHook()
    {
        static std::function<void(const std::string&)> hook;
        return hook;
    }

    class RecordingCompositor : public qvTestSupport::NullCompositor
    {
    public:
        void renderChain() override
        {
            const std::string name = qvEditorTests::text(getResourceName());
            NullGraphicsJournal::instance().record("chain " + name);
            if (chainHook())
                chainHook()(name);
        }
    };

    class RecordingAllocator : public qvTestSupport::NullDataAllocator
    {
    public:
        qvGraphics::Compositor* createCompositor() override { return new RecordingCompositor(); }
    };

    class RecordingDeviceHandler : public qvEditor::DeviceHandler
    {
    public:
        explicit RecordingDeviceHandler(std::string name) : m_name(std::move(name)) {}
        void update() override { NullGraphicsJournal::instance().record(m_name + " update"); }
        void updateDevice() override {}

    private:
        std::string m_name;
    };

    // A message that posts itself again from its engine side: one "drain" per turn.
    class TurnMarker : public qvEditor::Message
    {
    public:
        void executeForEngine() override
        {
            NullGraphicsJournal::instance().record("drain");
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(new TurnMarker());
        }
    };

    // One handshake between the graphics thread and the test's (UI) thread.
    struct Handshake
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool reached = false;
        bool released = false;

        // Graphics thread: tells the test it got here, waits for the test to let it go on.
        void reachAndWait()
        {
            std::unique_lock<std::mutex> lock(mutex);
            reached = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
        }
        // Graphics thread: tells the test it got here and goes on.
        void reach()
        {
            std::lock_guard<std::mutex> lock(mutex);
            reached = true;
            changed.notify_all();
        }
        // Test thread.
        void waitUntilReached()
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return reached; });
        }
        void release()
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
            changed.notify_all();
        }
    };

    // Tells the test that the graphics thread's turn has drained its messages, its frames next.
    class DrainedSignal : public qvEditor::Message
    {
    public:
        explicit DrainedSignal(Handshake& drained) : m_drained(drained) {}
        void executeForEngine() override { m_drained.reach(); }

    private:
        Handshake& m_drained;
    };

    class GraphicsLoop : public qvTestSupport::NullGraphicsFixture
    {
    protected:
        void SetUp() override
        {
            NullGraphicsFixture::SetUp();
            allocatorFactory = [] { return new RecordingAllocator(); };
            ASSERT_TRUE(start());
            qvEditor::MessageOrchestrator::getInstance();
            handler = EngineHandler::getInstance();
            input = InputTracker::getInstance();
            NullGraphicsJournal::instance().reset();
        }

        void TearDown() override
        {
            EngineHandler::kill();
            qvWinUi::MainSystem::kill();
            InputTracker::kill();
            chainHook() = nullptr;
            qvCalverin::ScriptsEngine::shutdown();
            qvEditor::MessageOrchestrator::kill();
            qvEditor::EditorLogger::kill();
            NullGraphicsFixture::TearDown();
        }

        // A window of the renderer's UI system with its own context whose compositor is named after it.
        qvWinUi::Window* makeView(const std::string& name, bool withContext = true)
        {
            qvWinUi::ComponentManager* components = qvGraphics::MainSystem::getInstanceRef().getUiSystem()->getComponentManager();
            auto* window = static_cast<qvWinUi::Window*>(
                components->createOrRetrieve(qvMemory::StringView(name.data(), name.size()), qvWinUi::WINDOW));
            window->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, 64.f, 64.f));
            if (withContext)
            {
                qvGraphics::RenderContext* context =
                    qvGraphics::RenderContextManager::getInstanceRef().createRenderContext(
                        qvGraphics::RenderContextDescriptor(window));
                context->setCompositor(compositor(name));
            }
            return window;
        }

        qvGraphics::Compositor* compositor(const std::string& name)
        {
            return qvGraphics::CompositorManager::getInstanceRef().createOrRetrieve(
                qvMemory::StringView(name.data(), name.size()));
        }

        qvGraphics::RenderContext* contextOf(qvWinUi::Window* window)
        {
            return qvGraphics::RenderContextManager::getInstanceRef().getRenderContextOf(window);
        }

        // Runs the thread until it ends by itself (a hook asks for the quit).
        void runGraphicsThread()
        {
            ASSERT_TRUE(handler->startGraphicsThread());
            handler->waitForGraphicsThread();
        }

        // The journal's frame steps, the renderer's prefix taken off.
        static std::vector<std::string> events()
        {
            std::vector<std::string> result;
            for (const std::string& call : NullGraphicsJournal::instance().calls)
            {
                if (call.compare(0, 9, "renderer ") == 0)
                {
                    const std::string step = call.substr(call.find(' ', 9) + 1);
                    if (step == "preRenderRoutine" || step == "postRenderRoutine" || step == "flushRendering")
                        result.push_back(step);
                }
                else if (call.compare(0, 6, "chain ") == 0 || call == "drain" || call.compare(0, 4, "idle") == 0 ||
                         call.find(" update") != std::string::npos)
                    result.push_back(call);
            }
            return result;
        }

        // An idle wait that records itself and asks for the quit after the given number of turns.
        void quitAfterIdleTurns(int turns, std::function<std::string()> detail = {})
        {
            handler->setIdleWait([this, turns, detail, count = 0](std::chrono::milliseconds wait) mutable {
                NullGraphicsJournal::instance().record("idle " + std::to_string(wait.count()) +
                                                       (detail ? " " + detail() : std::string()));
                if (++count == turns)
                    handler->requestQuit();
            });
        }

        std::unique_ptr<qvScripts::Script> luaScript(const char* sources)
        {
            auto script = std::make_unique<qvScripts::Script>();
            script->setName("rendering");
            script->setTargetInterpreter(qvScripts::INTERPRETER::LUA);
            script->setSources(sources);
            EXPECT_TRUE(script->load());
            return script;
        }

        static qvScripts::Environment* scripts()
        {
            qvScripts::Environment* environment = qvCalverin::ScriptsEngine::getLuaScriptEnvironment();
            if (environment->getInterpreter() != qvScripts::INTERPRETER::LUA)
                environment->setEnvironmentFor(qvScripts::INTERPRETER::LUA);
            return environment;
        }

        // For each frame the chain hook sees, whether the UI loop held the windowing system then: the loop
        // holds it from before the thread starts until a frame has had the time to come without it (after
        // begun, what the test waits for first), then waits for its messages until the thread ends, which the
        // first frame asks for when quitAtFrame.
        std::vector<bool> framesWhileTheLoopHolds(bool quitAtFrame, const std::function<void()>& begun)
        {
            qvWinUi::WindowingLock& windowing = qvWinUi::MainSystem::getInstance()->getWindowingLock();
            windowing.acquireForLoop();
            std::atomic<bool> loopHolds{true};
            std::vector<bool> seen;
            Handshake framed;
            chainHook() = [&](const std::string&) {
                seen.push_back(loopHolds.load());
                if (quitAtFrame)
                    handler->requestQuit();
                framed.reach();
            };
            EXPECT_TRUE(handler->startGraphicsThread());
            begun();
            {
                std::unique_lock<std::mutex> lock(framed.mutex);
                EXPECT_FALSE(framed.changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return framed.reached; }));
            }
            loopHolds = false;
            windowing.releaseForLoop();
            handler->waitForGraphicsThread();
            chainHook() = nullptr;
            return seen;
        }

        EngineHandler* handler = nullptr;
        InputTracker* input = nullptr;
    };

    using GraphicsLoopThreads = GraphicsLoop;

    TEST_F(GraphicsLoopThreads, WithoutWindowsEachTurnDrainsRunsTheScriptAndWaitsThirtyTwoMilliseconds)
    {
        qvScripts::Environment* environment = scripts();
        std::unique_ptr<qvScripts::Script> script = luaScript("turns = (turns or 0) + 1");
        handler->setRenderingScript(script.get());
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(new TurnMarker());
        quitAfterIdleTurns(3, [environment] { return "script " + std::to_string(environment->getVar("turns", 0)); });
        runGraphicsThread();
        EXPECT_EQ(events(), (std::vector<std::string>{"drain", "idle 32 script 1", "drain", "idle 32 script 2",
                                                      "drain", "idle 32 script 3", "flushRendering"}));
    }

    // The renderer's per-thread state (an OpenGL context) leaves the starting thread before the graphics
    // thread takes it, is held by that thread for its whole life and comes back to the thread that waited.
    TEST_F(GraphicsLoopThreads, TheRendererIsHandedToTheGraphicsThreadForItsLifeAndBackAfterwards)
    {
        std::vector<std::string> handover;
        handler->setIdleWait([&](std::chrono::milliseconds) { handler->requestQuit(); });
        ASSERT_TRUE(handler->startGraphicsThread());
        handler->waitForGraphicsThread();
        for (const std::string& call : NullGraphicsJournal::instance().calls)
            if (call.find("CallingThread") != std::string::npos || call.find("flushRendering") != std::string::npos)
                handover.push_back(call.substr(call.rfind(' ') + 1));
        EXPECT_EQ(handover, (std::vector<std::string>{"detachFromCallingThread", "attachToCallingThread", "flushRendering",
                                                      "detachFromCallingThread", "attachToCallingThread"}));
    }

    TEST_F(GraphicsLoopThreads, TwoWindowsGetTheirFramesInRegistrationOrderWithTheirPickingChain)
    {
        qvWinUi::Window* first = makeView("A");
        qvWinUi::Window* second = makeView("B");
        handler->registerWindow(first);
        handler->registerWindow(second);
        qvEditor::EngineWindowPickingData picking;
        picking.viewName = "A";
        picking.pickingCompositor = compositor("A_EDITOR_PICK");
        handler->setPickingData(0, &picking);
        chainHook() = [this](const std::string& name) {
            if (name == "B")
                handler->requestQuit();
        };
        runGraphicsThread();
        EXPECT_EQ(events(), (std::vector<std::string>{"preRenderRoutine", "chain A", "chain A_EDITOR_PICK",
                                                      "postRenderRoutine", "preRenderRoutine", "chain B",
                                                      "postRenderRoutine", "flushRendering"}));
    }

    TEST_F(GraphicsLoopThreads, AWindowNotUpdatedContinuouslyIsDrawnOnlyWhileItHasTheInput)
    {
        qvWinUi::Window* idle = makeView("IDLE");
        qvWinUi::Window* tracked = makeView("TRACKED");
        qvWinUi::Window* always = makeView("ALWAYS");
        for (qvWinUi::Window* window : {idle, tracked, always})
            handler->registerWindow(window);
        handler->setContinuousUpdate(0, false);
        handler->setContinuousUpdate(1, false);
        RecordingDeviceHandler mouse("mouse");
        RecordingDeviceHandler keyboard("keyboard");
        input->activeRenderContext = contextOf(tracked);
        input->mouseHandler = &mouse;
        input->keyboardHandler = &keyboard;
        chainHook() = [this](const std::string& name) {
            if (name == "ALWAYS")
                handler->requestQuit();
        };
        runGraphicsThread();
        EXPECT_EQ(events(), (std::vector<std::string>{"mouse update", "keyboard update", "preRenderRoutine",
                                                      "chain TRACKED", "postRenderRoutine", "preRenderRoutine",
                                                      "chain ALWAYS", "postRenderRoutine", "flushRendering"}));
    }

    // A view's shutdown may run a turn before its unregister message: its window has no context any more.
    TEST_F(GraphicsLoopThreads, AWindowWithoutContextIsSkippedAndTheTurnWaits)
    {
        handler->registerWindow(makeView("CLOSED", false));
        quitAfterIdleTurns(2);
        runGraphicsThread();
        EXPECT_EQ(events(), (std::vector<std::string>{"idle 32", "idle 32", "flushRendering"}));
    }

    TEST_F(GraphicsLoopThreads, AQuitDuringTheIdleWaitEndsTheThreadAfterIt)
    {
        Handshake waiting;
        handler->setIdleWait([&](std::chrono::milliseconds) {
            waiting.reachAndWait();
            NullGraphicsJournal::instance().record("idle");
        });
        ASSERT_TRUE(handler->startGraphicsThread());
        waiting.waitUntilReached();
        handler->requestQuit();
        waiting.release();
        handler->waitForGraphicsThread();
        EXPECT_EQ(events(), (std::vector<std::string>{"idle", "flushRendering"}));
    }

    TEST_F(GraphicsLoopThreads, AQuitDuringDrawingEndsTheThreadAfterThatTurnsFrames)
    {
        handler->registerWindow(makeView("A"));
        handler->registerWindow(makeView("B"));
        Handshake drawing;
        chainHook() = [&](const std::string& name) {
            if (name == "A")
                drawing.reachAndWait();
        };
        ASSERT_TRUE(handler->startGraphicsThread());
        drawing.waitUntilReached();
        handler->requestQuit();
        drawing.release();
        handler->waitForGraphicsThread();
        EXPECT_EQ(events(), (std::vector<std::string>{"preRenderRoutine", "chain A", "postRenderRoutine",
                                                      "preRenderRoutine", "chain B", "postRenderRoutine",
                                                      "flushRendering"}));
    }

    TEST_F(GraphicsLoopThreads, AFailingRenderingScriptPostsOneLinePerTurnWithTheFailureText)
    {
        qvScripts::Environment* environment = scripts();
        std::unique_ptr<qvScripts::Script> script = luaScript("error('no frame today')");
        handler->setRenderingScript(script.get());
        quitAfterIdleTurns(3);
        runGraphicsThread();
        const std::string failure = qvEditorTests::text(environment->getLastExecutionResult()._failureMessage);
        ASSERT_NE(failure.find("no frame today"), std::string::npos) << failure;
        qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        const std::string shown = failure[0] == '[' ? failure : "[Editor] " + failure;
        EXPECT_EQ(qvEditorTests::history(), (std::vector<std::string>{shown, shown, shown}));
        // The script stays set.
        EXPECT_EQ(handler->getRenderingScript(), script.get());
    }

    TEST_F(GraphicsLoop, RegistrationKeepsOneEntryPerWindowAndUnregisteringMovesTheOthersDown)
    {
        qvWinUi::Window* views[3] = {makeView("V0", false), makeView("V1", false), makeView("V2", false)};
        qvEditor::EngineWindowPickingData records[3];
        for (int i = 0; i < 3; ++i)
        {
            handler->registerWindow(views[i]);
            handler->setPickingData(size_t(i), &records[i]);
        }
        handler->registerWindow(views[1]);
        ASSERT_EQ(handler->getWindowCount(), 3u);
        EXPECT_TRUE(handler->getContinuousUpdate(0));
        handler->setContinuousUpdate(1, false);

        handler->unregisterWindow(views[0]);
        ASSERT_EQ(handler->getWindowCount(), 2u);
        EXPECT_EQ(handler->getWindow(0), views[1]);
        EXPECT_FALSE(handler->getContinuousUpdate(0));
        EXPECT_EQ(handler->getPickingData(0), &records[1]);
        EXPECT_EQ(handler->getWindow(1), views[2]);
        EXPECT_TRUE(handler->getContinuousUpdate(1));
        EXPECT_EQ(handler->getPickingData(1), &records[2]);

        handler->unregisterWindow(views[0]);
        EXPECT_EQ(handler->getWindowCount(), 2u);
        EXPECT_EQ(handler->getWindowIndex(views[0]), -1);
        EXPECT_EQ(handler->getWindowIndex(views[2]), 1);
    }
}

namespace
{
    // Under Wine the UI thread and the graphics thread share one display connection, which deadlocks when
    // a frame waits on it while the UI loop makes a window's surface: frames come only while the loop waits
    // for its messages.
    TEST_F(GraphicsLoopThreads, FramesWaitWhileTheUiLoopHoldsTheWindowingSystemAndComeOnceItWaits)
    {
        Handshake drained;
        handler->registerWindow(makeView("A"));
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(new DrainedSignal(drained));
        // Without the wait for the loop the frame follows the drain at once.
        EXPECT_EQ(framesWhileTheLoopHolds(true, [&] { drained.waitUntilReached(); }), (std::vector<bool>{false}));
        EXPECT_EQ(events(), (std::vector<std::string>{"preRenderRoutine", "chain A", "postRenderRoutine", "flushRendering"}));
    }

    // A view's picture ("Take screen") asked for while the UI loop is busy (in a save dialog, making windows)
    // is drawn as the loop's own frames are: once the loop waits for its messages.
    TEST_F(GraphicsLoopThreads, AViewsPictureAskedForWhileTheUiLoopHoldsTheWindowingSystemIsDrawnOnceItWaits)
    {
        // Not registered: the loop draws no frame of its own, only the picture.
        qvWinUi::Window* view = makeView("A");
        handler->setIdleWait([&](std::chrono::milliseconds) { handler->requestQuit(); });
        qvEditor::EngineWindowTakeScreenMessage::request(std::make_unique<qvEditor::EngineWindowTakeScreenMessage>(view));
        EXPECT_EQ(framesWhileTheLoopHolds(false, [] {}), (std::vector<bool>{false}));
    }

    // The UI thread asks for the quit from inside its loop (the main window's close) and waits for the thread
    // while it still holds the windowing system.
    TEST_F(GraphicsLoopThreads, AQuitWhileTheFramesWaitForTheUiLoopEndsTheThreadWithoutAFrame)
    {
        qvWinUi::WindowingLock& windowing = qvWinUi::MainSystem::getInstance()->getWindowingLock();
        windowing.acquireForLoop();
        Handshake drained;
        handler->registerWindow(makeView("A"));
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(new DrainedSignal(drained));
        ASSERT_TRUE(handler->startGraphicsThread());
        drained.waitUntilReached();
        handler->requestQuit();
        handler->waitForGraphicsThread();
        windowing.releaseForLoop();
        EXPECT_EQ(events(), (std::vector<std::string>{"flushRendering"}));
    }
}
