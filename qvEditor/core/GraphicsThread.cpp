/*
 * Runs the graphics thread, turn after turn, until the quit flag is seen. A turn executes the
 * engine messages, runs the rendering script and draws the registered windows; messages go first,
 * so windows they add or remove count for the same turn's frames. A turn without a frame ends in
 * the idle wait. The systems are looked up once at the start and passed to each step in one
 * struct.
 */
#include <qvEditor/core/EngineHandler.h>

#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/core/InputTracker.h>
#include <qvEditor/core/LogMessage.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/core/WindowingTurn.h>

#include <QuenvarCalverin/ScriptsEngine.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarScripts/Environment.h>

namespace qvEditor
{
    namespace
    {
        // Borrowed pointers, fixed for the thread's life: a renderer replaced later would not be
        // noticed. Only the renderer and the script environment may be null; the other fields are
        // used without a test.
        struct GraphicsThreadState
        {
            EngineHandler* handler;
            qvGraphics::MainSystem* graphics;
            qvGraphics::Renderer* renderer;
            qvScripts::Environment* scripts;
            qvGraphics::CompositorManager* compositors;
            qvGraphics::RenderContextManager* contexts;
            MessageOrchestrator* orchestrator;
            InputTracker* input;
        };

        // Every way out of the thread flushes the renderer.
        bool quitTest(const GraphicsThreadState& state)
        {
            if (!state.handler->isQuitRequested())
                return false;
            // The flush has to happen before graphicsThreadMain returns, because the thread
            // detaches the renderer right after that.
            if (state.renderer != nullptr)
                state.renderer->flushRendering();
            return true;
        }

        void runRenderingScript(const GraphicsThreadState& state)
        {
            // Read again each turn, so a message can change or clear the script between turns.
            qvScripts::Script* script = state.handler->getRenderingScript();
            if (script == nullptr || state.scripts == nullptr)
                return;
            // Reported every turn it fails; it stays set.
            if (!state.scripts->execute(*script))
                postLogLine(state.scripts->getLastExecutionResult()._failureMessage);
        }

        // Whether window index was drawn.
        bool drawWindow(const GraphicsThreadState& state, size_t index)
        {
            EngineHandler* handler = state.handler;
            qvGraphics::RenderContext* context = state.contexts->getRenderContextOf(handler->getWindow(index));
            // A window whose view closed a turn before its unregister message has no context to draw into.
            if (context == nullptr)
                return false;
            const bool active = context == state.input->activeRenderContext;
            // A window in neither case is skipped without a tick, and a turn in which every window
            // is skipped counts as idle.
            if (!handler->getContinuousUpdate(index) && !active)
                return false;

            state.graphics->tickForNewFrame(context);
            // Mouse and keyboard handlers advance only with the active view's frame. Other views
            // drawn in the same turn leave input alone, and without an active context no handler
            // is updated.
            if (active)
            {
                if (state.input->mouseHandler != nullptr)
                    state.input->mouseHandler->update();
                if (state.input->keyboardHandler != nullptr)
                    state.input->keyboardHandler->update();
            }
            // Both render chains must stay between the pre and post routines, so the pick buffer
            // belongs to the same frame as the picture it is drawn after.
            state.renderer->preRenderRoutine();
            if (qvGraphics::Compositor* compositor = state.compositors->getActiveCompositor())
                compositor->renderChain();
            // Null until the view's record is set; the window is then drawn without a pick buffer.
            EngineWindowPickingData* picking = handler->getPickingData(index);
            if (picking != nullptr && picking->pickingCompositor != nullptr)
                picking->pickingCompositor->renderChain();
            state.renderer->postRenderRoutine();
            return true;
        }

        // The turn's frames, drawn while the UI loop waits for its messages; none once the quit is asked for
        // while waiting for that.
        size_t drawWindows(const GraphicsThreadState& state)
        {
            // Tested before the windowing turn is taken, so the UI loop is not held up when there
            // is nothing to draw.
            if (state.renderer == nullptr || state.handler->getWindowCount() == 0)
                return 0;
            // Lives until the function returns: it covers all frames of the turn and has ended
            // before the idle wait starts.
            const WindowingTurn turn;
            // Not held once a quit was asked for during the wait. The 0 sends the loop through one
            // idle wait, 32 ms, before the quit test ends it.
            if (!turn.isHeld())
                return 0;
            size_t drawn = 0;
            // Completions run by a frame's tick may change the list: its length is read at every step.
            for (size_t i = 0; i < state.handler->getWindowCount(); ++i)
                drawn += drawWindow(state, i) ? 1 : 0;
            return drawn;
        }
    }

    int graphicsThreadMain()
    {
        // The fields have no defaults, so all of them must be set before the first quitTest reads
        // the struct.
        GraphicsThreadState state;
        state.handler = EngineHandler::getInstance();
        state.graphics = qvGraphics::MainSystem::getInstance();
        state.renderer = state.graphics->getRenderer();
        state.scripts = qvCalverin::ScriptsEngine::getLuaScriptEnvironment();
        state.compositors = qvGraphics::CompositorManager::getInstance();
        state.contexts = qvGraphics::RenderContextManager::getInstance();
        state.orchestrator = MessageOrchestrator::getInstance();
        state.input = InputTracker::getInstance();
        // A quit asked for during the start-up ends the thread before any message or script runs.
        if (quitTest(state))
            return 0;

        for (;;)
        {
            state.orchestrator->executeEngineMessages();
            runRenderingScript(state);
            // Without this wait, turns that draw nothing would keep a processor core busy. When
            // frames were drawn, the next turn starts at once.
            if (drawWindows(state) == 0)
                state.handler->idleWait();
            if (quitTest(state))
                return 0;
        }
    }
}
