/*
 * Supplies the engine with this back-end's objects through base class pointers, so the calling
 * code needs no DirectX 11 type. Every call allocates a new object and keeps no record of it,
 * which leaves its lifetime to the caller. Other code in the back-end casts such base pointers
 * back without a check, so a creator must go on returning the matching Dx11 class.
 */
#include <QuenvarGraphics/dx11/Dx11DataAllocator.h>

#include <QuenvarGraphics/dx11/Dx11Buffer.h>
#include <QuenvarGraphics/dx11/Dx11Compositor.h>
#include <QuenvarGraphics/dx11/Dx11Mesh.h>
#include <QuenvarGraphics/dx11/Dx11Passes.h>
#include <QuenvarGraphics/dx11/Dx11ProfilingHelper.h>
#include <QuenvarGraphics/dx11/Dx11Program.h>
#include <QuenvarGraphics/dx11/Dx11RenderContext.h>
#include <QuenvarGraphics/dx11/Dx11RenderQueue.h>
#include <QuenvarGraphics/dx11/Dx11Sampler.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>
#include <QuenvarGraphics/dx11/Dx11States.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>
#include <QuenvarGraphics/dx11/Dx11Viewport.h>

namespace qvGraphics
{
    namespace dx11
    {
        // Each constructor applies its kind's default description.
        Buffer* Dx11DataAllocator::createBuffer() { return new Dx11Buffer(); }
        Mesh* Dx11DataAllocator::createMesh() { return new Dx11Mesh(); }
        BlendState* Dx11DataAllocator::createBlendState() { return new Dx11BlendState(); }
        DepthStencilState* Dx11DataAllocator::createDepthStencilState() { return new Dx11DepthStencilState(); }
        RasterState* Dx11DataAllocator::createRasterState() { return new Dx11RasterState(); }
        // Dx11CommandRecorder::recordSampler casts the engine's sampler to Dx11Sampler unchecked
        // and relies on this type.
        Sampler* Dx11DataAllocator::createSampler() { return new Dx11Sampler(); }
        Texture* Dx11DataAllocator::createTexture() { return new Dx11Texture(); }
        Viewport* Dx11DataAllocator::createViewport() { return new Dx11Viewport(); }
        RenderContext* Dx11DataAllocator::createRenderContext() { return new Dx11RenderContext(); }
        RenderQueue* Dx11DataAllocator::createRenderQueue() { return new Dx11RenderQueue(); }
        Program* Dx11DataAllocator::createProgram() { return new Dx11Program(); }
        // Dx11CheckLayoutCommand casts its shader to Dx11Shader when it has to look a layout up,
        // so another class here would break that cast.
        Shader* Dx11DataAllocator::createShader() { return new Dx11Shader(); }
        // Only the root of the chain is made here: its nodes come from addNode and their
        // operations from addOperations, which choose this back-end's classes themselves.
        Compositor* Dx11DataAllocator::createCompositor() { return new Dx11Compositor(); }
        ClearTargetsPass* Dx11DataAllocator::createClearTargetsPass() { return new Dx11ClearTargetsPass(); }
        ComputePass* Dx11DataAllocator::createComputePass() { return new Dx11ComputePass(); }
        InstancingPass* Dx11DataAllocator::createInstancingPass() { return new Dx11InstancingPass(); }
        PostProcessPass* Dx11DataAllocator::createPostProcessPass() { return new Dx11PostProcessPass(); }
        MonoMaterialPass* Dx11DataAllocator::createMonoMaterialPass() { return new Dx11MonoMaterialPass(); }
        RaytracingPass* Dx11DataAllocator::createRaytracingPass() { return new Dx11RaytracingPass(); }
        RenderScenePass* Dx11DataAllocator::createRenderScenePass() { return new Dx11RenderScenePass(); }
        ProfilingHelper* Dx11DataAllocator::createProfilingHelper() { return new Dx11ProfilingHelper(); }
    }
}
