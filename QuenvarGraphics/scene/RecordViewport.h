#pragma once

#include <QuenvarGraphics/scene/Viewport.h>

namespace qvGraphics
{
    // A viewport whose values are the graphics interface's own viewport record (x and y as TopLeftX and
    // TopLeftY, then Width, Height, MinDepth and MaxDepth), so that binding it is one call with the record.
    // Every setter marks the viewport dirty, even with an unchanged value; the binding code clears the flag.
    // A new one covers 1024 x 1024 pixels from the corner, over the full depth range.
    template <class Record>
    class RecordViewport : public Viewport
    {
    public:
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

        const Record& getDescription() const { return _description; }

    private:
        template <class Member>
        void _store(Member& member, float value)
        {
            member = value;
            setDirtyViewport(true);
        }

        Record _description = {0.f, 0.f, 1024.f, 1024.f, 0.f, 1.f};
    };
}
