#pragma once

// A 4 x 4 render target whose read-back waits for every command before it: the end of a timed step that
// must include the GPU's work, the same on both sides of a comparison.

#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

namespace qvBenchmarks
{
    // Null when it did not load.
    inline qvGraphics::Texture* makeFenceTarget(const char* name)
    {
        using namespace qvGraphics;
        Texture* fence = TextureManager::getInstanceRef().createOrRetrieve(name);
        fence->setWidth(4);
        fence->setHeight(4);
        fence->setTextureFormat(R8G8B8A8_UNORM);
        fence->setMips(1);
        fence->setRenderFlag(RENDER_TARGET);
        fence->setBindFlags(static_cast<BUFFER_BIND_FLAG>(BIND_RENDER_TARGET | BIND_SHADER_RESOURCE));
        return fence->load() ? fence : nullptr;
    }
}
