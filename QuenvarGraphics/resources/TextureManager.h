#pragma once

#include <QuenvarGraphics/core/FactoryManager.h>
#include <QuenvarGraphics/resources/Texture.h>

namespace qvGraphics
{
    class TextureManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::TextureManager);

namespace qvGraphics
{
    // Textures by name, deleted without an unload (the back-end destructor releases the GPU objects), and
    // the active colour and depth targets (not owned, not checked).
    class QV_GRAPHICS_API TextureManager : public FactoryManager<TextureManager, Texture, &DataAllocator::createTexture>
    {
        friend class qvCommon::SingletonClass<TextureManager>;

    public:
        Texture* getActiveRenderTarget() const { return _activeRenderTarget; }
        void setActiveRenderTarget(Texture* texture) { _activeRenderTarget = texture; }
        Texture* getDepthTarget() const { return _activeDepthTarget; }
        void setActiveDepthTarget(Texture* texture) { _activeDepthTarget = texture; }

    private:
        TextureManager() : FactoryManager("TextureManager") {}

        Texture* _activeRenderTarget = nullptr;
        Texture* _activeDepthTarget = nullptr;
    };
}
