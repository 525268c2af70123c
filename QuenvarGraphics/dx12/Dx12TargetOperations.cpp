/*
 * Binds the colour and depth targets that the passes of a chain draw into, and keeps the baked
 * pass list and the targets key in step with edits. A pass edit marks the compositor for a bake,
 * then goes to the base class; a target edit goes to the base class first, then recomputes the key
 * from the result. At execution, setupTargets collects the views the colour slots need, compares
 * them with those its heap holds, and swaps the heap when they differ. It then binds the targets
 * and sets the viewport and scissor. The wanted and written view lists carry that comparison from
 * one set-up to the next.
 */
#include <QuenvarGraphics/dx12/Dx12TargetOperations.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/dx12/Dx12Compositor.h>
#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12Pso.h>
#include <QuenvarGraphics/dx12/Dx12RenderContext.h>
#include <QuenvarGraphics/dx12/Dx12Renderer.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/portable/Dx12CompositorBake.h>
#include <QuenvarGraphics/dx12/portable/Dx12TextureDescriptions.h>
#include <QuenvarGraphics/dx12/portable/Dx12Viewport.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <algorithm>
#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Null while there is no context manager or no active context. Targets can therefore
            // be edited before a context is active: the callers then see no back buffer, and its
            // key is 0.
            Dx12RenderContext* activeContext()
            {
                RenderContextManager* contexts = RenderContextManager::getInstanceIfExisting();
                return contexts != nullptr ? static_cast<Dx12RenderContext*>(contexts->getActiveRenderContext()) : nullptr;
            }

            // Handed to targetsKeyOf as a function pointer by updateTargetsKey. The cast is
            // unchecked, so a texture used as a target here must be a Dx12Texture.
            uint64_t textureKey(const Texture& texture) { return static_cast<const Dx12Texture&>(texture).getTargetKey(); }

            // The back buffer's format in the form the context's gamma flag gives.
            uint64_t backBufferFormatKey()
            {
                // Gives 0 when there is no back buffer, the same value a texture that is not
                // rendered into gets when it loads.
                Dx12RenderContext* context = activeContext();
                Texture* backBuffer = context != nullptr ? context->getBackBuffer() : nullptr;
                return backBuffer != nullptr ? textureTargetKeyOf(context->isBackBufferGammaCorrected(), backBuffer->getTextureFormat()) : 0;
            }

            // A slot's own texture, else the active context's back buffer.
            Texture* targetTextureOfSlot(const TargetDescriptor* target, Dx12RenderContext* context)
            {
                if (target != nullptr && target->texture != nullptr)
                    return target->texture;
                // A null result means the slot has nothing to bind; both loops over the slots skip
                // it.
                return context != nullptr ? context->getBackBuffer() : nullptr;
            }

            // The distance between two render-target descriptors in a heap depends on the device,
            // so the positions below are multiplied by this value rather than by a constant.
            uint32_t rtvIncrement()
            {
                Dx12Renderer* renderer = Dx12Renderer::getCurrent();
                return renderer != nullptr ? renderer->getRtvDescriptorSize() : 0;
            }
        }

        Dx12TargetOperations::~Dx12TargetOperations() { _releaseRtvHeap(); }

        // Leaves no heap and an empty source list, so the next set-up that has targets must
        // acquire and write again. _viewOfSlot and _writtenViews keep their old values;
        // setupTargets resets both right after this call.
        void Dx12TargetOperations::_releaseRtvHeap()
        {
            _writtenViewSources.clear();
            if (_rtvHeap == nullptr)
                return;
            // The pool is asked for only if it still exists, since the destructor also comes
            // through here and may run after the pool has gone. In that case the pointer is simply
            // dropped.
            if (Dx12RtvHeapPool* pool = Dx12RtvHeapPool::getInstanceIfExisting())
                pool->releaseDeferred(_rtvHeap);
            _rtvHeap = nullptr;
        }

        void Dx12TargetOperations::_markForBake()
        {
            if (_compositor != nullptr)
                _compositor->setNeedsBake();
        }

        // The pass edits below share these two steps. The mark is set whether or not the base
        // class accepts the edit, which costs at most one bake with unchanged passes.
        ClearTargetsPass* Dx12TargetOperations::addClearTargetsPass(unsigned int index)
        {
            _markForBake();
            return TargetOperations::addClearTargetsPass(index);
        }

        ComputePass* Dx12TargetOperations::addComputePass(unsigned int index)
        {
            _markForBake();
            return TargetOperations::addComputePass(index);
        }

        InstancingPass* Dx12TargetOperations::addInstancingPass(unsigned int index)
        {
            _markForBake();
            return TargetOperations::addInstancingPass(index);
        }

        MonoMaterialPass* Dx12TargetOperations::addMonoMaterialPass(unsigned int index)
        {
            _markForBake();
            return TargetOperations::addMonoMaterialPass(index);
        }

        PostProcessPass* Dx12TargetOperations::addPostProcessPass(unsigned int index)
        {
            _markForBake();
            return TargetOperations::addPostProcessPass(index);
        }

        RaytracingPass* Dx12TargetOperations::addRaytracingPass(unsigned int index)
        {
            _markForBake();
            return TargetOperations::addRaytracingPass(index);
        }

        RenderScenePass* Dx12TargetOperations::addRenderScenePass(unsigned int index)
        {
            _markForBake();
            return TargetOperations::addRenderScenePass(index);
        }

        void Dx12TargetOperations::deletePass(unsigned int index)
        {
            // The list baked earlier still has this pass in it, so it must not run between this
            // call and the next bake.
            _markForBake();
            TargetOperations::deletePass(index);
        }

        void Dx12TargetOperations::changePassOrder(unsigned int a, unsigned int b)
        {
            // Passes run in the order they were baked, so a swap made in the base class alone
            // would have no effect on what is executed.
            _markForBake();
            TargetOperations::changePassOrder(a, b);
        }

        void Dx12TargetOperations::setColorTarget(const TargetDescriptor& target, unsigned int index)
        {
            // The size is found by probing the slots until one has no descriptor.
            unsigned int size = 0;
            while (getColorTargetDescriptor(size) != nullptr)
                ++size;
            // With two targets set, indices 0 and 1 replace, index 2 appends, and index 3 is
            // refused because it would leave a hole at 2.
            if (index > size)
            {
                // A target without its own texture, such as a back buffer slot, is logged with an
                // empty name.
                const std::string name = target.texture != nullptr ? std::string(target.texture->getResourceName().getData(),
                                                                                  target.texture->getResourceName().getSize())
                                                                   : std::string();
                LogManager::getInstanceRef().log(
                    ("Error while setting a color target, index is out of bound and a emplacing back won't be sufficient. Request was "
                     "setting target '" +
                     name + "' for target view " + std::to_string(target.indexInTextureArray) + " at index " + std::to_string(index) +
                     ", while current color target array has a size of " + std::to_string(size) + ". Aborting color target setting.")
                        .c_str(),
                    "Dx12TargetOperations");
                return;
            }
            // The base class stores the target first, because the key is computed by reading the
            // targets back from this object.
            TargetOperations::setColorTarget(target, index);
            updateTargetsKey();
        }

        void Dx12TargetOperations::addColorTarget(const TargetDescriptor& target)
        {
            TargetOperations::addColorTarget(target);
            updateTargetsKey();
        }

        void Dx12TargetOperations::removeColorTarget(unsigned int index)
        {
            TargetOperations::removeColorTarget(index);
            updateTargetsKey();
        }

        void Dx12TargetOperations::setDepthTarget(Texture* texture)
        {
            TargetOperations::setDepthTarget(texture);
            // setupTargets takes the depth target from this member, so a texture stored in the
            // base class alone would not be bound.
            _depthTexture = texture;
            updateTargetsKey();
        }

        void Dx12TargetOperations::setToBackBuffer(bool toBackBuffer, unsigned int index)
        {
            TargetOperations::setToBackBuffer(toBackBuffer, index);
            updateTargetsKey();
        }

        void Dx12TargetOperations::setToChainDepthBuffer(bool toChainDepthBuffer)
        {
            // _depthTexture is left as it is, so turning the switch off brings the earlier depth
            // target back at the next set-up.
            TargetOperations::setToChainDepthBuffer(toChainDepthBuffer);
            updateTargetsKey();
        }

        // Runs after each target edit and again at the start of setupTargets: a texture's own key
        // or the back buffer's format can change without a setter of this class being called.
        void Dx12TargetOperations::updateTargetsKey()
        {
            TargetsKeyInputs inputs;
            inputs.textureKey = &textureKey;
            inputs.depthTarget = _depthTexture;
            inputs.backBufferFormatKey = backBufferFormatKey();
            _targetsKey = targetsKeyOf(*this, inputs);
        }

        D3D12_CPU_DESCRIPTOR_HANDLE Dx12TargetOperations::getWrittenViewOfSlot(unsigned int slot) const
        {
            D3D12_CPU_DESCRIPTOR_HANDLE handle = {};
            if (_rtvHeap == nullptr || slot >= _viewOfSlot.size() || _viewOfSlot[slot] < 0)
                return handle;
            handle = cpuHeapStart(_rtvHeap);
            // Position 1 with a descriptor size of 32 gives the heap start plus 32 bytes. The
            // position is that of the packed view, not the slot number.
            handle.ptr += static_cast<SIZE_T>(rtvIncrement()) * static_cast<SIZE_T>(_viewOfSlot[slot]);
            return handle;
        }

        // The address alone does not identify a resource, since a new one can be created where a
        // released one was; the stamp tells them apart. A description field that starts to vary
        // between views has to be compared here too, or setupTargets would keep a heap with
        // outdated views.
        bool Dx12TargetOperations::WrittenView::operator==(const WrittenView& other) const
        {
            return resource == other.resource && resourceStamp == other.resourceStamp &&
                   description.Format == other.description.Format &&
                   description.Texture2DArray.MipSlice == other.description.Texture2DArray.MipSlice &&
                   description.Texture2DArray.FirstArraySlice == other.description.Texture2DArray.FirstArraySlice;
        }

        void Dx12TargetOperations::_gatherWantedViews(Dx12RenderContext* context)
        {
            const unsigned int count = getColorTargetCount();
            _wantedViews.clear();
            // Slots start at -1 and get a position when their view is accepted. With three slots
            // of which the middle one is not a render target, the result is {0, -1, 1} and two
            // views.
            _wantedViewOfSlot.assign(count, -1);
            for (unsigned int slot = 0; slot < count; ++slot)
            {
                const TargetDescriptor* target = getColorTargetDescriptor(slot);
                Texture* texture = targetTextureOfSlot(target, context);
                if (texture == nullptr)
                    continue;
                const Dx12TextureViews& views = static_cast<Dx12Texture*>(texture)->getViews();
                if (texture->getRenderFlag() != RENDER_TARGET || views.resource == nullptr)
                    continue;
                // The view is written rather than copied from the texture's own heap: a copied render-target
                // view is not usable everywhere.
                const uint32_t mips = texture->getMips() != 0 ? texture->getMips() : texture->getNeededMipsForSize();
                const uint32_t slices = std::max(1u, texture->getDepthOrArraySize());
                // Indices past the end are clamped to the last slice and mip instead of giving an
                // invalid view. Slice 9 of a six-slice texture becomes min(9, 5) = 5, and a slot
                // without a descriptor uses slice 0 and mip 0.
                const uint32_t slice = std::min(target != nullptr ? target->indexInTextureArray : 0u, slices - 1);
                const uint32_t mip = std::min(target != nullptr ? target->mipIndex : 0u, std::max(1u, mips) - 1);
                const bool ownTexture = target != nullptr && target->texture != nullptr;
                // The context is not null in the second case: without a texture of its own, the
                // slot could get one only from the context's back buffer.
                const bool gamma = ownTexture ? texture->isGammaCorrected() : context->isBackBufferGammaCorrected();
                // Taken before the push, so the current size is the position the new view is about
                // to get.
                _wantedViewOfSlot[slot] = static_cast<int32_t>(_wantedViews.size());
                _wantedViews.push_back({views.resource, views.resourceStamp,
                                        textureRenderTargetViewOf(texture->getTextureFormat(), gamma, slice, mip)});
            }
        }

        // Needs a heap with room for all wanted views; setupTargets acquires one descriptor per
        // slot, and a slot gives at most one view. The wanted lists become the written ones at the
        // end, which is what the next set-up compares against.
        void Dx12TargetOperations::_writeWantedViews(ID3D12Device* device)
        {
            for (size_t index = 0; index < _wantedViews.size(); ++index)
            {
                D3D12_CPU_DESCRIPTOR_HANDLE destination = cpuHeapStart(_rtvHeap);
                destination.ptr += static_cast<SIZE_T>(rtvIncrement()) * index;
                const WrittenView& view = _wantedViews[index];
                device->CreateRenderTargetView(view.resource, &view.description, destination);
            }
            _writtenViewSources = _wantedViews;
            _viewOfSlot = _wantedViewOfSlot;
            _writtenViews = static_cast<uint32_t>(_wantedViews.size());
        }

        void Dx12TargetOperations::setupTargets(ID3D12GraphicsCommandList* list)
        {
            updateTargetsKey();
            // Pipelines requested from here on are described with these targets, so this has to
            // come before the passes that follow the set-up.
            Dx12PsoManager::getInstanceRef().getCurrentDescription().targetOperations = this;

            Dx12RenderContext* context = activeContext();
            ID3D12Device* device = currentDx12Device();
            const unsigned int count = getColorTargetCount();
            const bool targets = count != 0 && device != nullptr;
            _gatherWantedViews(context);
            // Any change of the views takes a new heap, the old one going back to its pool once the GPU is past it.
            const bool same = _wantedViews == _writtenViewSources && _wantedViewOfSlot == _viewOfSlot;
            // Without targets or a device the heap is given back as well, so that no view of an
            // earlier set-up stays bound or can be asked for.
            if (!targets || _rtvHeap == nullptr || !same)
            {
                _releaseRtvHeap();
                _writtenViews = 0;
                // If no heap can be acquired, the slots stay at -1 and getWrittenViewOfSlot gives
                // a zero handle for them.
                _viewOfSlot.assign(count, -1);
                if (targets)
                    _rtvHeap = Dx12RtvHeapPool::getInstanceRef().acquire(count);
                if (_rtvHeap != nullptr)
                    _writeWantedViews(device);
            }
            if (targets)
            {
                Texture* last = nullptr;
                for (unsigned int slot = 0; slot < count && _rtvHeap != nullptr; ++slot)
                {
                    Texture* texture = targetTextureOfSlot(getColorTargetDescriptor(slot), context);
                    if (texture == nullptr)
                        continue;
                    last = texture;
                    auto* dx12Texture = static_cast<Dx12Texture*>(texture);
                    ID3D12Resource* resource = dx12Texture->getViews().resource;
                    // A new render texture is discarded the first time it is bound here. The flag
                    // is cleared first, so a texture used in two slots is discarded once.
                    if (dx12Texture->isDiscardPending() && resource != nullptr)
                    {
                        dx12Texture->setDiscardPending(false);
                        list->DiscardResource(resource, nullptr);
                    }
                }
                // Holds the texture of the last slot that has one, or null when no heap could be
                // acquired.
                TextureManager::getInstanceRef().setActiveRenderTarget(last);
            }

            // The chain's depth buffer replaces the own depth target rather than falling back to
            // it: with the switch on and no context, no depth is bound.
            Texture* depth = isToChainDepthBuffer() ? (context != nullptr ? context->getDepthBuffer() : nullptr) : _depthTexture;
            D3D12_CPU_DESCRIPTOR_HANDLE depthView = {};
            bool hasDepth = false;
            if (depth != nullptr && depth->getRenderFlag() == DEPTH_RENDER_TARGET)
            {
                ID3D12DescriptorHeap* heap = static_cast<Dx12Texture*>(depth)->getViews().depthStencilViewHeap;
                if (heap != nullptr)
                {
                    depthView = cpuHeapStart(heap);
                    hasDepth = true;
                }
            }
            D3D12_CPU_DESCRIPTOR_HANDLE start = {};
            if (_rtvHeap != nullptr)
                start = cpuHeapStart(_rtvHeap);
            // TRUE means that the single handle starts a contiguous range, which fits because the
            // views are packed. The count is that of the written views, not of the slots, so
            // unwritten descriptors at the heap's end are not bound.
            list->OMSetRenderTargets(_writtenViews, _rtvHeap != nullptr ? &start : nullptr, TRUE, hasDepth ? &depthView : nullptr);

            Viewport* viewport = context != nullptr ? context->getViewport() : nullptr;
            if (viewport != nullptr)
            {
                unsigned int width = 0, height = 0;
                // The viewport follows the size of the targets; when they give none, the context's
                // size is used. The context is not null here, since the viewport came from it.
                if (getTargetSize(width, height))
                {
                    viewport->setWidth(static_cast<float>(width));
                    viewport->setHeight(static_cast<float>(height));
                }
                else
                {
                    viewport->setWidth(static_cast<float>(context->getWidth()));
                    viewport->setHeight(static_cast<float>(context->getHeight()));
                }
                viewport->setDirtyViewport(true);
            }
            // An overloaded viewport wins and is used with its own size; the context's viewport
            // has been resized all the same.
            Viewport* used = getOverloadedViewport() != nullptr ? getOverloadedViewport() : viewport;
            if (used == nullptr)
                return;
            _appliedViewport = static_cast<Dx12Viewport*>(used)->getDescription();
            // The casts drop fractions: a viewport of 1280 by 720 gives the scissor {0, 0, 1280,
            // 720}.
            _appliedScissor = {0, 0, static_cast<LONG>(_appliedViewport.Width), static_cast<LONG>(_appliedViewport.Height)};
            list->RSSetViewports(1, &_appliedViewport);
            list->RSSetScissorRects(1, &_appliedScissor);
        }
    }
}
