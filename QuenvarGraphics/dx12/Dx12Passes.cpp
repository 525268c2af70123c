/*
 * Gives the Direct3D 12 passes what they fall back on: blend, raster and depth-stencil states, and
 * for some kinds a shader or mesh. The constructors fetch these by name from the resource managers
 * and keep plain pointers, which nothing here releases. The render methods submit no work; they
 * open a profiling scope that lasts for the call.
 */
#include <QuenvarGraphics/dx12/Dx12Passes.h>

#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Shared by Dx12PassDefaultStates and the post-process pass, so both ask for the state
            // under one name.
            BlendState* defaultBlendState() { return BlendStateManager::getInstanceRef().createOrRetrieve("DX12_DEFAULT_BLEND_STATE"); }
        }

        // The managers are asked during construction, so their singletons must be usable before
        // the first such pass is made.
        Dx12PassDefaultStates::Dx12PassDefaultStates()
        : defaultBlend(defaultBlendState())
        , defaultRaster(RasterStateManager::getInstanceRef().createOrRetrieve("DX12_DEFAULT_RASTER_STATE"))
        , defaultDepthStencil(DepthStencilStateManager::getInstanceRef().createOrRetrieve("DX12_DEFAULT_DEPTH_STENCIL_STATE"))
        {
        }

        Dx12ClearTargetsPass::~Dx12ClearTargetsPass() = default;
        Dx12ComputePass::~Dx12ComputePass() = default;
        Dx12InstancingPass::~Dx12InstancingPass() = default;
        Dx12MonoMaterialPass::~Dx12MonoMaterialPass() = default;
        Dx12PostProcessPass::~Dx12PostProcessPass() = default;
        Dx12RenderScenePass::~Dx12RenderScenePass() = default;

        // Nothing is drawn here: the compositor's baked list records every pass.
        void Dx12ClearTargetsPass::render() { ProfilingScope profiling(*this); }
        void Dx12InstancingPass::render() { ProfilingScope profiling(*this); }
        void Dx12MonoMaterialPass::render() { ProfilingScope profiling(*this); }
        void Dx12PostProcessPass::render() { ProfilingScope profiling(*this); }
        void Dx12RenderScenePass::render() { ProfilingScope profiling(*this); }

        Dx12InstancingPass::Dx12InstancingPass()
        {
            setShader(ShaderManager::getInstanceRef().get("QUENVAR_POSITION_SHADER"));
            setToRender(MeshManager::getInstanceRef().createOrRetrieve("DX12_QUENVAR_DEFAULT_TRI_MESH"));
        }

        Dx12MonoMaterialPass::Dx12MonoMaterialPass() { setShader(ShaderManager::getInstanceRef().get("QUENVAR_POSITION_SHADER")); }

        // Needs a blend state alone, so it does not inherit Dx12PassDefaultStates as the scene and
        // instancing passes do.
        Dx12PostProcessPass::Dx12PostProcessPass() : defaultBlend(defaultBlendState()) {}
    }
}
