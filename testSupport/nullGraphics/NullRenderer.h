/*
 * Lets the core run its start, frame and shutdown calls with no graphics device behind them. The
 * renderer owns one factory, through which the core gets its null objects, and writes most calls
 * to the shared journal under its API number, so that a test can check their order. Apart from
 * initialize(), whose result is chosen at construction, the calls that return a bool report
 * success.
 */
#pragma once

// A renderer and factory that make the null resource classes and journal what the core asks of them. The
// kinds this back-end does not make (yet) come back null; a test back-end derives from NullDataAllocator to
// add them.

#include <QuenvarGraphics/core/DataAllocator.h>
#include <QuenvarGraphics/core/Renderer.h>

#include <testSupport/nullGraphics/NullBuffer.h>
#include <testSupport/nullGraphics/NullRenderContext.h>
#include <testSupport/nullGraphics/NullResources.h>
#include <testSupport/nullGraphics/NullScene.h>
#include <testSupport/nullGraphics/NullTexture.h>

namespace qvTestSupport
{
    // Each method hands out a new object and keeps no pointer to it, so deleting the factory frees
    // none of them. To swap or add a kind, override its method in a derived class and pass that
    // factory to NullRenderer.
    class NullDataAllocator : public qvGraphics::DataAllocator
    {
    public:
        qvGraphics::Buffer* createBuffer() override { return new NullBuffer(); }
        qvGraphics::Mesh* createMesh() override { return new NullMesh(); }
        qvGraphics::BlendState* createBlendState() override { return new NullBlendState(); }
        qvGraphics::DepthStencilState* createDepthStencilState() override { return new NullDepthStencilState(); }
        qvGraphics::RasterState* createRasterState() override { return new NullRasterState(); }
        qvGraphics::Sampler* createSampler() override { return new NullSampler(); }
        qvGraphics::Texture* createTexture() override { return new NullTexture(); }
        qvGraphics::Compositor* createCompositor() override { return new NullCompositor(); }
        // The pass kinds are all instances of the NullPass template, so they share one render()
        // that only journals.
        qvGraphics::ClearTargetsPass* createClearTargetsPass() override { return new NullClearTargetsPass(); }
        qvGraphics::ComputePass* createComputePass() override { return new NullComputePass(); }
        qvGraphics::InstancingPass* createInstancingPass() override { return new NullInstancingPass(); }
        qvGraphics::MonoMaterialPass* createMonoMaterialPass() override { return new NullMonoMaterialPass(); }
        qvGraphics::PostProcessPass* createPostProcessPass() override { return new NullPostProcessPass(); }
        qvGraphics::RaytracingPass* createRaytracingPass() override { return new NullRaytracingPass(); }
        qvGraphics::RenderScenePass* createRenderScenePass() override { return new NullRenderScenePass(); }
        qvGraphics::Viewport* createViewport() override { return new NullViewport(); }
        qvGraphics::RenderContext* createRenderContext() override { return new NullRenderContext(); }
        qvGraphics::RenderQueue* createRenderQueue() override { return new NullRenderQueue(); }
        qvGraphics::Program* createProgram() override { return new NullProgram(); }
        qvGraphics::Shader* createShader() override { return new NullShader(); }
        qvGraphics::ProfilingHelper* createProfilingHelper() override { return new NullProfilingHelper(); }
    };

    class NullRenderer : public qvGraphics::Renderer
    {
    public:
        // Takes the factory over; a null one gives the plain NullDataAllocator.
        NullRenderer(qvGraphics::RENDERING_API api, bool initializeResult, qvGraphics::DataAllocator* allocator = nullptr)
        : m_initializeResult(initializeResult)
        {
            // record() puts this value into its lines, so it is set before any call can be
            // journaled.
            _renderApi = api;
            // The destructor deletes whichever factory ends up here, so a caller must pass one
            // made with new and must not delete it or give it to a second renderer.
            _dataAllocator = allocator != nullptr ? allocator : new NullDataAllocator();
        }
        ~NullRenderer() override
        {
            // The factory goes first, so "delete" is this renderer's last journal line and follows
            // anything a derived factory journals from its own destructor.
            delete _dataAllocator;
            record("delete");
        }

        qvGraphics::RendererSupportInfo getRendererSupportInfo() const override { return qvGraphics::RendererSupportInfo(); }
        bool initialize(const qvGraphics::Configuration&) override
        {
            // Journaled before the result is returned, so a start that is set up to fail still
            // leaves its line.
            record("initialize");
            return m_initializeResult;
        }
        bool initiateBuiltInShaders() override { return record("initiateBuiltInShaders"); }
        bool postGraphicSystemInit() override { return record("postGraphicSystemInit"); }
        void prepareForRelease() override { record("prepareForRelease"); }
        bool shutdown() override { return record("shutdown"); }
        void flushRendering() override { record("flushRendering"); }
        void attachToCallingThread() override { record("attachToCallingThread"); }
        void detachFromCallingThread() override { record("detachFromCallingThread"); }
        void preRenderRoutine() override { record("preRenderRoutine"); }
        void postRenderRoutine() override { record("postRenderRoutine"); }
        bool launchComputeShader(qvGraphics::Shader*, unsigned int, unsigned int, unsigned int) override { return record("launchComputeShader"); }
        // Succeeds without a journal line, unlike launchComputeShader(), so a test cannot find
        // stream launches in the journal.
        bool launchGeometryShaderStream(qvGraphics::Shader*, qvGraphics::Mesh*, qvGraphics::Mesh*, qvGraphics::Buffer*, bool, bool) override
        {
            return true;
        }

    private:
        // Returns true on every call, so that overrides returning a bool can journal and report
        // success in one statement. With an API whose value is 2, shutdown() leaves the line
        // "renderer 2 shutdown".
        bool record(const char* call) const
        {
            NullGraphicsJournal::instance().record(std::string("renderer ") + std::to_string(_renderApi) + " " + call);
            return true;
        }

        // Changes only what initialize() returns; later calls do not look at it.
        bool m_initializeResult;
    };
}
