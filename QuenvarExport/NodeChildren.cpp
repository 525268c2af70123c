/*
 * Stores the members and elements of a node in plain arrays, with a hash index over the names once
 * an object has more than 16 members. Blocks, nodes, names, arrays and indexes may each come from
 * an arena or from the heap, and flags record which, so that one block can mix both. Passing an
 * arena carves from it, while changes by hand use the heap and first mark the arena as changed.
 * Destruction reads the flags to free heap pieces singly and leaves arena pieces to the arena.
 */
#include <QuenvarExport/NodeChildren.h>

#include <cstring>
#include <new>

namespace qvExport
{
    namespace
    {
        // Objects up to this many members are searched by a scan of their names; larger ones get an index.
        constexpr uint32_t kIndexThreshold = 16;
        // Objects and arrays built by hand mostly hold a handful of entries: start with room for a few.
        constexpr uint32_t kFirstRoom = 4;
        // Longer names are refused by insert before their size is narrowed to 32 bits.
        constexpr uint32_t kLongestName = (1u << 31) - 1;

        uint32_t hashName(const char* name, size_t size)
        {
            // FNV-1a: member names are short, so a byte loop beats anything wider.
            uint32_t hash = 2166136261u;
            for (size_t i = 0; i < size; ++i)
            {
                // Without the cast, a byte such as 0xE9 would be sign-extended where char is
                // signed, and the hash would differ between platforms.
                hash ^= static_cast<unsigned char>(name[i]);
                hash *= 16777619u;
            }
            return hash;
        }

        char* heapCopy(const char* text, size_t size)
        {
            // An empty name has no storage, so a null name pointer with size 0 is a valid member
            // name.
            if (size == 0)
                return nullptr;
            char* copy = static_cast<char*>(heapAllocate(size));
            std::memcpy(copy, text, size);
            return copy;
        }
    }

    // An arena block only remembers its arena here; holdArena is what takes a reference to it.
    Node::Children* Node::Children::make(NodeArena* arena)
    {
        if (arena == nullptr)
            return new (heapAllocate(sizeof(Children))) Children();
        Children* block = new (arena->allocateArray<Children>(1)) Children();
        block->m_flags = kArenaBlock;
        block->m_arena = arena;
        return block;
    }

    // The copy is built wholly on the heap, even from an arena tree, so it does not depend on the
    // source's arena.
    Node::Children* Node::Children::copyOf(const Children& other)
    {
        Children* block = make(nullptr);
        try
        {
            block->grow(block->members, block->memberCapacity, 0, other.memberCount, kArenaMembers, nullptr, true);
            for (uint32_t i = 0; i < other.memberCount; ++i)
            {
                const Member& source = other.members[i];
                char* name = heapCopy(source.name, source.size);
                Node* node;
                // The name is not in the block yet, so the outer handler could not find it to free
                // it.
                try
                {
                    node = new Node(*source.node);
                }
                catch (...)
                {
                    heapFree(name);
                    throw;
                }
                // The count rises only with a complete entry, so destroy never meets a half-made
                // member if a later copy throws.
                block->members[block->memberCount++] = Member{name, source.size, 1u, source.hash, node};
            }
            block->grow(block->elements, block->elementCapacity, 0, other.elementCount, kArenaElements, nullptr, true);
            for (uint32_t i = 0; i < other.elementCount; ++i)
            {
                block->elements[i] = new Node(*other.elements[i]);
                block->elementCount = i + 1;
            }
            block->rebuildIndex(nullptr);
        }
        catch (...)
        {
            destroy(block);
            throw;
        }
        return block;
    }

    void Node::Children::destroyNode(Node* node) noexcept
    {
        if ((node->m_flags & kArenaNode) == 0)
        {
            delete node;
            return;
        }
        // The node's memory belongs to the arena: only its destructor runs, and the bytes stay
        // unused until the arena goes.
        node->~Node();
        NodeArena::poison(node, sizeof(Node));
    }

    void Node::Children::destroy(Children* block) noexcept
    {
        // Below a block of a pristine arena everything is of the arena: nothing to free one by one.
        if (block->m_arena == nullptr || !block->m_arena->isPristine())
        {
            for (uint32_t i = 0; i < block->memberCount; ++i)
            {
                const Member& member = block->members[i];
                destroyNode(member.node);
                if (member.heapName)
                    heapFree(const_cast<char*>(member.name));
            }
            for (uint32_t i = 0; i < block->elementCount; ++i)
                destroyNode(block->elements[i]);
            if ((block->m_flags & kArenaMembers) == 0)
                heapFree(block->members);
            if ((block->m_flags & kArenaElements) == 0)
                heapFree(block->elements);
            if ((block->m_flags & kArenaIndex) == 0)
                heapFree(block->m_index);
        }

        // Read before the block is destroyed, because its fields are gone afterwards.
        NodeArena* held = (block->m_flags & kHoldsArena) != 0 ? block->m_arena : nullptr;
        if ((block->m_flags & kArenaBlock) != 0)
        {
            block->~Children();
            NodeArena::poison(block, sizeof(Children));
        }
        else
        {
            block->~Children();
            heapFree(block);
        }
        // Last: the block and its subtree may live in that arena.
        if (held != nullptr)
            held->release();
    }

    // Takes at most one reference per block, however often it is called; destroy gives it back by
    // the same flag. Blocks without an arena are left alone.
    void Node::Children::holdArena() noexcept
    {
        if (m_arena == nullptr || (m_flags & kHoldsArena) != 0)
            return;
        m_arena->addReference();
        m_flags = static_cast<uint8_t>(m_flags | kHoldsArena);
    }

    // Has to run before a heap piece is hung in: destroy skips the walk below a pristine arena's
    // block, and the piece would then never be freed.
    void Node::Children::changedByHand() noexcept
    {
        if (m_arena != nullptr)
            m_arena->markChanged();
    }

    // Moves the first count entries into a larger array, by memcpy, so T must allow being moved as
    // bytes. The new array comes from the arena passed in, or from the heap when that is null,
    // wherever the old one lived. If the allocation throws, the old array, capacity and flag are
    // untouched.
    template <class T>
    void Node::Children::grow(T*& array, uint32_t& capacity, uint32_t count, uint32_t needed, uint8_t arenaFlag,
                              NodeArena* arena, bool exact)
    {
        if (needed <= capacity)
            return;
        uint32_t room = needed;
        if (!exact)
        {
            // Capacity 0 with one entry needed gives 4, and capacity 4 with five needed gives 8.
            // The 64-bit product cannot wrap, so a capacity of 3 billion is capped at UINT32_MAX
            // instead.
            const uint64_t doubled = capacity == 0 ? kFirstRoom : uint64_t(capacity) * 2;
            room = static_cast<uint32_t>(doubled > needed ? (doubled > UINT32_MAX ? UINT32_MAX : doubled) : needed);
        }
        T* grown = arena != nullptr ? arena->allocateArray<T>(room) : static_cast<T*>(heapAllocate(sizeof(T) * size_t(room)));
        if (count != 0)
            std::memcpy(static_cast<void*>(grown), array, sizeof(T) * count);
        // The flag still describes the old array here; it is switched to the new array's home only
        // at the end.
        if ((m_flags & arenaFlag) == 0)
            heapFree(array);
        else
            NodeArena::poison(array, sizeof(T) * capacity);
        array = grown;
        capacity = room;
        m_flags = static_cast<uint8_t>(arena != nullptr ? (m_flags | arenaFlag) : (m_flags & ~arenaFlag));
    }

    Node* Node::Children::find(qvMemory::StringView name) const
    {
        if (m_index == nullptr)
        {
            for (uint32_t i = 0; i < memberCount; ++i)
                if (members[i].isNamed(name))
                    return members[i].node;
            return nullptr;
        }
        // Linear probing from the hash's slot. The slot count is a power of two, so the mask wraps
        // the last slot to the first, and a free slot ends the search.
        const uint32_t hash = hashName(name.getData(), name.getSize());
        const uint32_t mask = m_indexSlots - 1;
        for (uint32_t slot = hash & mask;; slot = (slot + 1) & mask)
        {
            // Entries are member positions plus one, with 0 for a free slot: an entry of 3 means
            // members[2].
            const uint32_t entry = m_index[slot];
            if (entry == 0)
                return nullptr;
            const Member& member = members[entry - 1];
            if (member.hash == hash && member.isNamed(name))
                return member.node;
        }
    }

    // Appends without looking for an equal name, so a caller that wants unique names must search
    // first. With equal names, find gives the earlier member, with or without the index.
    Node* Node::Children::insert(qvMemory::StringView name, NodeArena* arena)
    {
        if (name.getSize() > kLongestName || memberCount == UINT32_MAX)
            throw std::bad_alloc();
        if (arena == nullptr)
            changedByHand();
        // Room is made first: if a later allocation fails, the member count is unchanged and only
        // spare capacity remains.
        grow(members, memberCapacity, memberCount, memberCount + 1, kArenaMembers, arena, false);
        char* copy;
        Node* node;
        if (arena != nullptr)
        {
            copy = name.empty() ? nullptr : arena->allocateArray<char>(name.getSize());
            if (copy != nullptr)
                std::memcpy(copy, name.getData(), name.getSize());
            node = ::new (arena->allocateArray<Node>(1)) Node();
            // Tells destroyNode not to hand this node to delete.
            node->m_flags = kArenaNode;
        }
        else
        {
            copy = heapCopy(name.getData(), name.getSize());
            try
            {
                node = new Node();
            }
            catch (...)
            {
                heapFree(copy);
                throw;
            }
        }
        const uint32_t hash = hashName(name.getData(), name.getSize());
        members[memberCount++] = Member{copy, static_cast<uint32_t>(name.getSize()), arena == nullptr, hash, node};
        if (memberCount <= kIndexThreshold)
            return node;
        // The 17th member finds no index and gets one of 128 slots. That serves up to 64 members,
        // and the 65th makes rebuildIndex choose 512.
        if (m_indexSlots >= memberCount * 2)
        {
            // Kept at most half full, so that probes stay short and always meet a free slot.
            const uint32_t mask = m_indexSlots - 1;
            uint32_t slot = hash & mask;
            while (m_index[slot] != 0)
                slot = (slot + 1) & mask;
            // The count has already been raised, so it equals the new member's position plus one.
            m_index[slot] = memberCount;
            return node;
        }
        try
        {
            rebuildIndex(arena);
        }
        catch (...)
        {
            // The new index is allocated before the old one is dropped, so after this step the old
            // index again matches the members.
            --memberCount;
            destroyNode(node);
            if (arena == nullptr)
                heapFree(copy);
            throw;
        }
        return node;
    }

    // The arena is not marked as changed, since nothing from the heap is added: the index is never
    // enlarged here.
    void Node::Children::erase(qvMemory::StringView name)
    {
        for (uint32_t i = 0; i < memberCount; ++i)
        {
            if (!members[i].isNamed(name))
                continue;
            // Unlinked before it is destroyed, so that the node never holds a dangling member.
            const Member gone = members[i];
            std::memmove(static_cast<void*>(members + i), members + i + 1, sizeof(Member) * (memberCount - i - 1));
            --memberCount;
            // Later members moved down by one, so their index entries are stale. Going from 17
            // members to 16 drops the index altogether.
            rebuildIndex(nullptr);
            destroyNode(gone.node);
            if (gone.heapName)
                heapFree(const_cast<char*>(gone.name));
            return;
        }
    }

    Node* Node::Children::append()
    {
        if (elementCount == UINT32_MAX)
            throw std::bad_alloc();
        changedByHand();
        // An arena array with room left is kept and takes the heap node; a full one is replaced by
        // a heap array.
        grow(elements, elementCapacity, elementCount, elementCount + 1, kArenaElements, nullptr, false);
        Node* node = new Node();
        elements[elementCount++] = node;
        return node;
    }

    // Takes over the nodes and names the entries point to, since only the entries themselves are
    // copied. Equal names are not merged.
    void Node::Children::adopt(NodeArena& arena, const Member* first, uint32_t count)
    {
        grow(members, memberCapacity, memberCount, memberCount + count, kArenaMembers, &arena, true);
        std::memcpy(static_cast<void*>(members + memberCount), first, sizeof(Member) * count);
        memberCount += count;
        rebuildIndex(&arena);
    }

    // Makes exact room only for an array that has none yet, so that a following adopt of that many
    // entries need not allocate the array again.
    void Node::Children::reserve(NodeArena& arena, bool elementRoom, uint32_t count)
    {
        if (elementRoom)
        {
            if (elementCapacity == 0)
                grow(elements, elementCapacity, 0, count, kArenaElements, &arena, true);
        }
        else if (memberCapacity == 0)
            grow(members, memberCapacity, 0, count, kArenaMembers, &arena, true);
    }

    void Node::Children::adopt(NodeArena& arena, Node* const* first, uint32_t count)
    {
        grow(elements, elementCapacity, elementCount, elementCount + count, kArenaElements, &arena, true);
        std::memcpy(static_cast<void*>(elements + elementCount), first, sizeof(Node*) * count);
        elementCount += count;
    }

    // Never fails once the index is large enough: a shrinking object keeps its slots.
    void Node::Children::rebuildIndex(NodeArena* arena)
    {
        if (memberCount <= kIndexThreshold)
        {
            if ((m_flags & kArenaIndex) == 0)
                heapFree(m_index);
            m_index = nullptr;
            m_indexSlots = 0;
            m_flags = static_cast<uint8_t>(m_flags & ~kArenaIndex);
            return;
        }
        // Rebuilds start when the index would be more than half full and choose at least four
        // slots per member, which leaves room for many inserts before the next one.
        if (m_indexSlots < memberCount * 2)
        {
            uint32_t slots = 32;
            while (slots < memberCount * 4)
                slots *= 2;
            uint32_t* index = arena != nullptr ? arena->allocateArray<uint32_t>(slots)
                                               : static_cast<uint32_t*>(heapAllocate(sizeof(uint32_t) * size_t(slots)));
            if ((m_flags & kArenaIndex) == 0)
                heapFree(m_index);
            m_index = index;
            m_indexSlots = slots;
            m_flags = static_cast<uint8_t>(arena != nullptr ? (m_flags | kArenaIndex) : (m_flags & ~kArenaIndex));
        }
        std::memset(m_index, 0, sizeof(uint32_t) * size_t(m_indexSlots));
        const uint32_t mask = m_indexSlots - 1;
        for (uint32_t i = 0; i < memberCount; ++i)
        {
            Member& member = members[i];
            // adopt copies entries without computing a hash, so it is computed here, before find
            // compares it.
            member.hash = hashName(member.name, member.size);
            uint32_t slot = member.hash & mask;
            while (m_index[slot] != 0)
                slot = (slot + 1) & mask;
            m_index[slot] = i + 1;
        }
    }
}
