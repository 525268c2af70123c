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
        // The cursor in client coordinates of the view's window; the screen point when there is no window
        // or no windowing system to convert it.
        qvMaths::Point cursorInView(const qvInputs::MouseDevice& mouse, qvGraphics::RenderContext& context)
        {
            const qvMaths::Point onScreen(float(mouse.getCursorX()), float(mouse.getCursorY()));
            qvGraphics::MainSystem* graphics = qvGraphics::MainSystem::getInstanceIfExisting();
            qvWinUi::MainSystem* ui = graphics != nullptr ? graphics->getUiSystem() : nullptr;
            qvWinUi::ComponentUtils* utils = ui != nullptr ? ui->getComponentUtils() : nullptr;
            if (utils == nullptr || context.getAttachedWin() == nullptr)
                return onScreen;
            return utils->getCoordRelativeFromAbsolute(context.getAttachedWin(), onScreen);
        }
    }

    void AxisControlMouseHandler::step(qvInputs::MouseDevice& mouse)
    {
        GraphManager* graph = GraphManager::getInstanceIfExisting();
        InteractionManager* interaction = InteractionManager::getInstanceIfExisting();
        if (graph == nullptr || graph->selectedNode == nullptr || interaction == nullptr ||
            interaction->activeAxis == 0)
            return;
        if (mouse.getMoveX() == 0 && mouse.getMoveY() == 0)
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
