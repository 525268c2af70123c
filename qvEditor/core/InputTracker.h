#pragma once

#include <QuenvarMemory/SingletonClass.h>

namespace qvGraphics
{
    class RenderContext;
}

namespace qvEditor
{
    // Turns raw input into motion of one view's camera or gizmo, once per turn of the graphics thread.
    class DeviceHandler
    {
    public:
        virtual ~DeviceHandler() = default;
        // One step per frame.
        virtual void update() = 0;
        // Refreshes the input device only, with no effect on the scene.
        virtual void updateDevice() = 0;

        qvGraphics::RenderContext* getRenderContext() const { return m_renderContext; }
        void setRenderContext(qvGraphics::RenderContext* context) { m_renderContext = context; }

    protected:
        DeviceHandler() = default;

    private:
        qvGraphics::RenderContext* m_renderContext = nullptr;
    };

    // Which view has the input and which handlers run for it. Graphics thread.
    class InputTracker : public qvCommon::SingletonClass<InputTracker>
    {
        friend class qvCommon::SingletonClass<InputTracker>;

    public:
        qvGraphics::RenderContext* activeRenderContext = nullptr;
        DeviceHandler* mouseHandler = nullptr;
        DeviceHandler* keyboardHandler = nullptr;

    private:
        InputTracker() = default;
    };
}
