#pragma once

#include <QuenvarMemory/Allocator.h>
#include <QuenvarMemory/PagerLog.h>

#include <cstddef>
#include <deque>
#include <unordered_map>

namespace qvMemory
{
    // Reusable objects made on demand and handed out again last-in first-out. An object, once made, lives
    // until the pool dies: it only moves between free and in use. The pool's owner keeps the allocator and
    // deallocator at least as long as the pool. Not thread-safe.
    template <class T>
    class PtrPool
    {
    public:
        PtrPool(Allocator<T>* allocator, Deallocator<T>* deallocator) : _allocator(allocator), _deallocator(deallocator) {}
        PtrPool(const PtrPool&) = delete;
        PtrPool& operator=(const PtrPool&) = delete;

        // Free or still in use, every object goes, oldest first.
        ~PtrPool()
        {
            for (Node& node : _nodes)
                _deallocator->destroy(node.object);
        }

        // The object released last, or a new one when none is free.
        T* acquire()
        {
            if (_freeHead == nullptr)
            {
                _nodes.push_back(Node{nullptr, nullptr});
                _freeHead = &_nodes.back();
                _freeHead->object = _allocator->create();
            }
            Node* node = _freeHead;
            _freeHead = node->next;
            _inUse[node->object] = node;
            return node->object;
        }

        // An object the pool did not hand out, or already has back, is logged and left alone.
        void release(T* object)
        {
            const auto found = _inUse.find(object);
            if (found == _inUse.end())
            {
                logMemoryMisuse("PtrPool", "Asked a release of object not from pool. Beware.");
                return;
            }
            found->second->next = _freeHead;
            _freeHead = found->second;
            _inUse.erase(found);
        }

        size_t getObjectCount() const { return _nodes.size(); }
        size_t getInUseCount() const { return _inUse.size(); }
        bool isInUse(T* object) const { return _inUse.count(object) != 0; }

    private:
        struct Node
        {
            T* object;
            Node* next;
        };

        Allocator<T>* _allocator;
        Deallocator<T>* _deallocator;
        // A deque, so that the nodes stay where they are while the pool grows.
        std::deque<Node> _nodes;
        Node* _freeHead = nullptr;
        std::unordered_map<T*, Node*> _inUse;
    };
}
