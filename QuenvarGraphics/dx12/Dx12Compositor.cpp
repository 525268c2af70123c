/*
 * Turns a chain of nodes into command lists that are baked once and replayed every frame. Adding,
 * deleting or clearing nodes, deleting a node's operations and switching a node on or off raise
 * one shared flag, which renderChain checks before drawing to decide whether to bake again. Each
 * frame then runs in fixed phases: reset every list with a fresh allocator, record, close, submit.
 */
#include <QuenvarGraphics/dx12/Dx12Compositor.h>

#include <QuenvarGraphics/dx12/Dx12BakedCommandList.h>
#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12TargetOperations.h>
#include <QuenvarGraphics/dx12/portable/Dx12CompositorBake.h>

namespace qvGraphics
{
    namespace dx12
    {
        Dx12Compositor::Dx12Compositor() = default;

        Dx12Compositor::~Dx12Compositor()
        {
            _bakedLists.clear();
            clearNodes();
        }

        CompositorNode* Dx12Compositor::addNode()
        {
            // The node keeps this pointer, through which it raises the rebake flag for changes
            // made on the node itself.
            CompositorNode* node = _appendNode(new Dx12CompositorNode(this));
            _needsBake = true;
            return node;
        }

        void Dx12Compositor::deleteNode(unsigned int index)
        {
            Compositor::deleteNode(index);
            _needsBake = true;
        }

        void Dx12Compositor::clearNodes()
        {
            Compositor::clearNodes();
            _needsBake = true;
        }

        void Dx12Compositor::bake()
        {
            // Emptied lists are kept, so a rebake refills the same object and the allocator it
            // holds still reaches renderChain's deferred release.
            for (const auto& list : _bakedLists)
                list->clear();
            if (_bakedLists.empty())
                _bakedLists.push_back(std::make_unique<Dx12BakedCommandList>());
            bakeChain(*this, *_bakedLists.front());
        }

        void Dx12Compositor::renderChain()
        {
            if (_needsBake)
            {
                bake();
                _needsBake = false;
            }
            Dx12CommandAllocatorPool& allocators = Dx12CommandAllocatorPool::getInstanceRef();
            std::vector<Dx12BakedCommandList*> recorded;
            for (const auto& list : _bakedLists)
            {
                ID3D12GraphicsCommandList* commands = list->getCommandList();
                if (commands == nullptr)
                    continue;
                // The previous allocator is reset only once the GPU has run what it recorded.
                if (list->getAllocator() != nullptr)
                    allocators.releaseDeferred(list->getAllocator());
                list->setAllocator(allocators.acquire());
                // A list that fails here stays out of recorded, so it is neither closed nor
                // submitted this frame. An allocator it did get stays with it and is given back on
                // the next call.
                if (list->getAllocator() == nullptr || FAILED(commands->Reset(list->getAllocator(), nullptr)))
                    continue;
                recorded.push_back(list.get());
            }
            // Each list is analysed against the states the execution of the one before it left.
            for (Dx12BakedCommandList* list : recorded)
            {
                list->prepareFrameBarriers();
                list->execute(list->getCommandList());
            }
            // Direct3D 12 accepts only closed lists for execution, and the next frame's Reset
            // needs a closed list too.
            for (Dx12BakedCommandList* list : recorded)
                list->getCommandList()->Close();
            ID3D12CommandQueue* queue = currentDirectQueue();
            for (Dx12BakedCommandList* list : recorded)
            {
                // Submission keeps the recording order, because the barriers of each list were
                // worked out from the states left by the one before.
                ID3D12CommandList* lists[] = {list->getCommandList()};
                if (queue != nullptr)
                    queue->ExecuteCommandLists(1, lists);
            }
        }

        Dx12CompositorNode::~Dx12CompositorNode() = default;

        TargetOperations* Dx12CompositorNode::addOperations() { return _appendOperations(new Dx12TargetOperations(_compositor)); }

        void Dx12CompositorNode::deleteOperations(unsigned int index)
        {
            CompositorNode::deleteOperations(index);
            _compositor->setNeedsBake();
        }

        void Dx12CompositorNode::setActive(bool active)
        {
            CompositorNode::setActive(active);
            _compositor->setNeedsBake();
        }
    }
}
