#pragma once

#include <qvEditor/core/Message.h>

#include <QuenvarMemory/String.h>

namespace qvWinUi
{
    class Window;
}

namespace qvEditor
{
    // The mesh panels' preview requests, engine side only. Each panel's hidden camera, render queue and
    // compositor are named after its base name, so two panels never share them; they are made by the
    // panel's first update and kept to the end.

    // The mesh (none for an empty or unknown name) drawn at once into the window; a reset places the camera
    // from the mesh's bounds. An unloaded mesh draws nothing.
    class UpdateMeshPreviewMessage : public Message
    {
    public:
        UpdateMeshPreviewMessage(const qvMemory::StringView& baseName, const qvMemory::StringView& meshName,
                                 qvWinUi::Window* window, bool resetCamera)
            : m_baseName(baseName), m_meshName(meshName), m_window(window), m_resetCamera(resetCamera)
        {
        }

        void executeForEngine() override;

    private:
        qvMemory::String m_baseName;
        qvMemory::String m_meshName;
        qvWinUi::Window* m_window;
        bool m_resetCamera;
    };

    // The panel's preview camera moved along its view by wheel notches; the panel redraws with an update.
    class ZoomMeshPreviewMessage : public Message
    {
    public:
        ZoomMeshPreviewMessage(const qvMemory::StringView& baseName, float notches) : m_baseName(baseName), m_notches(notches) {}

        void executeForEngine() override;

    private:
        qvMemory::String m_baseName;
        float m_notches;
    };

    // A preview window drawn by the graphics thread every turn while registered (during a drag in it).
    class PreviewWindowRegistrationMessage : public Message
    {
    public:
        PreviewWindowRegistrationMessage(qvWinUi::Window* window, bool registered) : m_window(window), m_registered(registered) {}

        void executeForEngine() override;

        qvWinUi::Window* getWindow() const { return m_window; }
        bool isRegistering() const { return m_registered; }

    private:
        qvWinUi::Window* m_window;
        bool m_registered;
    };

    namespace MeshPreviewNames
    {
        inline constexpr const char* CAMERA = "_EDITOR_MESH_PREVIEW_CAMERA";
        inline constexpr const char* RENDER_QUEUE = "_EDITOR_MESH_PREVIEW_RQ";
        inline constexpr const char* COMPOSITOR = "_EDITOR_MESH_PREVIEW_COMPOSITOR";
    }

    // A namespace: the mesh kind's other messages add their helpers to it.
    namespace MeshMessageInternals
    {
        // Graphics thread. The base name's camera at (0, 1, -5) and render queue, then its compositor.
        void createPreviewResources(const qvMemory::StringView& baseName);
        // Graphics thread. The compositor that clears the window and draws the base name's queue.
        void createPreviewCompositor(const qvMemory::StringView& baseName);

        // "$basename$" stands for the base name.
        extern const char* const PREVIEW_COMPOSITOR_TEMPLATE;
    }
}
