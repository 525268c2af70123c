#include <qvEditor/viewport/AxisControlMouseHandler.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/graph/NodeMessages.h>
#include <qvEditor/picking/InteractionManager.h>

#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarWinUi/BackEnd.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

namespace qvEditor
{
    namespace
    {
        qvWinUi::ComponentUtils* windowingUtils()
        {
            qvGraphics::MainSystem* graphics = qvGraphics::MainSystem::getInstanceIfExisting();
            qvWinUi::MainSystem* ui = graphics != nullptr ? graphics->getUiSystem() : nullptr;
            return ui != nullptr ? ui->getComponentUtils() : nullptr;
        }

        // The cursor in client coordinates of the view's window; the screen point when there is no window
        // or no windowing system to convert it.
        qvMaths::Point cursorInView(const qvInputs::MouseDevice& mouse, qvGraphics::RenderContext& context)
        {
            const qvMaths::Point onScreen(float(mouse.getCursorX()), float(mouse.getCursorY()));
            qvWinUi::ComponentUtils* utils = windowingUtils();
            if (utils == nullptr || context.getAttachedWin() == nullptr)
                return onScreen;
            return utils->getCoordRelativeFromAbsolute(context.getAttachedWin(), onScreen);
        }

        // The drag lasts while the button is held. Its end reaches this thread only once the view's window has
        // read the release, frames later on a busy editor, and a step in between would put the node under a
        // pointer already gone elsewhere. The device's own button state is no help: a device first read after
        // the press never sees the button down. Without a windowing system to ask, the moves decide alone.
        bool dragButtonHeld()
        {
            qvWinUi::ComponentUtils* utils = windowingUtils();
            return utils == nullptr || utils->isPrimaryButtonHeld();
        }
    }

    void AxisControlMouseHandler::step(qvInputs::MouseDevice& mouse)
    {
        GraphManager* graph = GraphManager::getInstanceIfExisting();
        InteractionManager* interaction = InteractionManager::getInstanceIfExisting();
        if (graph == nullptr || graph->selectedNode == nullptr || interaction == nullptr ||
            interaction->activeAxis == 0)
            return;
        if ((mouse.getMoveX() == 0 && mouse.getMoveY() == 0) || !dragButtonHeld())
            return;

        const qvMaths::Point at = cursorInView(mouse, *getRenderContext());
        const int x = int(at.x);
        const int y = int(at.y);
        if (interaction->mode == InteractionManager::TRANSLATION)
            interaction->translateStep(x, y);
        else if (interaction->mode == InteractionManager::ROTATION)
            interaction->rotateStep(x, y);
        else
            interaction->scaleStep(x, y);

        MessageOrchestrator::getInstance()->postToUi(
            UpdateNodeMessage::replyFor(int32_t(interaction->elementId), *graph->selectedNode).release());
    }
}
