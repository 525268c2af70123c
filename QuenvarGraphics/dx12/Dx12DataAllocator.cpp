/*
 * Maps each abstract graphics kind to its Direct3D 12 class: a caller holding only the base
 * allocator asks for a kind and gets a new concrete object behind the base pointer. The concrete
 * headers are included here alone, so users of the allocator header do not depend on them. The
 * factories keep no record of what they made. Only programs get more than construction, since each
 * is also numbered from a counter shared by all allocators.
 */
#include <QuenvarGraphics/dx12/Dx12DataAllocator.h>

#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12Compositor.h>
#include <QuenvarGraphics/dx12/Dx12Mesh.h>
#include <QuenvarGraphics/dx12/Dx12Passes.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingPass.h>
#include <QuenvarGraphics/dx12/Dx12RenderContext.h>
#include <QuenvarGraphics/dx12/Dx12RenderQueue.h>
#include <QuenvarGraphics/dx12/Dx12Sampler.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/portable/Dx12ProfilingHelper.h>
#include <QuenvarGraphics/dx12/portable/Dx12States.h>
#include <QuenvarGraphics/dx12/portable/Dx12Viewport.h>

namespace qvGraphics
{
    namespace dx12
    {
        Buffer* Dx12DataAllocator::createBuffer() { return new Dx12Buffer(); }
        // The constructor copies the default draw record of its topology once the defaults exist.
        Mesh* Dx12DataAllocator::createMesh() { return new Dx12Mesh(); }
        BlendState* Dx12DataAllocator::createBlendState() { return new Dx12BlendState(); }
        DepthStencilState* Dx12DataAllocator::createDepthStencilState() { return new Dx12DepthStencilState(); }
        RasterState* Dx12DataAllocator::createRasterState() { return new Dx12RasterState(); }
        Compositor* Dx12DataAllocator::createCompositor() { return new Dx12Compositor(); }
        // The sampler's constructor sets the default description and points at the default heap record.
        Sampler* Dx12DataAllocator::createSampler() { return new Dx12Sampler(); }
        Texture* Dx12DataAllocator::createTexture() { return new Dx12Texture(); }
        RenderContext* Dx12DataAllocator::createRenderContext() { return new Dx12RenderContext(); }
        // Ids run over every program of the process, never reused.
        Program* Dx12DataAllocator::createProgram()
        {
            // Local to the function but static, so two allocators draw from the same sequence. The
            // increment is not atomic, so programs must not be created on several threads at once.
            static unsigned int nextProgramId = 0;
            auto* program = new Dx12Program();
            // Post-increment: the first program gets 0, the second 1. Destroying a program does
            // not hand its number back. The id is set after construction, so the constructor of
            // Dx12Program cannot rely on it.
            program->setId(nextProgramId++);
            return program;
        }
        // A new kind of pass needs three things together: the override declared in the header, its
        // concrete class included above, and a factory here.
        ClearTargetsPass* Dx12DataAllocator::createClearTargetsPass() { return new Dx12ClearTargetsPass(); }
        ComputePass* Dx12DataAllocator::createComputePass() { return new Dx12ComputePass(); }
        InstancingPass* Dx12DataAllocator::createInstancingPass() { return new Dx12InstancingPass(); }
        MonoMaterialPass* Dx12DataAllocator::createMonoMaterialPass() { return new Dx12MonoMaterialPass(); }
        PostProcessPass* Dx12DataAllocator::createPostProcessPass() { return new Dx12PostProcessPass(); }
        RenderScenePass* Dx12DataAllocator::createRenderScenePass() { return new Dx12RenderScenePass(); }
        RaytracingPass* Dx12DataAllocator::createRaytracingPass() { return new Dx12RaytracingPass(); }
        RenderQueue* Dx12DataAllocator::createRenderQueue() { return new Dx12RenderQueue(); }
        Shader* Dx12DataAllocator::createShader() { return new Dx12Shader(); }
        Viewport* Dx12DataAllocator::createViewport() { return new Dx12Viewport(); }
        ProfilingHelper* Dx12DataAllocator::createProfilingHelper() { return new Dx12ProfilingHelper(); }
    }
}
