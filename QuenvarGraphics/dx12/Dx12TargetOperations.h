#pragma once

#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/dx12/Dx12Api.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Compositor;
        class Dx12RenderContext;

        // Target operations of a baked chain: they run their passes only through the compositor's baked list,
        // whose TARGETS_SETUP binds them with setupTargets. Every structural change asks the compositor for a
        // new bake, so that the list never points at a pass that is gone; every target change refreshes the
        // targets key that the pipelines of the passes are cached under.
        class QV_GRAPHICS_API Dx12TargetOperations : public TargetOperations
        {
        public:
            explicit Dx12TargetOperations(Dx12Compositor* compositor) : _compositor(compositor) {}
            // The render-target heap goes back to its pool once the GPU is done with it.
            ~Dx12TargetOperations() override;

            ClearTargetsPass* addClearTargetsPass(unsigned int index) override;
            ComputePass* addComputePass(unsigned int index) override;
            InstancingPass* addInstancingPass(unsigned int index) override;
            MonoMaterialPass* addMonoMaterialPass(unsigned int index) override;
            PostProcessPass* addPostProcessPass(unsigned int index) override;
            RaytracingPass* addRaytracingPass(unsigned int index) override;
            RenderScenePass* addRenderScenePass(unsigned int index) override;
            void deletePass(unsigned int index) override;
            void changePassOrder(unsigned int a, unsigned int b) override;

            // Appends at the list's size, replaces inside it; past it, logs and changes nothing.
            void setColorTarget(const TargetDescriptor& target, unsigned int index) override;
            void addColorTarget(const TargetDescriptor& target) override;
            void removeColorTarget(unsigned int index) override;
            void setDepthTarget(Texture* texture) override;
            void setToBackBuffer(bool toBackBuffer, unsigned int index) override;
            void setToChainDepthBuffer(bool toChainDepthBuffer) override;
            // The passes run from the compositor's baked list, never from here.
            void renderPasses() override {}

            void updateTargetsKey();
            // Writes the views of the colour targets into a pooled heap, binds them with the depth target and
            // sets the viewport and scissor: the execution of TARGETS_SETUP. While the views it would write are
            // the ones its heap holds (the same resources, formats, slices and mips), it keeps that heap and
            // writes nothing: a render-target view is read when it is bound, so the heap can serve every frame.
            void setupTargets(ID3D12GraphicsCommandList* list);

            uint64_t getTargetsKey() const { return _targetsKey; }
            ID3D12DescriptorHeap* getRtvHeap() const { return _rtvHeap; }
            uint32_t getWrittenViewCount() const { return _writtenViews; }
            // The view the last setupTargets wrote for a colour slot; zero for a slot that wrote none.
            D3D12_CPU_DESCRIPTOR_HANDLE getWrittenViewOfSlot(unsigned int slot) const;
            const D3D12_VIEWPORT& getAppliedViewport() const { return _appliedViewport; }
            const D3D12_RECT& getAppliedScissor() const { return _appliedScissor; }

        private:
            // What one view of the heap was written from.
            struct WrittenView
            {
                ID3D12Resource* resource = nullptr;
                uint64_t resourceStamp = 0;
                D3D12_RENDER_TARGET_VIEW_DESC description = {};

                bool operator==(const WrittenView& other) const;
            };

            void _markForBake();
            void _releaseRtvHeap();
            // The views this frame's targets need, in heap order, with the slots they serve.
            void _gatherWantedViews(Dx12RenderContext* context);
            void _writeWantedViews(ID3D12Device* device);

            Dx12Compositor* _compositor;
            ID3D12DescriptorHeap* _rtvHeap = nullptr;
            // The depth target as given, also while the chain's depth buffer is bound instead.
            Texture* _depthTexture = nullptr;
            uint64_t _targetsKey = 0;
            uint32_t _writtenViews = 0;
            // Per colour slot, the position of its view among the written ones, -1 for none: a slot that is not
            // a render target writes no view, so the slots after it are packed forward.
            std::vector<int32_t> _viewOfSlot;
            // The views the heap holds, and the ones this set-up needs (kept as members to be reused).
            std::vector<WrittenView> _writtenViewSources;
            std::vector<WrittenView> _wantedViews;
            std::vector<int32_t> _wantedViewOfSlot;
            D3D12_VIEWPORT _appliedViewport = {};
            D3D12_RECT _appliedScissor = {};
        };
    }
}
