/*
 * Keeps an orbit drag going while the left button is held, by undoing on release what the press
 * set up. The press sets the leave callback and posts two messages that have the window drawn and
 * steered. Each time the cursor then leaves the window, it is put back near the opposite edge.
 */
#include <qvEditor/resourcePanels/PreviewDrag.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/meshes/MeshPreviewMessages.h>
#include <qvEditor/viewport/SwitchInputControllerMessage.h>

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/InputEvents.h>
#include <QuenvarWinUi/Resources.h>

#include <algorithm>
#include <cmath>

namespace qvEditor
{
    namespace PreviewDrag
    {
        namespace
        {
            constexpr int LEFT_BUTTON = 1;

            // With origin 101 and span 297, 99 becomes 396 and 400 becomes 103, while 102 to 397
            // stay. The shift is made once, so a cursor further out than the span does not get
            // back inside.
            float wrapped(float origin, float span, float position)
            {
                if (origin >= position)
                    return position + span;
                if (position >= origin + span)
                    return position - span;
                return position;
            }

            // At least 1, or a window under 4 pixels would shift the cursor by nothing or the
            // wrong way.
            float wrapSpan(float size) { return std::max(std::floor(size) - 3.f, 1.f); }
        }

        void onClick(qvWinUi::Window* window, const qvWinUi::ClickEventData& click)
        {
            if (window == nullptr || click.button != LEFT_BUTTON)
                return;
            MessageOrchestrator* orchestrator = MessageOrchestrator::getInstance();
            if (click.pressed)
            {
                window->setMouseLeaveCallback(&onMouseLeave);
                orchestrator->postToEngine(new PreviewWindowRegistrationMessage(window, true));
                orchestrator->postToEngine(new SwitchInputControllerMessage(SwitchInputControllerMessage::ORBIT, window));
            }
            else
            {
                window->setMouseLeaveCallback({});
                // The messages go in the reverse order of the press: the controller is switched
                // off before the window's registration is withdrawn.
                orchestrator->postToEngine(new SwitchInputControllerMessage(SwitchInputControllerMessage::NO_INPUT, window));
                orchestrator->postToEngine(new PreviewWindowRegistrationMessage(window, false));
            }
        }

        void onMouseLeave(qvWinUi::Window* window, qvMaths::Point cursor)
        {
            if (window == nullptr)
                return;
            const qvMaths::Point corner = window->getPositionInScreen();
            qvWinUi::CursorUtils::setCursorPosition(
                wrappedCursor(qvMaths::Point(corner.x + 1.f, corner.y + 1.f), window->getWidth(), window->getHeight(), cursor));
        }

        qvMaths::Point wrappedCursor(qvMaths::Point origin, float width, float height, qvMaths::Point cursor)
        {
            return qvMaths::Point(wrapped(origin.x, wrapSpan(width), cursor.x), wrapped(origin.y, wrapSpan(height), cursor.y));
        }
    }
}
