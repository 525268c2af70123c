#pragma once

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/dx12/Dx12Api.h>

#include <memory>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12BakedCommandList;

        // Never walks its chain while drawing: the chain is baked into one command list, kept until its
        // structure changes, and replayed into a Direct3D 12 command list every frame.
        class QV_GRAPHICS_API Dx12Compositor : public Compositor
        {
        public:
            Dx12Compositor();
            // The baked lists go first: they point at the nodes' objects.
            ~Dx12Compositor() override;

            CompositorNode* addNode() override;
            void deleteNode(unsigned int index) override;
            void clearNodes() override;
            void renderChain() override;

            // Rebuilds the first baked list from the chain.
            void bake();

            bool getNeedsBake() const { return _needsBake; }
            void setNeedsBake() { _needsBake = true; }
            const std::vector<std::unique_ptr<Dx12BakedCommandList>>& getBakedLists() const { return _bakedLists; }

        private:
            std::vector<std::unique_ptr<Dx12BakedCommandList>> _bakedLists;
            bool _needsBake = false;
        };

        class QV_GRAPHICS_API Dx12CompositorNode : public CompositorNode
        {
        public:
            explicit Dx12CompositorNode(Dx12Compositor* compositor) : _compositor(compositor) {}
            ~Dx12CompositorNode() override;

            TargetOperations* addOperations() override;
            void deleteOperations(unsigned int index) override;
            void setActive(bool active) override;

        private:
            Dx12Compositor* _compositor;
        };
    }
}
