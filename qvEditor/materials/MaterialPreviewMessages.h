#pragma once

#include <qvEditor/core/Message.h>

#include <QuenvarMemory/String.h>

namespace qvWinUi
{
    class Component;
    class Window;
}

namespace qvEditor
{
    // The material panels' preview requests, engine side only. Each panel's hidden camera, background
    // effect, render queue and compositor are named after its base name; the sphere they draw is shared.
    namespace MaterialPreviewNames
    {
        inline constexpr const char* CAMERA = "_CAMERA";
        inline constexpr const char* BACKGROUND = "_BACK";
        inline constexpr const char* RENDER_QUEUE = "_RQ";
        inline constexpr const char* COMPOSITOR = "_COMPOSITOR";
        // Before an update's material is bound: the sphere over red.
        inline constexpr float CLEAR_COLOR[4] = {1.f, 0.f, 0.f, 1.f};
    }

    // The panel's preview objects, made once when the panel is built.
    class FinalizeMaterialPreviewWindowMessage : public Message
    {
    public:
        FinalizeMaterialPreviewWindowMessage(const qvMemory::StringView& baseName, qvWinUi::Component* window)
            : m_baseName(baseName), m_window(window)
        {
        }

        void executeForEngine() override;

    private:
        qvMemory::String m_baseName;
        // Not read on the graphics thread: the base name names everything.
        qvWinUi::Component* m_window;
    };

    // The material on the sphere, its environment behind it, drawn at once into the window. A material that
    // is gone leaves the window's last picture.
    class UpdateMaterialPreviewMessage : public Message
    {
    public:
        UpdateMaterialPreviewMessage(const qvMemory::StringView& baseName, const qvMemory::StringView& materialName,
                                     qvWinUi::Window* window)
            : m_baseName(baseName), m_materialName(materialName), m_window(window)
        {
        }

        void executeForEngine() override;

        qvMemory::StringView getBaseName() const { return m_baseName; }
        qvMemory::StringView getMaterialName() const { return m_materialName; }
        qvWinUi::Window* getWindow() const { return m_window; }

    private:
        qvMemory::String m_baseName;
        qvMemory::String m_materialName;
        qvWinUi::Window* m_window;
    };

    // The panel's camera moved along its view by wheel notches; an update follows to redraw.
    class ZoomMaterialPreviewMessage : public Message
    {
    public:
        ZoomMaterialPreviewMessage(const qvMemory::StringView& baseName, qvWinUi::Window* window, float notches)
            : m_baseName(baseName), m_window(window), m_notches(notches)
        {
        }

        void executeForEngine() override;

        float getNotches() const { return m_notches; }

    private:
        qvMemory::String m_baseName;
        qvWinUi::Window* m_window;
        float m_notches;
    };

    // Graphics thread. The base name's preview objects and the shared sphere, each made when missing; the
    // compositor is made afresh, so that it draws the objects there are now. The camera stands at (0, 0, -5).
    void buildMaterialPreview(const qvMemory::StringView& baseName);
}
