/*
 * Turns a pass into what a Direct3D 12 graphics pipeline needs from it: blend, depth-stencil and
 * raster descriptions, and a 64-bit key for them. passStatesOf is the common source:
 * fillStateDescriptions copies the descriptions of the states it picks, and passStateKeyOf works
 * from their description keys, so both have to follow the same choice of states. graphicsPsoKeyOf
 * then joins that key with the hashes of layouts, program and targets. The topology and
 * depth-format mappings stand apart from this path.
 */
#include <QuenvarGraphics/dx12/portable/Dx12PsoStates.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/dx12/portable/Dx12HashSteps.h>
#include <QuenvarGraphics/dx12/portable/Dx12States.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Runs the value's eight bytes through FNV-1a, so that even a key of 0 enters
            // combineHash as a well-mixed number.
            uint64_t keyHash(uint64_t value) { return fnv1aBytes(fnv1aOffset, &value, sizeof(value)); }

            // The manager is asked only when the pass has no state of its own. The cast is
            // unchecked, so both must yield this back-end's state type; a null result stays null.
            template <class Dx12State, class State, class Manager>
            Dx12State* stateOr(State* own, Manager& manager, const char* name)
            {
                return static_cast<Dx12State*>(own != nullptr ? own : manager.createOrRetrieve(name));
            }

            template <class DrawingPass>
            PassStateSet drawingStatesOf(const DrawingPass& pass)
            {
                PassStateSet states;
                states.blend = stateOr<Dx12BlendState>(pass.getBlendState(), BlendStateManager::getInstanceRef(), "DX12_DEFAULT_BLEND_STATE");
                states.depthStencil = stateOr<Dx12DepthStencilState>(pass.getDepthStencilState(), DepthStencilStateManager::getInstanceRef(),
                                                                     "DX12_DEFAULT_DEPTH_STENCIL_STATE");
                states.raster =
                    stateOr<Dx12RasterState>(pass.getRasterState(), RasterStateManager::getInstanceRef(), "DX12_DEFAULT_RASTER_STATE");
                return states;
            }

            // Only the blend state comes from the pass; depth-stencil follows the backProcess flag
            // and raster is the shared default. passStateKeyOf relies on this when it leaves those
            // two states out of the key.
            PassStateSet postProcessStatesOf(const PostProcessPass& pass)
            {
                PassStateSet states;
                states.blend = stateOr<Dx12BlendState>(pass.getBlendState(), BlendStateManager::getInstanceRef(), "DX12_DEFAULT_BLEND_STATE");
                states.depthStencil = static_cast<Dx12DepthStencilState*>(DepthStencilStateManager::getInstanceRef().createOrRetrieve(
                    pass.getBackProcess() ? "QUENVAR_BEHIND_EVERYTHING" : "QUENVAR_NO_DEPTH"));
                states.raster = static_cast<Dx12RasterState*>(RasterStateManager::getInstanceRef().createOrRetrieve("DX12_DEFAULT_RASTER_STATE"));
                return states;
            }

            template <class State>
            uint64_t keyOf(const State* state)
            {
                return state != nullptr ? state->getDescriptionKey() : 0;
            }
        }

        D3D12_PRIMITIVE_TOPOLOGY_TYPE toTopologyType(PRIMITIVE_TOPOLOGY topology)
        {
            switch (topology)
            {
                case PRIMITIVE_TOPOLOGY_UNDEFINED:
                    return D3D12_PRIMITIVE_TOPOLOGY_TYPE_UNDEFINED;
                case PRIMITIVE_TOPOLOGY_POINTLIST:
                    return D3D12_PRIMITIVE_TOPOLOGY_TYPE_POINT;
                case PRIMITIVE_TOPOLOGY_LINELIST:
                case PRIMITIVE_TOPOLOGY_LINESTRIP:
                case PRIMITIVE_TOPOLOGY_LINELIST_ADJ:
                case PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ:
                    return D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE;
                case PRIMITIVE_TOPOLOGY_TRIANGLELIST:
                case PRIMITIVE_TOPOLOGY_TRIANGLESTRIP:
                case PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ:
                case PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ:
                    return D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
                // Whatever is not listed above counts as a patch list, so a new non-patch topology
                // needs its own case.
                default:
                    return D3D12_PRIMITIVE_TOPOLOGY_TYPE_PATCH;
            }
        }

        // Searches a short table and returns the first match: R24G8_TYPELESS gives
        // D24_UNORM_S8_UINT, while a format that is already D32_FLOAT matches no entry and comes
        // back unchanged.
        FORMAT depthViewFormatOf(FORMAT format)
        {
            struct Entry
            {
                unsigned int from;
                unsigned int to;
            };
            constexpr Entry map[] = {
                {DXGI_FORMAT_R32G8X24_TYPELESS, DXGI_FORMAT_D32_FLOAT_S8X24_UINT},
                {DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS, DXGI_FORMAT_D32_FLOAT_S8X24_UINT},
                {DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT},
                {DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_D32_FLOAT},
                {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT},
                {DXGI_FORMAT_R24_UNORM_X8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT},
                {DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_D16_UNORM},
                {DXGI_FORMAT_R16_FLOAT, DXGI_FORMAT_D16_UNORM},
            };
            for (const Entry& entry : map)
                if (entry.from == static_cast<unsigned int>(format))
                    return static_cast<FORMAT>(entry.to);
            return format;
        }

        // A null state is hashed as key 0 rather than skipped, so three steps are taken whichever
        // states are missing.
        uint64_t combineStateKeys(const Dx12BlendState* blend, const Dx12DepthStencilState* depthStencil, const Dx12RasterState* raster)
        {
            uint64_t hash = combineHash(0, keyHash(keyOf(blend)));
            hash = combineHash(hash, keyHash(keyOf(depthStencil)));
            return combineHash(hash, keyHash(keyOf(raster)));
        }

        PassStateSet passStatesOf(const Pass* pass)
        {
            if (pass == nullptr)
                return {};
            switch (pass->getType())
            {
                // Both types are read as RenderScenePass, so a pass reporting either must really
                // be one: the type tag alone decides the cast.
                case PASS_RENDER_SCENE:
                case PASS_MONO_MATERIAL:
                    return drawingStatesOf(*static_cast<const RenderScenePass*>(pass));
                case PASS_INSTANCING:
                    return drawingStatesOf(*static_cast<const InstancingPass*>(pass));
                case PASS_POST_PROCESS:
                    return postProcessStatesOf(*static_cast<const PostProcessPass*>(pass));
                default:
                    return {};
            }
        }

        // Has to tell apart passes for which passStatesOf chooses different states, or different
        // pipelines would share a key. No pass and an unsupported type both give 0, which fits the
        // default descriptions fillStateDescriptions gives them both.
        uint64_t passStateKeyOf(const Pass* pass)
        {
            if (pass == nullptr)
                return 0;
            switch (pass->getType())
            {
                case PASS_RENDER_SCENE:
                case PASS_MONO_MATERIAL:
                case PASS_INSTANCING:
                {
                    const PassStateSet states = passStatesOf(pass);
                    return combineStateKeys(states.blend, states.depthStencil, states.raster);
                }
                case PASS_POST_PROCESS:
                {
                    // The raster state is the same for every post-process pass, so the blend key
                    // and the flag suffice. Without backProcess the blend key is returned as it
                    // is; with it, the hash of 1 is folded in.
                    const uint64_t blend = keyOf(passStatesOf(pass).blend);
                    return static_cast<const PostProcessPass*>(pass)->getBackProcess() ? combineHash(blend, keyHash(1)) : blend;
                }
                default:
                    return 0;
            }
        }

        // The mesh layout hash seeds the key as it stands and the other four are folded in one by
        // one. The five share one type, so a caller that swaps two of them still compiles.
        uint64_t graphicsPsoKeyOf(uint64_t meshLayoutHash, uint64_t instanceLayoutHash, uint64_t programHash, uint64_t passStateKey,
                                  uint64_t targetsKey)
        {
            uint64_t key = meshLayoutHash;
            key = combineHash(key, keyHash(instanceLayoutHash));
            key = combineHash(key, keyHash(programHash));
            key = combineHash(key, keyHash(passStateKey));
            return combineHash(key, keyHash(targetsKey));
        }

        void fillStateDescriptions(const Pass* pass, D3D12_BLEND_DESC& blend, D3D12_DEPTH_STENCIL_DESC& depthStencil,
                                   D3D12_RASTERIZER_DESC& raster)
        {
            // Filled first, so that the outputs are complete on either early return below.
            fillDefaultStateDescriptions(blend, depthStencil, raster);
            if (pass == nullptr)
                return;
            const PASS_TYPE type = pass->getType();
            // This list has to match the types passStatesOf handles: one added only there would
            // still get defaults here.
            if (type != PASS_RENDER_SCENE && type != PASS_MONO_MATERIAL && type != PASS_INSTANCING && type != PASS_POST_PROCESS)
            {
                LogManager::getInstanceRef().log("Requested a fill of PSO's state describers from an unsupported pass type. Filling defaults",
                                                 "Dx12Pso");
                return;
            }
            const PassStateSet states = passStatesOf(pass);
            // A state the back-end could not make leaves its default description.
            if (states.blend != nullptr)
                blend = states.blend->getDescription();
            if (states.depthStencil != nullptr)
                depthStencil = states.depthStencil->getDescription();
            if (states.raster != nullptr)
                raster = states.raster->getDescription();
        }

        void fillDefaultStateDescriptions(D3D12_BLEND_DESC& blend, D3D12_DEPTH_STENCIL_DESC& depthStencil, D3D12_RASTERIZER_DESC& raster)
        {
            dx11::fillDefaultBlend(blend);
            // LogicOp has no counterpart in the Direct3D 11 blend description, and its zero value
            // means CLEAR, so NOOP is set explicitly for each render target.
            for (D3D12_RENDER_TARGET_BLEND_DESC& target : blend.RenderTarget)
                target.LogicOp = D3D12_LOGIC_OP_NOOP;
            // Zeroing sets DepthEnable and StencilEnable to FALSE, which turns both tests off.
            depthStencil = {};
            dx11::fillDefaultRaster(raster);
        }
    }
}
