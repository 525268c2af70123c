#pragma once

#include <QuenvarGraphics/DataAllocator.h>

namespace qvGraphics::gles
{
    // Makes the OpenGL class of every abstract kind; the caller owns each object. This back-end has no
    // compute pass, raytracing pass or profiling helper: those come back null, as do the kinds it does not
    // have yet.
    class QV_GRAPHICS_API GlesDataAllocator : public DataAllocator
    {
    public:
        Buffer* createBuffer() override;
        BlendState* createBlendState() override;
        DepthStencilState* createDepthStencilState() override;
        RasterState* createRasterState() override;
        Sampler* createSampler() override;
        Texture* createTexture() override;
        Viewport* createViewport() override;
        RenderContext* createRenderContext() override;
        Program* createProgram() override;
        Mesh* createMesh() override;
        RenderQueue* createRenderQueue() override;
        Shader* createShader() override;

        ComputePass* createComputePass() override { return nullptr; }
        RaytracingPass* createRaytracingPass() override { return nullptr; }
        ProfilingHelper* createProfilingHelper() override { return nullptr; }

        // ---- Kinds the OpenGL back-end does not have yet: null means not available ----
        Compositor* createCompositor() override { return nullptr; }
        ClearTargetsPass* createClearTargetsPass() override { return nullptr; }
        InstancingPass* createInstancingPass() override { return nullptr; }
        MonoMaterialPass* createMonoMaterialPass() override { return nullptr; }
        PostProcessPass* createPostProcessPass() override { return nullptr; }
        RenderScenePass* createRenderScenePass() override { return nullptr; }
        // ---- end ----
    };
}
