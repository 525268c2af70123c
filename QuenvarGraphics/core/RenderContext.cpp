/*
 * Holds what the back-ends' drawing surfaces have in common: obtaining a viewport, fitting it to
 * the surface, copying a finished frame to a window and freeing it all. What gets freed depends on
 * the attached window and the ownership flag, which the render context manager sets around
 * prepare.
 */
#include <QuenvarGraphics/core/RenderContext.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarImages/ImageView.h>

#include <QuenvarGraphics/core/DataAllocator.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarGraphics/scene/ViewportManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

namespace qvGraphics
{
    RenderContext::RenderContext()
    {
        // Contexts are made by the running back-end's factory, which also makes the viewport of its kind.
        Renderer* renderer = MainSystem::getInstanceRef().getRenderer();
        // Without a renderer or its allocator the viewport stays null, which refreshViewportSize
        // accepts.
        if (renderer != nullptr && renderer->getDataAllocator() != nullptr)
            _viewport = renderer->getDataAllocator()->createViewport();
    }

    RenderContext::~RenderContext()
    {
        // A texture given by a texture descriptor belongs to its manager.
        if (_backBuffer != nullptr && (_attachedWin != nullptr || _ownsSurface))
            delete _backBuffer;
        delete _depthBuffer;
        // The viewport manager must drop the active viewport before it is deleted, or it would
        // keep a freed pointer. It is only looked up, not created, as it may already be gone.
        if (ViewportManager* viewports = ViewportManager::getInstanceIfExisting();
            viewports != nullptr && viewports->getActiveViewport() == _viewport)
            viewports->setActiveViewport(nullptr);
        delete _viewport;
        // The window goes last, after the buffers that drew into it. When the manager defers the
        // erase it has already cleared _attachedWin, so this step is skipped while the ownership
        // flag still gets the back buffer deleted.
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
        if (_viewport == nullptr)
            return;
        _viewport->setWidth(static_cast<float>(_width));
        _viewport->setHeight(static_cast<float>(_height));
    }

    void RenderContext::_showBackBufferInWindow()
    {
        if (_backBuffer == nullptr || _attachedWin == nullptr)
            return;
        const MapResult mapped = _backBuffer->map(MapRequestDescriptor(MAP_READ, 0, 0));
        if (mapped._data == nullptr)
        {
            LogManager::getInstanceRef().log("Cannot read the back buffer to show it in its window.", "RenderContext");
            return;
        }
        const unsigned int width = _backBuffer->getWidth();
        const unsigned int height = _backBuffer->getHeight();
        const bool bgra = mapped._format == B8G8R8A8_UNORM || mapped._format == B8G8R8X8_UNORM;
        // Rows may be padded, so sizes use the row pitch, not the width: 600 rows with a pitch of
        // 3328 bytes span 1996800 bytes, even if 800 pixels of 4 bytes fill only 3200 of each row.
        const qvImages::ImageView picture(
            qvMemory::BufferView<unsigned char>(static_cast<unsigned char*>(mapped._data),
                                                static_cast<size_t>(height) * mapped._rowPitch),
            width, height, 1, bgra ? qvImages::BGRA8 : qvImages::RGBA8, TextureUtils::getFormatByteSize(mapped._format),
            mapped._rowPitch, height * mapped._rowPitch);
        _attachedWin->showPresentedPicture(picture);
        // Only now, since the picture is a view on the mapped memory.
        _backBuffer->unmap(UnmapRequestDescriptor());
    }
}
