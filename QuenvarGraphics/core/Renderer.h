#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Buffer;
    class Configuration;
    class DataAllocator;
    class Mesh;
    class Shader;

    // Optional features of the device.
    struct RendererSupportInfo
    {
        bool raytracingSupported = false;
    };

    // Device life cycle and per-frame routines of one back-end. Each back-end's constructor sets its API and
    // creates its factory; its destructor deletes the factory.
    class QV_GRAPHICS_API Renderer
    {
    public:
        Renderer() = default;
        Renderer(const Renderer&) = delete;
        Renderer& operator=(const Renderer&) = delete;
        virtual ~Renderer() = default;

        RENDERING_API getRenderApi() const { return _renderApi; }

        virtual DataAllocator* getDataAllocator() const { return _dataAllocator; }
        virtual RendererSupportInfo getRendererSupportInfo() const = 0;
        // Creates the device; false when it cannot.
        virtual bool initialize(const Configuration& configuration) = 0;
        virtual bool initiateBuiltInShaders() = 0;
        // Back-end work once the engine's default objects exist.
        virtual bool postGraphicSystemInit() = 0;
        // First step of the shut-down, before any manager is destroyed.
        virtual void prepareForRelease() = 0;
        // Releases the device; last step before deletion.
        virtual bool shutdown() = 0;
        virtual void flushRendering() = 0;
        // A host that renders on another thread than the one that initialised the renderer hands the API's
        // per-thread state over: the old thread detaches, then the new one attaches. Nothing for an API
        // without such state (an OpenGL context is current on one thread at a time).
        virtual void attachToCallingThread() {}
        virtual void detachFromCallingThread() {}
        virtual void preRenderRoutine() = 0;
        // Presents.
        virtual void postRenderRoutine() = 0;
        virtual bool launchComputeShader(Shader* shader, unsigned int x, unsigned int y, unsigned int z) = 0;
        virtual bool launchGeometryShaderStream(Shader* shader, Mesh* input, Mesh* output, Buffer* buffer, bool first,
                                                bool second) = 0;

    protected:
        RENDERING_API _renderApi = AUTOMATIC;
        DataAllocator* _dataAllocator = nullptr;
    };
}
