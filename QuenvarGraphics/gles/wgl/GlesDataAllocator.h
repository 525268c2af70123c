#pragma once

#include <QuenvarGraphics/core/DataAllocator.h>

namespace qvGraphics::gles
{
    // Makes the OpenGL class of every abstract kind; the caller owns each object. This back-end has no
    // compute pass, raytracing pass or profiling helper: those come back null.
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

        Compositor* createCompositor() override;
        ClearTargetsPass* createClearTargetsPass() override;
        InstancingPass* createInstancingPass() override;
        MonoMaterialPass* createMonoMaterialPass() override;
        PostProcessPass* createPostProcessPass() override;
        RenderScenePass* createRenderScenePass() override;
    };
}
