#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/String.h>

#include <mutex>
#include <unordered_map>
#include <vector>

namespace qvGraphics
{
    class RenderContext;
    class RenderContextManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::RenderContextManager);

namespace qvGraphics
{
    // The render contexts by window (or by back buffer for texture and off-screen contexts), a default 1 x 1
    // off-screen context that always exists, and the active context. Created on first use, which needs the
    // main system's renderer.
    class QV_GRAPHICS_API RenderContextManager : public qvCommon::SingletonClass<RenderContextManager>
    {
        friend class qvCommon::SingletonClass<RenderContextManager>;

    public:
        using ContextMap = std::unordered_map<const void*, RenderContext*>;

        static constexpr const char* AUTO_WINDOW_PREFIX = "QV_GRAPHICS_AUTO_WINDOW_";

        ~RenderContextManager() override;

        // The context already registered for the descriptor's window or texture, or a new registered one.
        // Without a target (and not off-screen) the manager makes a window of its own for it.
        RenderContext* createRenderContext(const RenderContextDescriptor& descriptor);
        RenderContext* getRenderContextOf(qvWinUi::Window* window) const;
        RenderContext* getDefaultRenderContext() const;
        RenderContext* getActiveRenderContext() const { return _activeContext; }
        const ContextMap& getRenderContextMap() const { return _contexts; }

        // Null activates the default context.
        void activateContext(RenderContext* context);
        void activateContextOf(qvWinUi::Window* window) { activateContext(getRenderContextOf(window)); }
        // Deletes a registered context; the default context and unknown ones are left alone.
        void erase(RenderContext* context);
        void eraseFor(qvWinUi::Window* window);

    private:
        RenderContextManager();

        qvWinUi::Window* _createAutomaticWindow(const RenderContextDescriptor& descriptor);
        void _eraseKey(const void* key, bool deferWindowErase);
        void _erasePendingWindows();

        ContextMap _contexts;
        RenderContext* _activeContext = nullptr;
        RenderContext* _defaultContext = nullptr;
        mutable std::mutex _mutex;
        // Automatic windows whose close erased their context: the window component itself is erased once
        // its close handling has completed, at the next activation.
        std::vector<qvMemory::String> _windowsToErase;
    };
}
