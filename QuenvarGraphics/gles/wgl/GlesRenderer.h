#pragma once

#include <QuenvarGraphics/core/Renderer.h>

namespace qvGraphics::gles
{
    class GlesRenderContext;

    // The OpenGL 3.3 renderer over WGL. Start-up opens the hidden window "QV_GLES_BASE_WINDOW" with the base
    // render context, whose GL context every other context shares, loads the entry points and refuses
    // versions below 3.3. One renderer exists at a time.
    class QV_GRAPHICS_API GlesRenderer : public Renderer
    {
    public:
        GlesRenderer();
        // Deletes the factory; shutdown releases the GL objects, before the renderer is deleted.
        ~GlesRenderer() override;

        RendererSupportInfo getRendererSupportInfo() const override { return RendererSupportInfo(); }
        // The configuration is not read. A failed start releases the window and context it made.
        bool initialize(const Configuration& configuration) override;
        bool initiateBuiltInShaders() override;
        // Makes the resources present copies back buffers with.
        bool postGraphicSystemInit() override;
        void prepareForRelease() override;
        bool shutdown() override;
        void flushRendering() override;
        void attachToCallingThread() override;
        void detachFromCallingThread() override;
        // Makes the active context current and applies its per-context switches.
        void preRenderRoutine() override;
        // Presents the active render context.
        void postRenderRoutine() override;
        // Compute and stream output have no OpenGL implementation here: nothing is done.
        bool launchComputeShader(Shader*, unsigned int, unsigned int, unsigned int) override { return true; }
        bool launchGeometryShaderStream(Shader*, Mesh*, Mesh*, Buffer*, bool, bool) override { return true; }

        GlesRenderContext* getBaseContext() const { return _baseContext; }

    private:
        void _releaseBaseContext();
        // Releases what a failed start made, the base window included; returns false.
        bool _abortStart();

        // Owned; not registered with the render-context manager.
        GlesRenderContext* _baseContext = nullptr;
    };
}
