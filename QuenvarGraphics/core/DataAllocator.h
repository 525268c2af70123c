/*
 * Declares the abstract factory that keeps the choice of graphics API out of the code that needs
 * buffers, textures, passes and the like. The current renderer supplies the implementation, and
 * getCurrentDataAllocator() hands it out. FactoryManager binds one create operation per manager as
 * a member pointer and calls it whenever that manager needs a new object.
 */
#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    // Declarations are enough here because only pointers are returned; code that uses or deletes
    // an object must include its full type.
    class Buffer;
    class Mesh;
    class BlendState;
    class DepthStencilState;
    class RasterState;
    class Sampler;
    class Texture;
    class Compositor;
    class ClearTargetsPass;
    class ComputePass;
    class InstancingPass;
    class MonoMaterialPass;
    class PostProcessPass;
    class RaytracingPass;
    class RenderScenePass;
    class Viewport;
    class RenderContext;
    class RenderQueue;
    class Program;
    class Shader;
    class ProfilingHelper;

    // The back-end factory: every operation returns a new back-end object that the caller owns, or null
    // where the back-end has no such class.
    class QV_GRAPHICS_API DataAllocator
    {
    public:
        virtual ~DataAllocator() = default;

        // The operations take no arguments so that each fits the T* (DataAllocator::*)() parameter
        // of createThroughFactory().
        virtual Buffer* createBuffer() = 0;
        virtual Mesh* createMesh() = 0;
        virtual BlendState* createBlendState() = 0;
        // With the default description.
        virtual DepthStencilState* createDepthStencilState() = 0;
        virtual RasterState* createRasterState() = 0;
        // With the default description.
        virtual Sampler* createSampler() = 0;
        virtual Texture* createTexture() = 0;
        virtual Compositor* createCompositor() = 0;
        virtual ClearTargetsPass* createClearTargetsPass() = 0;
        virtual ComputePass* createComputePass() = 0;
        virtual InstancingPass* createInstancingPass() = 0;
        virtual MonoMaterialPass* createMonoMaterialPass() = 0;
        virtual PostProcessPass* createPostProcessPass() = 0;
        virtual RaytracingPass* createRaytracingPass() = 0;
        virtual RenderScenePass* createRenderScenePass() = 0;
        virtual Viewport* createViewport() = 0;
        virtual RenderContext* createRenderContext() = 0;
        virtual RenderQueue* createRenderQueue() = 0;
        virtual Program* createProgram() = 0;
        virtual Shader* createShader() = 0;
        virtual ProfilingHelper* createProfilingHelper() = 0;
    };
}
