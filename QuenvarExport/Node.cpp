#include <QuenvarExport/Node.h>

#include <QuenvarExport/NodeArena.h>
#include <QuenvarExport/NodeChildren.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace qvExport
{
    Node::Node(const Node& other)
    : m_userData(other.m_userData)
    , m_valueType(other.m_valueType)
    , m_nature(other.m_nature)
    {
        std::memcpy(m_value, other.m_value, sizeof(m_value));
        if (other.m_stringSize != 0)
            assignString(other.m_string, other.m_stringSize, nullptr);
        if (other.m_children != nullptr)
        {
            try
            {
                m_children = Children::copyOf(*other.m_children);
            }
            catch (...)
            {
                releaseString();
                throw;
            }
        }
    }

    Node::Node(Node&& other) noexcept
    : m_userData(other.m_userData)
    , m_valueType(other.m_valueType)
    , m_nature(other.m_nature)
    {
        std::memcpy(m_value, other.m_value, sizeof(m_value));
        takeStorage(other);
    }

    Node::~Node()
    {
        releaseStorage();
    }

    void* Node::operator new(size_t size)
    {
        return heapAllocate(size);
    }

    void Node::operator delete(void* block) noexcept
    {
        heapFree(block);
    }

    Node& Node::operator=(const Node& other)
    {
        if (this == &other)
            return *this;
        // Built aside first: the source may be a descendant of this node, which the assignment destroys.
        Node copy(other);
        return *this = std::move(copy);
    }

    Node& Node::operator=(Node&& other) noexcept
    {
        if (this == &other)
            return *this;
        // Taken before the old storage goes: the source may live inside this node's own subtree.
        Node taken(std::move(other));
        if ((m_flags & kArenaNode) != 0)
            NodeArena::of(this).markChanged();
        releaseStorage();
        std::memcpy(m_value, taken.m_value, sizeof(m_value));
        m_valueType = taken.m_valueType;
        m_nature = taken.m_nature;
        m_userData = taken.m_userData;
        takeStorage(taken);
        return *this;
    }

    void Node::takeStorage(Node& other)
    {
        if ((other.m_flags & kHeapString) != 0 || other.m_stringSize == 0)
        {
            m_string = other.m_string;
            m_stringSize = other.m_stringSize;
            m_flags = static_cast<uint8_t>((m_flags & ~kHeapString) | (other.m_flags & kHeapString));
        }
        else
        {
            // Nothing else of a move allocates: running out of memory here ends the program.
            m_string = nullptr;
            m_stringSize = 0;
            m_flags = static_cast<uint8_t>(m_flags & ~kHeapString);
            assignString(other.m_string, other.m_stringSize, nullptr);
        }
        other.m_string = nullptr;
        other.m_stringSize = 0;
        other.m_flags = static_cast<uint8_t>(other.m_flags & ~kHeapString);

        m_children = other.m_children;
        other.m_children = nullptr;
        if (m_children != nullptr)
            m_children->holdArena();
    }

    void Node::releaseStorage() noexcept
    {
        releaseString();
        if (m_children != nullptr)
        {
            Children::destroy(m_children);
            m_children = nullptr;
        }
    }

    void Node::releaseString() noexcept
    {
        if ((m_flags & kHeapString) != 0)
            heapFree(m_string);
        m_string = nullptr;
        m_stringSize = 0;
        m_flags = static_cast<uint8_t>(m_flags & ~kHeapString);
    }

    // The string becomes a copy of the bytes, in the given storage (of an arena) or in a heap block.
    void Node::assignString(const char* text, size_t size, char* storage)
    {
        if (size > UINT32_MAX)
            throw std::bad_alloc();
        char* bytes = nullptr;
        if (size != 0)
        {
            if (storage == nullptr && (m_flags & kArenaNode) != 0)
                NodeArena::of(this).markChanged();
            bytes = storage != nullptr ? storage : static_cast<char*>(heapAllocate(size));
            // The text may be this node's own string: copied before the old one goes.
            std::memcpy(bytes, text, size);
        }
        releaseString();
        m_string = bytes;
        m_stringSize = static_cast<uint32_t>(size);
        if (bytes != nullptr && storage == nullptr)
            m_flags = static_cast<uint8_t>(m_flags | kHeapString);
    }

    Node::Children& Node::children()
    {
        if (m_children == nullptr)
        {
            if ((m_flags & kArenaNode) != 0)
                NodeArena::of(this).markChanged();
            m_children = Children::make(nullptr);
        }
        return *m_children;
    }

    void Node::setAsString(const qvMemory::StringView& text)
    {
        assignString(text.getData(), text.getSize(), nullptr);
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

    unsigned int Node::getMemberCount() const
    {
        return m_children != nullptr ? m_children->memberCount : 0u;
    }

    unsigned int Node::getArraySize() const
    {
        return m_children != nullptr ? m_children->elementCount : 0u;
    }

    qvMemory::StringView Node::getMemberKey(unsigned int i) const
    {
        if (i >= getMemberCount())
            return qvMemory::StringView();
        const Children::Member& member = m_children->members[i];
        return qvMemory::StringView(member.name, member.size);
    }

    Node* Node::getMemberValue(unsigned int i) const
    {
        return i < getMemberCount() ? m_children->members[i].node : nullptr;
    }

    Node* Node::getArrayElement(unsigned int i) const
    {
        return i < getArraySize() ? m_children->elements[i] : nullptr;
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
        return m_children != nullptr ? m_children->find(name) : nullptr;
    }

    Node* Node::addMemberByName(qvMemory::StringView name)
    {
        Node* member = findMember(name);
        if (member == nullptr)
            member = children().insert(name);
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
        if (m_children != nullptr)
            m_children->erase(key);
    }

    Node* Node::addElement()
    {
        Node* element = children().append();
        m_nature = NODE_NATURE_ARRAY;
        m_valueType = NODE_VALUE_TYPE_NONE;
        return element;
    }

    void Node::setAsArray()
    {
        m_nature = NODE_NATURE_ARRAY;
        m_valueType = NODE_VALUE_TYPE_NONE;
    }
}
