#include <QuenvarExport/NodeChildren.h>

#include <cstring>

namespace qvExport
{
    namespace
    {
        // Objects up to this many members are searched by a scan of their names; larger ones get an index.
        constexpr size_t kIndexThreshold = 16;
        // Objects and arrays of a file mostly hold a handful of entries: start with room for a few.
        constexpr size_t kFirstRoom = 4;

        size_t hashName(qvMemory::StringView name)
        {
            // FNV-1a: member names are short, so a byte loop beats anything wider.
            uint64_t hash = 14695981039346656037ull;
            for (char c : name)
            {
                hash ^= static_cast<unsigned char>(c);
                hash *= 1099511628211ull;
            }
            return static_cast<size_t>(hash ^ (hash >> 29));
        }

        bool sameName(const std::string& stored, qvMemory::StringView name)
        {
            return stored.size() == name.getSize() &&
                   (name.empty() || std::memcmp(stored.data(), name.getData(), name.getSize()) == 0);
        }
    }

    Node::Children::Children(const Children& other)
    : m_index(other.m_index)
    {
        members.reserve(other.members.size());
        for (const Member& member : other.members)
            members.push_back(Member{member.name, qvMemory::makeUnique<Node>(*member.node), member.hash});
        elements.reserve(other.elements.size());
        for (const qvMemory::UniquePtr<Node>& element : other.elements)
            elements.push_back(qvMemory::makeUnique<Node>(*element));
    }

    Node* Node::Children::find(qvMemory::StringView name) const
    {
        if (m_index.empty())
        {
            for (const Member& member : members)
                if (sameName(member.name, name))
                    return member.node.get();
            return nullptr;
        }
        const size_t hash = hashName(name);
        const size_t mask = m_index.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask)
        {
            const uint32_t entry = m_index[slot];
            if (entry == 0)
                return nullptr;
            const Member& member = members[entry - 1];
            if (member.hash == hash && sameName(member.name, name))
                return member.node.get();
        }
    }

    Node* Node::Children::insert(qvMemory::StringView name)
    {
        if (members.empty())
            members.reserve(kFirstRoom);
        const size_t hash = hashName(name);
        members.push_back(Member{std::string(name.getData(), name.getSize()), qvMemory::makeUnique<Node>(), hash});
        const size_t count = members.size();
        if (count > kIndexThreshold)
        {
            // Kept at most half full, so that probes stay short and always meet a free slot.
            if (m_index.size() < count * 2)
                rebuildIndex();
            else
            {
                const size_t mask = m_index.size() - 1;
                size_t slot = hash & mask;
                while (m_index[slot] != 0)
                    slot = (slot + 1) & mask;
                m_index[slot] = static_cast<uint32_t>(count);
            }
        }
        return members.back().node.get();
    }

    void Node::Children::erase(qvMemory::StringView name)
    {
        for (size_t i = 0; i < members.size(); ++i)
        {
            if (!sameName(members[i].name, name))
                continue;
            // Unlinked before it is destroyed, so that the node never holds a dangling member.
            Member gone = std::move(members[i]);
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
            rebuildIndex();
            return;
        }
    }

    Node* Node::Children::append()
    {
        if (elements.empty())
            elements.reserve(kFirstRoom);
        elements.push_back(qvMemory::makeUnique<Node>());
        return elements.back().get();
    }

    size_t Node::Children::hashOf(qvMemory::StringView name)
    {
        return hashName(name);
    }

    void Node::Children::adopt(Member* first, size_t count)
    {
        members.reserve(members.size() + count);
        for (size_t i = 0; i < count; ++i)
            members.push_back(std::move(first[i]));
        rebuildIndex();
    }

    void Node::Children::adopt(qvMemory::UniquePtr<Node>* first, size_t count)
    {
        elements.reserve(elements.size() + count);
        for (size_t i = 0; i < count; ++i)
            elements.push_back(std::move(first[i]));
    }

    void Node::Children::rebuildIndex()
    {
        const size_t count = members.size();
        if (count <= kIndexThreshold)
        {
            if (!m_index.empty())
            {
                m_index.clear();
                m_index.shrink_to_fit();
            }
            return;
        }
        size_t slots = 32;
        while (slots < count * 4)
            slots *= 2;
        m_index.assign(slots, 0);
        const size_t mask = slots - 1;
        for (size_t i = 0; i < count; ++i)
        {
            size_t slot = members[i].hash & mask;
            while (m_index[slot] != 0)
                slot = (slot + 1) & mask;
            m_index[slot] = static_cast<uint32_t>(i + 1);
        }
    }
}
