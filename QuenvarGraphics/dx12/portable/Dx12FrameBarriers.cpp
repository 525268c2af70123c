/*
 * Works out the resource barriers a baked command sequence needs by walking its records from last
 * to first. For each resource the tracking holds the state wanted by the nearest later use and the
 * record of that use, so an earlier use in another state can begin a split transition that ends
 * just before the later one. Scene passes are recorded during the walk, and their sequences are
 * walked with the same tracking. CHAIN_BEGIN, met last, joins the states the resources are in now
 * to those their first uses want.
 */
#include <QuenvarGraphics/dx12/portable/Dx12FrameBarriers.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PassCameraScope.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Read by any stage: NON_PIXEL_SHADER_RESOURCE | PIXEL_SHADER_RESOURCE.
            constexpr D3D12_RESOURCE_STATES SHADER_READ = static_cast<D3D12_RESOURCE_STATES>(0xC0);

            // An acceleration structure is a buffer to the analysis: it has the buffer's resource and state.
            bool isTracked(const Resource* resource)
            {
                const RESOURCE_TYPE type = resource->getResourceTypeName();
                return type == BUFFER || type == TEXTURE || type == ACCELERATION_STRUCTURE;
            }

            void logHelper(const char* message) { LogManager::getInstanceRef().log(message, "Dx12ResourceHelper"); }

            void logList(const char* message) { LogManager::getInstanceRef().log(message, "Dx12BakedCommandList"); }

            // Null for the other pass types; trackShaderResources takes null as nothing to track.
            Shader* shaderOf(Pass* pass)
            {
                switch (pass->getType())
                {
                    case PASS_COMPUTE:
                        return static_cast<ComputePass*>(pass)->getShader();
                    case PASS_POST_PROCESS:
                        return static_cast<PostProcessPass*>(pass)->getShader();
                    case PASS_INSTANCING:
                        return static_cast<InstancingPass*>(pass)->getShader();
                    default:
                        return nullptr;
                }
            }
        }

        // Adds one transition in two halves, so the GPU may do the change while the commands
        // between them run. Both halves must name the same resource, subresources and states, so
        // one barrier is filled once and added twice with only the flag changed. An early return
        // adds neither half, as one alone would be invalid.
        void Dx12ResourceHelper::addSplitTransition(BarrierBatch& begins, BarrierBatch& ends, Resource* resource,
                                                    D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after)
        {
            if (!isTracked(resource))
            {
                logHelper("Can't convert unknown resource type name to a ID3D12Resource. Defaulting to nullptr.");
                return;
            }
            // A transition of no resource is refused by the device; a resource without one has no state to
            // change yet.
            ID3D12Resource* native = _access.resourceOf(resource);
            if (native == nullptr)
                return;
            D3D12_RESOURCE_BARRIER barrier = {};
            barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
            barrier.Flags = D3D12_RESOURCE_BARRIER_FLAG_BEGIN_ONLY;
            barrier.Transition.pResource = native;
            barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
            barrier.Transition.StateBefore = before;
            barrier.Transition.StateAfter = after;
            begins.addBarrier(barrier);
            barrier.Flags = D3D12_RESOURCE_BARRIER_FLAG_END_ONLY;
            ends.addBarrier(barrier);
        }

        // Puts a use ahead of those already met. Say a buffer is read at records 5 and 8 and
        // written as unordered access at record 3: record 8 starts the tracking, record 5 wants
        // the same state and only becomes the next use, and record 3 begins a transition after
        // itself that ends before record 5, not before 8.
        void Dx12ResourceHelper::trackResourceUse(Resource* resource, D3D12_RESOURCE_STATES state, CommandBarriers& record,
                                                  Dx12ResourceTracking& tracking)
        {
            const auto found = tracking.index.find(resource);
            if (found != tracking.index.end())
            {
                TrackedUse& use = tracking.uses[found->second];
                // This must come before next and state are overwritten below, as here both still
                // describe the later use.
                if (use.state != state)
                    addSplitTransition(record.after, use.next->before, resource, state, use.state);
                use.next = &record;
                use.state = state;
                return;
            }
            // The walk runs backwards: the first use met is the sequence's last, whose state the resource keeps.
            tracking.index.emplace(resource, tracking.uses.size());
            // The index entry took the size before this push, which is the position the new use
            // gets: with 2 uses tracked, it is 2.
            tracking.uses.push_back({resource, state, &record});
            record.after.addUpdate({resource, state});
        }

        void Dx12ResourceHelper::trackShaderResources(Shader* shader, CommandBarriers& record, Dx12ResourceTracking& tracking)
        {
            if (shader == nullptr)
                return;
            // Only a resource whose upload cannot be deferred and that is still unloaded or
            // loading asks for the pending uploads to be finished. For texture bindings this
            // happens before keepsItsState looks at the tracked state.
            auto waitForUpload = [this](const Resource* resource) {
                if (!resource->getGpuUploadCanBeDeferred() &&
                    (resource->getLoadState() == UNLOADED || resource->getLoadState() == LOADING))
                    _access.finishPendingUploads();
            };
            for (const auto& binding : shader->getTextureBindings())
            {
                Resource* resource = binding._resource;
                if (resource == nullptr)
                    continue;
                waitForUpload(resource);
                if (keepsItsState(resource))
                    continue;
                trackResourceUse(resource, SHADER_READ, record, tracking);
            }
            for (const auto& binding : shader->getUavBufferBindings())
            {
                if (binding._resource == nullptr)
                    continue;
                waitForUpload(binding._resource);
                // An acceleration structure bound here stays out of the tracking too, so it gets
                // neither a barrier nor a state update.
                if (binding._resource->getResourceTypeName() == ACCELERATION_STRUCTURE)
                    continue;
                trackResourceUse(binding._resource, D3D12_RESOURCE_STATE_UNORDERED_ACCESS, record, tracking);
            }
        }

        bool Dx12ResourceHelper::keepsItsState(Resource* resource)
        {
            // An acceleration structure is never transitioned, whatever state the device created it in; a
            // buffer resting in the acceleration-structure state is read as one.
            return resource->getResourceTypeName() == ACCELERATION_STRUCTURE ||
                   (resource->getResourceTypeName() == BUFFER &&
                    getResourceState(resource) == D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE);
        }

        // The state the resource is tracked in now, not the one the walk has planned for it;
        // _chainBegin compares the two.
        D3D12_RESOURCE_STATES Dx12ResourceHelper::getResourceState(Resource* resource)
        {
            if (!isTracked(resource))
            {
                logHelper("Can't convert unknown resource type name to a resource state. Defaulting to STATE_COMMON.");
                return D3D12_RESOURCE_STATE_COMMON;
            }
            return _access.trackedStateOf(resource);
        }

        // The back buffer takes the slot at its view index, even when a descriptor is set for that
        // slot. Null means no texture is bound there, and the callers then add no barrier.
        Texture* Dx12ResourceHelper::colorSlotTexture(const TargetOperations& operations, unsigned int slot)
        {
            if (operations.isToBackBuffer() && slot == operations.getBackBufferViewIndex())
                return _access.backBuffer();
            const TargetDescriptor* target = operations.getColorTargetDescriptor(slot);
            return target != nullptr ? target->texture : nullptr;
        }

        Texture* Dx12ResourceHelper::depthTexture(const TargetOperations& operations)
        {
            return operations.isToChainDepthBuffer() ? _access.depthBuffer() : operations.getDepthTarget();
        }

        // Unlike trackResourceUse, this adds no transition: the walk has already met the
        // TARGETS_END of the same operations, where _endTarget placed the way out of the target
        // state. It only makes this record the nearest use, so that earlier uses lead into the
        // target state before TARGETS_SETUP.
        void Dx12ResourceHelper::_trackTarget(Texture* texture, D3D12_RESOURCE_STATES state, CommandBarriers& record,
                                              Dx12ResourceTracking& tracking)
        {
            const auto found = tracking.index.find(texture);
            if (found != tracking.index.end())
            {
                tracking.uses[found->second].next = &record;
                tracking.uses[found->second].state = state;
                return;
            }
            tracking.index.emplace(texture, tracking.uses.size());
            tracking.uses.push_back({texture, state, &record});
            // No later use was met, so the texture stays in the target state, and that is the
            // state recorded for it.
            record.after.addUpdate({texture, state});
        }

        // The render flags tested here must match those in _targetsEnd, as each target relies on
        // both steps.
        void Dx12ResourceHelper::_targetsSetup(const TargetOperations& operations, CommandBarriers& record,
                                               Dx12ResourceTracking& tracking)
        {
            for (unsigned int slot = 0; slot < operations.getColorTargetCount(); ++slot)
            {
                Texture* texture = colorSlotTexture(operations, slot);
                if (texture != nullptr && texture->getRenderFlag() == RENDER_TARGET)
                    _trackTarget(texture, D3D12_RESOURCE_STATE_RENDER_TARGET, record, tracking);
            }
            Texture* depth = depthTexture(operations);
            if (depth != nullptr && depth->getRenderFlag() == DEPTH_RENDER_TARGET)
                _trackTarget(depth, D3D12_RESOURCE_STATE_DEPTH_WRITE, record, tracking);
        }

        // The transition begins in the before batch of TARGETS_END, not in an after batch as
        // elsewhere. The tracking is left as it is, since TARGETS_SETUP, met later in the walk,
        // updates it.
        void Dx12ResourceHelper::_endTarget(Texture* texture, D3D12_RESOURCE_STATES state, CommandBarriers& record,
                                            Dx12ResourceTracking& tracking)
        {
            const auto found = tracking.index.find(texture);
            if (found == tracking.index.end())
                return;
            const TrackedUse& use = tracking.uses[found->second];
            // Two nodes drawing into the back buffer one after the other need nothing between
            // them: the later one has left the tracked state at RENDER_TARGET. Only the last one
            // leads to PRESENT, which CHAIN_END asked for.
            if (use.state != state)
                addSplitTransition(record.before, use.next->before, texture, state, use.state);
        }

        void Dx12ResourceHelper::_targetsEnd(const TargetOperations& operations, CommandBarriers& record,
                                             Dx12ResourceTracking& tracking)
        {
            // As the walk runs backwards, setting the active targets at TARGETS_END puts them in
            // place before the block's passes are reached, so a scene pass recorded in _pass finds
            // those of its own block. Without a texture manager only the barriers are planned.
            TextureManager* textures = TextureManager::getInstanceIfExisting();
            for (unsigned int slot = 0; slot < operations.getColorTargetCount(); ++slot)
            {
                Texture* texture = colorSlotTexture(operations, slot);
                if (slot == 0 && textures != nullptr)
                    textures->setActiveRenderTarget(texture);
                // Only what TARGETS_SETUP bound as a render target was ever in that state.
                if (texture != nullptr && texture->getRenderFlag() == RENDER_TARGET)
                    _endTarget(texture, D3D12_RESOURCE_STATE_RENDER_TARGET, record, tracking);
            }
            Texture* depth = depthTexture(operations);
            if (textures != nullptr)
                textures->setActiveDepthTarget(depth);
            if (depth != nullptr && depth->getRenderFlag() == DEPTH_RENDER_TARGET)
                _endTarget(depth, D3D12_RESOURCE_STATE_DEPTH_WRITE, record, tracking);
        }

        void Dx12ResourceHelper::_pass(Pass* pass, CommandBarriers& record, Dx12ResourceTracking& tracking)
        {
            if (pass == nullptr)
                return;
            switch (pass->getType())
            {
                case PASS_COMPUTE:
                case PASS_POST_PROCESS:
                case PASS_INSTANCING:
                    trackShaderResources(shaderOf(pass), record, tracking);
                    return;
                case PASS_RENDER_SCENE:
                case PASS_MONO_MATERIAL:
                {
                    // The render strategy culls and picks levels of detail with the active cameras.
                    auto* scene = static_cast<RenderScenePass*>(pass);
                    // The scope must stay open while the pass is recorded below. Both pass types
                    // are read as RenderScenePass, so the mono material pass has to derive from
                    // it.
                    PassCameraScope cameras(scene->getRenderCam(), scene->getCullingCam(), scene->getLodCam());
                    // Sharing the tracking lets transitions cross between the chain and the pass's
                    // own commands, such as from a target drawn by an earlier node to a shader
                    // bound inside the pass. The tracking keeps pointers to this sequence's
                    // records, so they must neither move nor go away until the outer walk ends.
                    if (Dx12CommandSequence* sequence = _access.recordPassSequence(pass))
                        prepareFrameBarriers(*sequence, &tracking);
                    return;
                }
                default:
                    logList("Submitting unknown pass type for barrier parsing.");
                    return;
            }
        }

        // By now each tracked use holds the state its resource needs first. Take a texture that
        // one node draws into and the next samples: if it rests in the shader-read state from the
        // frame before, it is led to RENDER_TARGET between CHAIN_BEGIN and that node's
        // TARGETS_SETUP.
        void Dx12ResourceHelper::_chainBegin(CommandBarriers& record, Dx12ResourceTracking& tracking)
        {
            for (const TrackedUse& use : tracking.uses)
            {
                const D3D12_RESOURCE_STATES current = getResourceState(use.resource);
                if (current != use.state)
                    addSplitTransition(record.after, use.next->before, use.resource, current, use.state);
            }
        }

        // Without shared tracking the walk starts from nothing; with it, it goes on from the uses
        // already met, as for a scene pass inside a chain. Pointers to the records are kept along
        // the way, so the record list must not change size during the walk.
        void Dx12ResourceHelper::prepareFrameBarriers(Dx12CommandSequence& list, Dx12ResourceTracking* shared)
        {
            Dx12ResourceTracking own;
            Dx12ResourceTracking& tracking = shared != nullptr ? *shared : own;
            std::vector<CommandBarriers>& records = list.getRecords();
            const std::vector<BakedCommand>& commands = list.getCommands();
            // The test compares before it decrements: 3 records are visited as 2, 1, 0, and an
            // empty list not at all.
            for (size_t index = records.size(); index-- > 0;)
            {
                CommandBarriers& record = records[index];
                record.before.empty();
                record.after.empty();
                // A record is tied to its command by this index, not by its own position in the
                // list. It is read after the two empty() calls, which must therefore leave it
                // alone.
                const BakedCommand& command = commands[record.before.commandIndex];
                switch (command.code)
                {
                    case TARGETS_SETUP:
                        _targetsSetup(*static_cast<const TargetOperations*>(command.payload), record, tracking);
                        break;
                    case TARGETS_END:
                        _targetsEnd(*static_cast<const TargetOperations*>(command.payload), record, tracking);
                        break;
                    case RENDER_SCENE_PASS:
                    case POST_PROCESS_PASS:
                    case MONO_MATERIAL_PASS:
                    case COMPUTE_PASS:
                    case INSTANCING_PASS:
                        _pass(static_cast<Pass*>(command.payload), record, tracking);
                        break;
                    case CHAIN_END:
                        // In a baked chain this is the first command the walk meets, so PRESENT
                        // becomes the state the back buffer ends in, and earlier uses lead up to
                        // it.
                        if (Texture* back = _access.backBuffer())
                            trackResourceUse(back, D3D12_RESOURCE_STATE_PRESENT, record, tracking);
                        break;
                    case CHAIN_BEGIN:
                        _chainBegin(record, tracking);
                        break;
                    case BIND_SHADER:
                        // Only the payload is tested here; a null shader inside it is handled by
                        // trackShaderResources.
                        if (command.payload != nullptr)
                            trackShaderResources(static_cast<const BindShaderPayload*>(command.payload)->shader, record, tracking);
                        break;
                    default:
                        // The walk goes on, and resources used by such a command are not tracked
                        // for it.
                        logList("Unsupported command type for frame resource barrier preparation. Ignoring.");
                        break;
                }
            }
        }
    }
}
