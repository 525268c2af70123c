#include <QuenvarExport/Node.h>

#include <QuenvarExport/NodeArena.h>

#include <cstring>
#include <utility>

namespace qvExport
{
    namespace
    {
        // Objects up to this many members are searched by a scan of their names; larger ones get an index.
        constexpr size_t kIndexThreshold = 16;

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

        // Objects of a file mostly hold a handful of members: start with room for a few.
        constexpr size_t kFirstMemberRoom = 4;
        constexpr size_t kFirstElementRoom = 4;
    }

    Node::Node()
    {
        std::memset(m_value, 0, sizeof(m_value));
    }

    Node::Node(const Node& other)
    : m_valueType(other.m_valueType)
    , m_nature(other.m_nature)
    , m_string(other.m_string)
    , m_userData(other.m_userData)
    {
        std::memcpy(m_value, other.m_value, sizeof(m_value));
        copyChildrenFrom(other);
    }

    Node::Node(Node&& other) noexcept
    : m_valueType(other.m_valueType)
    , m_nature(other.m_nature)
    , m_string(std::move(other.m_string))
    , m_userData(other.m_userData)
    {
        std::memcpy(m_value, other.m_value, sizeof(m_value));
        other.m_string.clear();
        takeChildrenFrom(other);
    }

    Node::~Node() = default;

    void* Node::operator new(size_t size)
    {
        return NodeArena::allocate(size);
    }

    void Node::operator delete(void* block) noexcept
    {
        NodeArena::release(block);
    }

    Node& Node::operator=(const Node& other)
    {
        if (this == &other)
            return *this;
        // Built aside first: the source may be a descendant of this node, which the clear below destroys.
        Node copy(other);
        return *this = std::move(copy);
    }

    Node& Node::operator=(Node&& other) noexcept
    {
        if (this == &other)
            return *this;
        // Taken before the old children go: the source may live inside this node's own subtree.
        std::vector<Member> members = std::move(other.m_members);
        qvMemory::UniquePtr<MemberIndex> index = std::move(other.m_memberIndex);
        std::vector<qvMemory::UniquePtr<Node>> elements = std::move(other.m_elements);
        std::string text = std::move(other.m_string);
        other.m_string.clear();
        std::memcpy(m_value, other.m_value, sizeof(m_value));
        m_valueType = other.m_valueType;
        m_nature = other.m_nature;
        m_userData = other.m_userData;
        other.m_members.clear();
        other.m_elements.clear();
        m_members = std::move(members);
        m_memberIndex = std::move(index);
        m_elements = std::move(elements);
        m_string = std::move(text);
        return *this;
    }

    void Node::copyChildrenFrom(const Node& other)
    {
        m_members.reserve(other.m_members.size());
        for (const Member& member : other.m_members)
            m_members.push_back(Member{member.name, qvMemory::makeUnique<Node>(*member.node), member.hash});
        if (other.m_memberIndex)
            m_memberIndex = qvMemory::makeUnique<MemberIndex>(*other.m_memberIndex);
        m_elements.reserve(other.m_elements.size());
        for (const qvMemory::UniquePtr<Node>& element : other.m_elements)
            m_elements.push_back(qvMemory::makeUnique<Node>(*element));
    }

    void Node::takeChildrenFrom(Node& other)
    {
        m_members = std::move(other.m_members);
        m_memberIndex = std::move(other.m_memberIndex);
        m_elements = std::move(other.m_elements);
        other.m_members.clear();
        other.m_elements.clear();
    }

    void Node::setAsString(const qvMemory::StringView& text)
    {
        m_string.assign(text.getData(), text.getSize());
        m_valueType = NODE_VALUE_TYPE_STRING;
        m_nature = NODE_NATURE_VALUE;
    }

    namespace
    {
        template <class T>
        void storeValue(unsigned char* storage, T value)
        {
            std::memcpy(storage, &value, sizeof(T));
        }
    }

    void Node::setAsBool(bool value)
    {
        m_value[0] = value ? 1 : 0;
        m_valueType = NODE_VALUE_TYPE_BOOL;
        m_nature = NODE_NATURE_VALUE;
    }

#define QV_NODE_SETTER(NAME, TYPE, KIND)      \
    void Node::NAME(TYPE value)               \
    {                                         \
        storeValue(m_value, value);           \
        m_valueType = KIND;                   \
        m_nature = NODE_NATURE_VALUE;         \
    }

    QV_NODE_SETTER(setAsInt, int, NODE_VALUE_TYPE_INT)
    QV_NODE_SETTER(setAsUint, unsigned int, NODE_VALUE_TYPE_UINT)
    QV_NODE_SETTER(setAsLong, long long, NODE_VALUE_TYPE_LONG)
    QV_NODE_SETTER(setAsUlong, unsigned long long, NODE_VALUE_TYPE_ULONG)
    QV_NODE_SETTER(setAsFloat, float, NODE_VALUE_TYPE_FLOAT)
    QV_NODE_SETTER(setAsDouble, double, NODE_VALUE_TYPE_DOUBLE)
#undef QV_NODE_SETTER

    qvMemory::StringView Node::getMemberKey(unsigned int i) const
    {
        if (i >= m_members.size())
            return qvMemory::StringView();
        return qvMemory::StringView(m_members[i].name.data(), m_members[i].name.size());
    }

    Node* Node::getMemberValue(unsigned int i) const
    {
        return i < m_members.size() ? m_members[i].node.get() : nullptr;
    }

    Node* Node::getArrayElement(unsigned int i) const
    {
        return i < m_elements.size() ? m_elements[i].get() : nullptr;
    }

    Node* Node::getArrayElement(unsigned int i, NODE_VALUE_TYPE type) const
    {
        Node* element = getArrayElement(i);
        return element != nullptr && element->m_valueType == type ? element : nullptr;
    }

    Node* Node::getArrayElement(unsigned int i, NODE_NATURE nature) const
    {
        Node* element = getArrayElement(i);
        return element != nullptr && element->m_nature == nature ? element : nullptr;
    }

    Node* Node::findMember(qvMemory::StringView name) const
    {
        if (!m_memberIndex)
        {
            for (const Member& member : m_members)
                if (sameName(member.name, name))
                    return member.node.get();
            return nullptr;
        }
        const size_t hash = hashName(name);
        const MemberIndex& index = *m_memberIndex;
        const size_t mask = index.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask)
        {
            const uint32_t entry = index[slot];
            if (entry == 0)
                return nullptr;
            const Member& member = m_members[entry - 1];
            if (member.hash == hash && sameName(member.name, name))
                return member.node.get();
        }
    }

    Node* Node::insertMember(qvMemory::StringView name, size_t hash)
    {
        if (m_members.empty())
            m_members.reserve(kFirstMemberRoom);
        m_members.push_back(Member{std::string(name.getData(), name.getSize()), qvMemory::makeUnique<Node>(), hash});
        const size_t count = m_members.size();
        if (count > kIndexThreshold)
        {
            // Kept at most half full, so that probes stay short and always meet a free slot.
            if (!m_memberIndex || m_memberIndex->size() < count * 2)
                rebuildIndex();
            else
            {
                MemberIndex& index = *m_memberIndex;
                const size_t mask = index.size() - 1;
                size_t slot = hash & mask;
                while (index[slot] != 0)
                    slot = (slot + 1) & mask;
                index[slot] = static_cast<uint32_t>(count);
            }
        }
        return m_members.back().node.get();
    }

    void Node::rebuildIndex()
    {
        const size_t count = m_members.size();
        if (count <= kIndexThreshold)
        {
            m_memberIndex.reset();
            return;
        }
        size_t slots = 32;
        while (slots < count * 4)
            slots *= 2;
        if (!m_memberIndex)
            m_memberIndex = qvMemory::makeUnique<MemberIndex>();
        MemberIndex& index = *m_memberIndex;
        index.assign(slots, 0);
        const size_t mask = slots - 1;
        for (size_t i = 0; i < count; ++i)
        {
            size_t slot = m_members[i].hash & mask;
            while (index[slot] != 0)
                slot = (slot + 1) & mask;
            index[slot] = static_cast<uint32_t>(i + 1);
        }
    }

    Node* Node::addMemberByName(qvMemory::StringView name)
    {
        Node* member = findMember(name);
        if (member == nullptr)
            member = insertMember(name, hashName(name));
        m_nature = NODE_NATURE_OBJECT;
        m_valueType = NODE_VALUE_TYPE_NONE;
        return member;
    }

    Node* Node::addMember(qvMemory::StringView key)
    {
        Node* found = getMemberValue(key);
        if (found != nullptr)
            return found;
        return addMemberByName(key);
    }

    void Node::deleteMember(qvMemory::StringView key)
    {
        for (size_t i = 0; i < m_members.size(); ++i)
        {
            if (!sameName(m_members[i].name, key))
                continue;
            // Unlinked before it is destroyed, so that the node never holds a dangling member.
            Member gone = std::move(m_members[i]);
            m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(i));
            rebuildIndex();
            return;
        }
    }

    Node* Node::addElement()
    {
        if (m_elements.empty())
            m_elements.reserve(kFirstElementRoom);
        m_elements.push_back(qvMemory::makeUnique<Node>());
        m_nature = NODE_NATURE_ARRAY;
        m_valueType = NODE_VALUE_TYPE_NONE;
        return m_elements.back().get();
    }
}
