/*
 * Connects the abstract graphics interface to its OpenGL classes: callers ask for a kind and get a
 * base-class pointer, so they need not name a Gles type. A call creates a fresh object with new
 * and keeps no record of it, so nothing is shared or freed here.
 */
#include <QuenvarGraphics/gles/wgl/GlesDataAllocator.h>

#include <QuenvarGraphics/gles/GlesBlendState.h>
#include <QuenvarGraphics/gles/GlesBuffer.h>
#include <QuenvarGraphics/gles/GlesCompositor.h>
#include <QuenvarGraphics/gles/GlesDepthStencilState.h>
#include <QuenvarGraphics/gles/GlesMesh.h>
#include <QuenvarGraphics/gles/GlesPasses.h>
#include <QuenvarGraphics/gles/GlesProgram.h>
#include <QuenvarGraphics/gles/GlesRasterState.h>
#include <QuenvarGraphics/gles/GlesRenderQueue.h>
#include <QuenvarGraphics/gles/GlesSampler.h>
#include <QuenvarGraphics/gles/GlesShader.h>
#include <QuenvarGraphics/gles/GlesTexture.h>
#include <QuenvarGraphics/gles/GlesViewport.h>
#include <QuenvarGraphics/gles/wgl/GlesRenderContext.h>

namespace qvGraphics::gles
{
    // Each constructor applies its kind's default description.
    Buffer* GlesDataAllocator::createBuffer() { return new GlesBuffer(); }
    BlendState* GlesDataAllocator::createBlendState() { return new GlesBlendState(); }
    DepthStencilState* GlesDataAllocator::createDepthStencilState() { return new GlesDepthStencilState(); }
    RasterState* GlesDataAllocator::createRasterState() { return new GlesRasterState(); }
    Sampler* GlesDataAllocator::createSampler() { return new GlesSampler(); }
    // GlesRenderContext creates its own back and depth buffers with new GlesTexture directly, so a
    // different class returned here would not reach them.
    Texture* GlesDataAllocator::createTexture() { return new GlesTexture(); }
    Viewport* GlesDataAllocator::createViewport() { return new GlesViewport(); }
    // The new context has no window, GL context or buffers until prepare is called; prepare, not
    // this call, looks up the base context to share.
    RenderContext* GlesDataAllocator::createRenderContext() { return new GlesRenderContext(); }
    Program* GlesDataAllocator::createProgram() { return new GlesProgram(); }
    Mesh* GlesDataAllocator::createMesh() { return new GlesMesh(); }
    RenderQueue* GlesDataAllocator::createRenderQueue() { return new GlesRenderQueue(); }
    Shader* GlesDataAllocator::createShader() { return new GlesShader(); }
    Compositor* GlesDataAllocator::createCompositor() { return new GlesCompositor(); }
    // Pass kinds from here on have a GL class. Compute and raytracing passes are answered with
    // null in the header, so callers must test for that before use.
    ClearTargetsPass* GlesDataAllocator::createClearTargetsPass() { return new GlesClearTargetsPass(); }
    InstancingPass* GlesDataAllocator::createInstancingPass() { return new GlesInstancingPass(); }
    MonoMaterialPass* GlesDataAllocator::createMonoMaterialPass() { return new GlesMonoMaterialPass(); }
    PostProcessPass* GlesDataAllocator::createPostProcessPass() { return new GlesPostProcessPass(); }
    RenderScenePass* GlesDataAllocator::createRenderScenePass() { return new GlesRenderScenePass(); }
}
