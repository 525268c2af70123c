#pragma once

#include <QuenvarGraphics/core/DataAllocator.h>

namespace qvGraphics
{
    namespace dx12
    {
        // Makes the Direct3D 12 class of every abstract kind this back-end has; the caller owns each object.
        // A kind the back-end does not have yet comes back null, which the core's managers skip.
        class QV_GRAPHICS_API Dx12DataAllocator : public DataAllocator
        {
        public:
            Buffer* createBuffer() override;
            Mesh* createMesh() override;
            BlendState* createBlendState() override;
            DepthStencilState* createDepthStencilState() override;
            RasterState* createRasterState() override;
            Sampler* createSampler() override;
            Texture* createTexture() override;
            Compositor* createCompositor() override;
            ClearTargetsPass* createClearTargetsPass() override;
            ComputePass* createComputePass() override;
            InstancingPass* createInstancingPass() override;
            MonoMaterialPass* createMonoMaterialPass() override;
            PostProcessPass* createPostProcessPass() override;
            RaytracingPass* createRaytracingPass() override;
            RenderScenePass* createRenderScenePass() override;
            Viewport* createViewport() override;
            RenderContext* createRenderContext() override;
            RenderQueue* createRenderQueue() override;
            Program* createProgram() override;
            Shader* createShader() override;
            ProfilingHelper* createProfilingHelper() override;
        };
    }
}
