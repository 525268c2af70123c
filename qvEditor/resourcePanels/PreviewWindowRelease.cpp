/*
 * Cuts a preview window off from its closing panel and leaves the rest of its end to posted
 * messages.
 */
#include <qvEditor/resourcePanels/PreviewWindowRelease.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/meshes/MeshPreviewMessages.h>
#include <qvEditor/textures/TexturePreviewMessages.h>

#include <QuenvarWinUi/Controls.h>

namespace qvEditor
{
    void releasePreviewWindow(qvWinUi::Window* window)
    {
        if (window == nullptr)
            return;
        // Emptied before the window is hidden and detached, so neither step can call into the
        // closing panel.
        window->setResizeCallback({});
        window->setMouseLeaveCallback({});
        window->setClickCallback({});
        window->setWheelCallback({});
        window->setVisibility(false);
        // Detached because the messages below still carry its pointer after the panel has gone.
        window->setParentComponent(nullptr, false);
        MessageOrchestrator* orchestrator = MessageOrchestrator::getInstance();
        // A drag the closing cut short left it drawn every turn.
        orchestrator->postToEngine(new PreviewWindowRegistrationMessage(window, false));
        orchestrator->postToEngine(new PreviewWindowClosedMessage(window));
    }
}
