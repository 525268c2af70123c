#pragma once

#include <qvEditor/core/Message.h>

#include <QuenvarMemory/String.h>

namespace qvWinUi
{
    class Window;
}

namespace qvEditor
{
    // The texture panels' preview requests, engine side only. The window crosses to the graphics thread only
    // to find or make its render context; the panel that owns it retires it with a PreviewWindowClosedMessage,
    // which comes after every request that names it.

    // The window's context follows the window's new size.
    class ResizeTexPreviewMessage : public Message
    {
    public:
        explicit ResizeTexPreviewMessage(qvWinUi::Window* window) : m_window(window) {}

        void executeForEngine() override;

    private:
        qvWinUi::Window* m_window;
    };

    // A value of the preview shader: parameter 0 is the mip level shown.
    class UpdateTexPreviewParameterMessage : public Message
    {
    public:
        static constexpr int MIP_LEVEL = 0;

        UpdateTexPreviewParameterMessage(int parameter, int value) : m_parameter(parameter), m_value(value) {}

        void executeForEngine() override;

        int getParameter() const { return m_parameter; }
        int getValue() const { return m_value; }

    private:
        int m_parameter;
        int m_value;
    };

    // One frame of the texture in the window. Only a loaded 2-D texture bound as a shader resource is drawn:
    // any other leaves the window as it was.
    class UpdateTexPreviewMessage : public Message
    {
    public:
        UpdateTexPreviewMessage(const qvMemory::StringView& name, qvWinUi::Window* window)
            : m_name(name), m_window(window)
        {
        }

        void executeForEngine() override;

        qvMemory::StringView getName() const { return m_name; }
        qvWinUi::Window* getWindow() const { return m_window; }

    private:
        qvMemory::String m_name;
        qvWinUi::Window* m_window;
    };

    // A closed panel's preview window, detached from the panel: the graphics side erases its render context,
    // then the UI side erases the window, so no later request and no later window at the same address meets
    // a stale context.
    class PreviewWindowClosedMessage : public Message
    {
    public:
        explicit PreviewWindowClosedMessage(qvWinUi::Window* window) : m_window(window) {}

        void executeForEngine() override;
        void executeForUi() override;

    private:
        qvWinUi::Window* m_window;
    };
}
