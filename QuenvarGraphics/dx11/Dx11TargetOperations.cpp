/*
 * Binds a set of colour and depth targets, chooses the viewport and runs the passes that draw into
 * them. The order matters: targets are bound first, the viewport is set next, and the passes then
 * render with both in place. The bound views are remembered for the duration of the passes, and
 * the texture manager is told which textures are the active targets.
 */
#include <QuenvarGraphics/dx11/Dx11TargetOperations.h>

#include <QuenvarGraphics/composition/Pass.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarGraphics/scene/ViewportManager.h>
#include <QuenvarGraphics/dx11/Dx11PassUtils.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // The view of one array slice and mip level; a mip past the slice's own would name a view of the
            // next slice, so it counts as missing.
            ID3D11RenderTargetView* renderTargetViewOf(Texture* texture, unsigned int arraySlice, unsigned int mip)
            {
                if (texture == nullptr)
                    return nullptr;
                const Dx11ResourceViews& views = static_cast<Dx11Texture*>(texture)->getViews();
                // With 4 mips per slice, mip 3 is the last one accepted and mip 4 yields null,
                // whatever the slice.
                return mip < views.getMipsPerArraySlice() ? views.getRenderTargetView(arraySlice, mip) : nullptr;
            }

            ID3D11DepthStencilView* depthStencilViewOf(Texture* texture)
            {
                return texture != nullptr ? static_cast<Dx11Texture*>(texture)->getViews().getDepthStencilView() : nullptr;
            }
        }

        Dx11TargetOperations::~Dx11TargetOperations() = default;

        void Dx11TargetOperations::renderPasses()
        {
            _bindTargets();

            ViewportManager& viewports = ViewportManager::getInstanceRef();
            Dx11PassUtils& utils = Dx11PassUtils::getInstanceRef();
            Viewport* overloaded = getOverloadedViewport();
            if (overloaded != nullptr)
            {
                // Read before setViewport is called, so that the viewport in use until now can be
                // put back after the passes.
                m_savedViewport = viewports.getActiveViewport();
                utils.setViewport(overloaded);
            }
            else
            {
                Viewport* active = viewports.getActiveViewport();
                utils.setViewport(active);
                // The context's viewport has the back buffer's size: a texture of another size is drawn whole.
                unsigned int width = 0, height = 0;
                // Runs only when no overloading viewport is given. With an active viewport of
                // 1920x1080 and a 512x512 target the sizes differ, so the viewport is set again
                // for 512x512; equal sizes leave it alone.
                if (getTargetSize(width, height) &&
                    (active == nullptr || active->getWidth() != float(width) || active->getHeight() != float(height)))
                    utils.setTargetViewport(width, height, active);
            }

            for (unsigned int index = 0; index < getPassCount(); ++index)
                getPass(index)->render();

            if (overloaded != nullptr)
                utils.setViewport(m_savedViewport);
            // The vector still holds the old pointers, but a count of zero makes
            // getBoundRenderTargetView return null for every index, so they cannot be reached once
            // the passes are over.
            _boundViewCount = 0;
        }

        void Dx11TargetOperations::_bindTargets()
        {
            ID3D11DeviceContext* context = currentContext();
            TextureManager& textures = TextureManager::getInstanceRef();
            const unsigned int count = getColorTargetCount();
            if (count == 0)
            {
                // Without a colour target nothing is bound, not even a depth target alone.
                context->OMSetRenderTargets(0, nullptr, nullptr);
                // The manager's record has to follow the context, otherwise it would go on naming
                // targets that are no longer bound.
                textures.setActiveRenderTarget(nullptr);
                textures.setActiveDepthTarget(nullptr);
                _boundViewCount = 0;
                return;
            }

            // Filling with null first means a slot whose descriptor is missing stays empty and
            // keeps its position, and no pointer from the previous frame survives.
            _renderTargetViews.assign(count, nullptr);
            for (unsigned int index = 0; index < count; ++index)
            {
                // The back-buffer entry (slice and mip 0) resolves to the active context's back buffer, or none.
                const TargetDescriptor* target = getColorTargetDescriptor(index);
                if (target != nullptr)
                    _renderTargetViews[index] = renderTargetViewOf(getColorTarget(index), target->indexInTextureArray, target->mipIndex);
            }
            _boundViewCount = count;

            Texture* depth = getDepthTarget();
            context->OMSetRenderTargets(count, _renderTargetViews.data(), depthStencilViewOf(depth));
            // The manager holds a single active colour target, so one stands for the whole set:
            // the back-buffer entry if there is one, otherwise slot 0.
            textures.setActiveRenderTarget(isToBackBuffer() ? getColorTarget(getBackBufferViewIndex()) : getColorTarget(0));
            textures.setActiveDepthTarget(depth);
        }
    }
}
