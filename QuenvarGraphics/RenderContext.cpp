#include <QuenvarGraphics/RenderContext.h>

#include <QuenvarGraphics/MainSystem.h>
#include <QuenvarGraphics/Texture.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

namespace qvGraphics
{
    RenderContext::RenderContext() = default;

    RenderContext::~RenderContext()
    {
        // A texture given by a texture descriptor belongs to its manager.
        if (_backBuffer != nullptr && (_attachedWin != nullptr || _ownsSurface))
            delete _backBuffer;
        delete _depthBuffer;
        if (_ownsSurface && _attachedWin != nullptr)
        {
            qvWinUi::MainSystem* ui = MainSystem::getInstanceRef().getUiSystem();
            if (ui != nullptr && ui->getComponentManager() != nullptr)
                ui->getComponentManager()->erase(_attachedWin->getComponentName());
            _attachedWin = nullptr;
        }
    }

    void RenderContext::refreshViewportSize()
    {
        // The viewport follows the surface once the scene's viewports are attached to contexts.
    }
}
