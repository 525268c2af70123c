#pragma once

// Private to the export library.

#include <QuenvarExport/Node.h>
#include <QuenvarExport/NodeArena.h>

#include <cstdint>
#include <cstring>

namespace qvExport
{
    // A node's members and elements. The reader makes the block, its arrays, its nodes and names in the
    // tree's arena; everything added later is a heap block of its own, so every piece says where it lives
    // and only heap pieces are freed one by one (none while the arena is pristine).
    //
    // The arena outlives every piece of it: the root's block holds a reference, and so does any block of
    // an arena once it is moved to another node (which may outlive the tree it came from). The blocks
    // below such a block need none: they die before it.
    struct Node::Children
    {
        struct Member
        {
            // The name's bytes, not terminated; null when empty.
            const char* name;
            uint32_t size : 31;
            uint32_t heapName : 1;
            // Filled when the member is indexed (large objects only).
            uint32_t hash;
            Node* node;

            // Byte by byte: case and every byte matter.
            bool isNamed(qvMemory::StringView text) const
            {
                return size == text.getSize() &&
                       (text.empty() || (name[0] == text[0] && std::memcmp(name, text.getData(), text.getSize()) == 0));
            }
        };

        // A block in the arena when one is given (it then holds no reference yet), else on the heap.
        static Children* make(NodeArena* arena);
        // A deep copy made of heap pieces only.
        static Children* copyOf(const Children& other);
        static void destroy(Children* block) noexcept;
        // Destroys a node of a block: in place for a node of an arena, else with delete.
        static void destroyNode(Node* node) noexcept;

        // Makes this block hold its own reference to its arena, if it has one and holds none yet.
        void holdArena() noexcept;

        Node* find(qvMemory::StringView name) const;
        // Appends a new unset member; the caller has made sure that no member has that name. The reader
        // passes its arena, which then holds every new piece.
        Node* insert(qvMemory::StringView name, NodeArena* arena = nullptr);
        void erase(qvMemory::StringView name);
        Node* append();
        // Takes members whose names are known to be new and distinct, and elements, after those already
        // there; the arrays are grown in the given arena.
        void adopt(NodeArena& arena, const Member* first, uint32_t count);
        void adopt(NodeArena& arena, Node* const* first, uint32_t count);
        // Room in the arena for that many members or elements, if the block has none yet.
        void reserve(NodeArena& arena, bool elementRoom, uint32_t count);

        Member* members = nullptr;
        Node** elements = nullptr;
        uint32_t memberCount = 0;
        uint32_t memberCapacity = 0;
        uint32_t elementCount = 0;
        uint32_t elementCapacity = 0;

    private:
        enum : uint8_t
        {
            kArenaBlock = 1,
            kArenaMembers = 2,
            kArenaElements = 4,
            // This block holds one reference to m_arena.
            kHoldsArena = 8,
            kArenaIndex = 16
        };

        // Pieces of the heap are about to go below this block.
        void changedByHand() noexcept;
        void rebuildIndex(NodeArena* arena);
        // Room for `needed` entries; sized exactly when `exact`, else doubled.
        template <class T>
        void grow(T*& array, uint32_t& capacity, uint32_t count, uint32_t needed, uint8_t arenaFlag,
                  NodeArena* arena, bool exact);

        // Open-addressing slots holding member index + 1 (0 is free); none while the object is small.
        uint32_t* m_index = nullptr;
        uint32_t m_indexSlots = 0;
        uint8_t m_flags = 0;
        NodeArena* m_arena = nullptr;
    };
}
