#pragma once

#include <QuenvarGraphics/core/BackEnds.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/SingletonClass.h>

#include <functional>

namespace qvWinUi
{
    class MainSystem;
}

namespace qvGraphics
{
    class Configuration;
    class MainSystem;
    class RenderContext;
    class Renderer;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::MainSystem);

namespace qvGraphics
{
    // Entry point of the renderer: starts a private UI toolkit for its windows, probes the graphics
    // libraries, picks and starts one back-end, creates the engine's default objects, runs frames and shuts
    // everything down in a fixed order. Every manager reaches the back-end factory through its renderer.
    class QV_GRAPHICS_API MainSystem : public qvCommon::SingletonClass<MainSystem>
    {
        friend class qvCommon::SingletonClass<MainSystem>;

    public:
        ~MainSystem() override;

        // False when already initialised or on failure.
        bool initialize(const Configuration& configuration);
        bool isInitialized() const { return _initialized; }
        Renderer* getRenderer() const { return _renderer; }
        qvWinUi::MainSystem* getUiSystem() const { return _uiSystem; }
        bool getHasRunToContinue() const { return _hasRunToContinue; }
        void setHasRunToContinue(bool value) { _hasRunToContinue = value; }

        // Frame loop until the flag is cleared; the callable runs after each turn.
        void run(RenderContext* context, std::function<void()> callable);
        bool frame(RenderContext* context);
        void tickForNewFrame(RenderContext* context);
        void shutdown();

        // Where the start looks for graphics libraries and gets its renderers; the platform's own unless
        // replaced (tests run the core on a back-end of their own). Set before initialize.
        void setLibraryProbe(GraphicsLibraryProbe* probe) { _probe = probe != nullptr ? probe : &GraphicsLibraryProbe::getSystemProbe(); }
        void setRendererFactory(RendererFactory factory) { _rendererFactory = factory ? std::move(factory) : RendererFactory(createSystemRenderer); }

    private:
        MainSystem();

        bool _startRenderer(const Configuration& configuration);
        void _createDefaultObjects();
        // The scene's default objects, which the frame and new passes fall back on.
        void _createDefaultScene();
        void _createDefaultDepthStencilStates();

        qvWinUi::MainSystem* _uiSystem = nullptr;
        Renderer* _renderer = nullptr;
        bool _initialized = false;
        bool _hasRunToContinue = true;
        GraphicsLibraryProbe* _probe;
        RendererFactory _rendererFactory;
    };
}
