#include <qvEditor/viewport/SwitchInputControllerMessage.h>

#include <qvEditor/core/InputTracker.h>
#include <qvEditor/viewport/AxisControlMouseHandler.h>
#include <qvEditor/viewport/FreeCamKeyboardHandler.h>
#include <qvEditor/viewport/FreeCamMouseHandler.h>
#include <qvEditor/viewport/OrbitalController.h>

#include <QuenvarGraphics/core/RenderContextManager.h>

namespace qvEditor
{
    namespace
    {
        qvGraphics::RenderContext* contextOf(qvWinUi::Window* window)
        {
            qvGraphics::RenderContextManager* contexts = qvGraphics::RenderContextManager::getInstanceIfExisting();
            return contexts != nullptr && window != nullptr ? contexts->getRenderContextOf(window) : nullptr;
        }

        // Gizmo drag and orbit: the one mouse handler for the view; the keyboard handler stays as it was,
        // so a left press while the right button is held keeps the free camera's keys running.
        template <class Handler>
        void switchMouseOnly(InputTracker& tracker, qvGraphics::RenderContext* context)
        {
            Handler* handler = Handler::getInstance();
            handler->setRenderContext(context);
            tracker.activeRenderContext = context;
            tracker.mouseHandler = handler;
            handler->updateDevice();
        }
    }

    void SwitchInputControllerMessage::executeForEngine()
    {
        InputTracker& tracker = InputTracker::getInstanceRef();
        switch (m_mode)
        {
        case NO_INPUT:
            tracker.activeRenderContext = nullptr;
            tracker.mouseHandler = nullptr;
            tracker.keyboardHandler = nullptr;
            return;
        case FREE_CAMERA:
        {
            FreeCamKeyboardHandler* keyboard = FreeCamKeyboardHandler::getInstance();
            FreeCamMouseHandler* mouse = FreeCamMouseHandler::getInstance();
            qvGraphics::RenderContext* context = contextOf(m_window);
            keyboard->setRenderContext(context);
            mouse->setRenderContext(context);
            tracker.activeRenderContext = context;
            tracker.mouseHandler = mouse;
            tracker.keyboardHandler = keyboard;
            // The first step sees only what happens from now on: no stale movement, no idle time.
            keyboard->updateDevice();
            mouse->updateDevice();
            keyboard->restartTiming();
            return;
        }
        case GIZMO_DRAG:
            switchMouseOnly<AxisControlMouseHandler>(tracker, contextOf(m_window));
            return;
        case ORBIT:
            switchMouseOnly<OrbitalController>(tracker, contextOf(m_window));
            return;
        default:
            return;
        }
    }

    void destroyDeviceHandlers()
    {
        // The tracker must not keep naming handlers that are gone.
        if (InputTracker* tracker = InputTracker::getInstanceIfExisting())
        {
            tracker->activeRenderContext = nullptr;
            tracker->mouseHandler = nullptr;
            tracker->keyboardHandler = nullptr;
        }
        AxisControlMouseHandler::kill();
        FreeCamKeyboardHandler::kill();
        FreeCamMouseHandler::kill();
        OrbitalController::kill();
    }
}
