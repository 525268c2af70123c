#pragma once

#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>

#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        // Binds the colour targets and the depth target on the immediate context, applies the viewport and
        // runs the passes. Colour target n is always bound at slot n: a target without a view (unloaded, an
        // array slice or mip outside the texture, a back buffer without active context) leaves its slot null
        // instead of moving the targets after it, which would make shaders write into the wrong outputs.
        class QV_GRAPHICS_API Dx11TargetOperations : public TargetOperations
        {
        public:
            ~Dx11TargetOperations() override;

            void renderPasses() override;

            // The view bound at a colour slot during renderPasses; null outside it, past the colour targets
            // or for a slot left empty.
            ID3D11RenderTargetView* getBoundRenderTargetView(unsigned int index) const
            {
                return index < _boundViewCount ? _renderTargetViews[index] : nullptr;
            }

        private:
            void _bindTargets();

            // One entry per colour target; the array is kept to avoid a new one per frame.
            std::vector<ID3D11RenderTargetView*> _renderTargetViews;
            unsigned int _boundViewCount = 0;
        };
    }
}
