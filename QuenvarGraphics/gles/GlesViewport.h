/*
 * Keeps a viewport rectangle as four integers behind the float interface of Viewport. The position
 * and size setters share one helper that converts, stores and marks the viewport dirty. The float
 * getters and the pixel getters read the same integers, so a fraction passed in is lost for both.
 */
#pragma once

#include <QuenvarGraphics/scene/Viewport.h>

namespace qvGraphics::gles
{
    // A rectangle in whole pixels, as glViewport takes it; depth range is not kept.
    class QV_GRAPHICS_API GlesViewport : public Viewport
    {
    public:
        ~GlesViewport() override;

        float getWidth() const override { return static_cast<float>(_width); }
        float getHeight() const override { return static_cast<float>(_height); }
        float getMinDepth() const override { return 0.0f; }
        float getMaxDepth() const override { return 0.0f; }
        float getX() const override { return static_cast<float>(_x); }
        float getY() const override { return static_cast<float>(_y); }
        void setWidth(float value) override { _store(_width, value); }
        void setHeight(float value) override { _store(_height, value); }
        // The value is dropped and the depth getters go on returning 0, yet the viewport is still
        // marked dirty.
        void setMinDepth(float) override { setDirtyViewport(true); }
        void setMaxDepth(float) override { setDirtyViewport(true); }
        void setX(float value) override { _store(_x, value); }
        void setY(float value) override { _store(_y, value); }

        int getPixelX() const { return _x; }
        int getPixelY() const { return _y; }
        int getPixelWidth() const { return _width; }
        int getPixelHeight() const { return _height; }

    private:
        void _store(int& field, float value)
        {
            // The cast cuts toward zero: 99.9 is kept as 99 and -0.5 as 0. The value must fit an
            // int, as the conversion is undefined otherwise.
            field = static_cast<int>(value);
            setDirtyViewport(true);
        }

        int _x = 0;
        int _y = 0;
        int _width = 0;
        int _height = 0;
    };
}
