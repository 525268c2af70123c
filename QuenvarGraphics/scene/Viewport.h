#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    // The rectangle of the bound targets that drawing maps to, with its depth range. The values live in the
    // back-end class; every back-end setter stores its value and marks the viewport dirty, so that the next
    // application hands it to the graphics interface again.
    class QV_GRAPHICS_API Viewport
    {
    public:
        Viewport() = default;
        Viewport(const Viewport&) = delete;
        Viewport& operator=(const Viewport&) = delete;
        virtual ~Viewport();

        virtual float getWidth() const = 0;
        virtual float getHeight() const = 0;
        virtual float getMinDepth() const = 0;
        virtual float getMaxDepth() const = 0;
        virtual float getX() const = 0;
        virtual float getY() const = 0;
        virtual qvMemory::StringView getName() const { return _name; }
        virtual bool getDirtyViewport() const { return _dirtyViewport; }
        virtual void setWidth(float value) = 0;
        virtual void setHeight(float value) = 0;
        virtual void setMinDepth(float value) = 0;
        virtual void setMaxDepth(float value) = 0;
        virtual void setX(float value) = 0;
        virtual void setY(float value) = 0;
        virtual void setName(const qvMemory::StringView& name) { _name = name; }
        virtual void setDirtyViewport(bool dirty) { _dirtyViewport = dirty; }

    private:
        qvMemory::String _name;
        bool _dirtyViewport = false;
    };

    inline void setNameOf(Viewport* viewport, const qvMemory::StringView& name)
    {
        viewport->setName(name);
    }

    // Viewports have no hidden flag: every one is listed.
    inline bool isHiddenObject(const Viewport*)
    {
        return false;
    }
}
