#pragma once

#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>

namespace qvGraphics
{
    namespace dx11
    {
        // The values are the Direct3D 11 viewport itself, so that binding it is one call; every setter marks it
        // dirty, even when the value is unchanged, and the binding code clears the flag.
        class QV_GRAPHICS_API Dx11Viewport : public Viewport
        {
        public:
            ~Dx11Viewport() override;

            float getWidth() const override { return _description.Width; }
            float getHeight() const override { return _description.Height; }
            float getMinDepth() const override { return _description.MinDepth; }
            float getMaxDepth() const override { return _description.MaxDepth; }
            float getX() const override { return _description.TopLeftX; }
            float getY() const override { return _description.TopLeftY; }
            void setWidth(float value) override { _store(_description.Width, value); }
            void setHeight(float value) override { _store(_description.Height, value); }
            void setMinDepth(float value) override { _store(_description.MinDepth, value); }
            void setMaxDepth(float value) override { _store(_description.MaxDepth, value); }
            void setX(float value) override { _store(_description.TopLeftX, value); }
            void setY(float value) override { _store(_description.TopLeftY, value); }

            const D3D11_VIEWPORT& getDescription() const { return _description; }

        private:
            void _store(FLOAT& member, float value)
            {
                member = value;
                setDirtyViewport(true);
            }

            D3D11_VIEWPORT _description = {0.f, 0.f, 1024.f, 1024.f, 0.f, 1.f};
        };
    }
}
