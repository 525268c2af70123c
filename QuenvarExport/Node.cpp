/*
 * Implements a tree node that holds a scalar in eight raw bytes, a string, and a block of children
 * made on first need. Setters write one storage and then set value type and nature, which alone
 * decide what the node counts as. Lookups go to the children block and answer null or empty when
 * there is none. Adding a member or element first obtains the child, then turns the node into an
 * object or array.
 */
#include <QuenvarExport/Node.h>

#include <QuenvarExport/NodeArena.h>
#include <QuenvarExport/NodeChildren.h>

#include <cstring>
#include <utility>

namespace qvExport
{
    Node::Node()
    {
        // An unset node must read as zero: getValueAsBool tests the first byte without looking at
        // the value type.
        std::memset(m_value, 0, sizeof(m_value));
    }

    Node::Node(const Node& other)
    : m_valueType(other.m_valueType)
    , m_nature(other.m_nature)
    , m_string(other.m_string)
    , m_userData(other.m_userData)
    {
        std::memcpy(m_value, other.m_value, sizeof(m_value));
        // The children block is copied, not shared. The user data pointer is copied as it stands,
        // so both nodes then point at the same data.
        if (other.m_children)
            m_children = qvMemory::makeUnique<Children>(*other.m_children);
    }

    Node::Node(Node&& other) noexcept
    : m_valueType(other.m_valueType)
    , m_nature(other.m_nature)
    , m_string(std::move(other.m_string))
    , m_children(std::move(other.m_children))
    , m_userData(other.m_userData)
    {
        std::memcpy(m_value, other.m_value, sizeof(m_value));
        // A moved-from std::string has no specified content, so it is emptied explicitly.
        other.m_string.clear();
    }

    // Defined here because the header only declares Children, and destroying the owned block needs
    // the complete type. The user data is not freed.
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
        // Built aside first: the source may be a descendant of this node, which the assignment destroys.
        Node copy(other);
        // Only the finished copy is moved in, so a copy that throws leaves this node unchanged.
        return *this = std::move(copy);
    }

    Node& Node::operator=(Node&& other) noexcept
    {
        if (this == &other)
            return *this;
        // Taken before the old children go: the source may live inside this node's own subtree.
        qvMemory::UniquePtr<Children> children = std::move(other.m_children);
        std::string text = std::move(other.m_string);
        other.m_string.clear();
        std::memcpy(m_value, other.m_value, sizeof(m_value));
        m_valueType = other.m_valueType;
        m_nature = other.m_nature;
        m_userData = other.m_userData;
        // This destroys the old subtree, and other with it when it lived there, so nothing may
        // read other from here on.
        m_children = std::move(children);
        m_string = std::move(text);
        return *this;
    }

    Node::Children& Node::children()
    {
        if (!m_children)
            m_children = qvMemory::makeUnique<Children>();
        return *m_children;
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
            // T must fit the eight bytes. With a four-byte int, setAsInt after setAsDouble
            // replaces four bytes and leaves the other four of the double.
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
        // The nature is not consulted: a node that has become a value still counts the members it
        // kept.
        return m_children ? static_cast<unsigned int>(m_children->members.size()) : 0u;
    }

    unsigned int Node::getArraySize() const
    {
        return m_children ? static_cast<unsigned int>(m_children->elements.size()) : 0u;
    }

    qvMemory::StringView Node::getMemberKey(unsigned int i) const
    {
        if (i >= getMemberCount())
            return qvMemory::StringView();
        const std::string& name = m_children->members[i].name;
        return qvMemory::StringView(name.data(), name.size());
    }

    Node* Node::getMemberValue(unsigned int i) const
    {
        return i < getMemberCount() ? m_children->members[i].node.get() : nullptr;
    }

    Node* Node::getArrayElement(unsigned int i) const
    {
        return i < getArraySize() ? m_children->elements[i].get() : nullptr;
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
        return m_children ? m_children->find(name) : nullptr;
    }

    Node* Node::addMemberByName(qvMemory::StringView name)
    {
        // A repeated name yields the node already there, which keeps its place in the member
        // order.
        Node* member = findMember(name);
        if (member == nullptr)
            member = children().insert(name);
        // Set only once the child exists, so a failed allocation leaves nature and type alone. A
        // found member gets here too, which turns a node that had become a value back into an
        // object.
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
        if (m_children)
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
        // Elements added earlier stay in place and show again.
        m_nature = NODE_NATURE_ARRAY;
        m_valueType = NODE_VALUE_TYPE_NONE;
    }
}
