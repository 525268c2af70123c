#pragma once

// Private to the export library.

#include <QuenvarExport/Node.h>
#include <QuenvarExport/NodeArena.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvExport
{
    struct Node::Children
    {
        struct Member
        {
            // Short names live inside the entry: most objects of a file then cost no allocation per name.
            std::string name;
            qvMemory::UniquePtr<Node> node;
            size_t hash;
        };

        Children() = default;
        Children(const Children& other);

        static void* operator new(size_t size) { return NodeArena::allocate(size); }
        static void operator delete(void* block) noexcept { NodeArena::release(block); }

        Node* find(qvMemory::StringView name) const;
        // Appends a new unset member; the caller has made sure that no member has that name.
        Node* insert(qvMemory::StringView name);
        void erase(qvMemory::StringView name);
        Node* append();
        // Takes members whose names are known to be new and distinct, in one growth of the array.
        void adopt(Member* first, size_t count);
        // Takes elements in one growth of the array, after those already there.
        void adopt(qvMemory::UniquePtr<Node>* first, size_t count);
        static size_t hashOf(qvMemory::StringView name);

        std::vector<Member, ArenaAllocator<Member>> members;
        std::vector<qvMemory::UniquePtr<Node>, ArenaAllocator<qvMemory::UniquePtr<Node>>> elements;

    private:
        void rebuildIndex();

        // Open-addressing slots holding member index + 1 (0 is free); empty while the object is small.
        std::vector<uint32_t, ArenaAllocator<uint32_t>> m_index;
    };
}
