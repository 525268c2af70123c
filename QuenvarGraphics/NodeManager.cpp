/*
 * Owns the scene's nodes through a hash map from name to raw pointer: a node lives until it is
 * erased or the manager is destroyed, and pointers handed out are good only that long. Lookup,
 * creation, renaming and erasing hold the one mutex throughout. That mutex is not recursive, so
 * both creating methods lock it themselves and share a helper that expects it held.
 */
#include <QuenvarGraphics/NodeManager.h>

#include <string>

QV_DEFINE_SINGLETON(qvGraphics::NodeManager);

namespace qvGraphics
{
    namespace
    {
        std::string key(const qvMemory::StringView& name)
        {
            // The key copies the text, so an entry does not depend on the caller's view staying
            // alive.
            return std::string(name.getData() != nullptr ? name.getData() : "", name.getSize());
        }
    }

    NodeManager::NodeManager()
    {
        m_nodes.rehash(8);
        m_nodes.max_load_factor(1.0f);
    }

    NodeManager::~NodeManager()
    {
        for (auto& entry : m_nodes)
            delete entry.second;
        m_nodes.clear();
    }

    Node* NodeManager::create()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string name = "Node_" + std::to_string(m_nameCounter++);
        return _createOrRetrieveLocked(qvMemory::StringView(name.data(), name.size()));
    }

    Node* NodeManager::createOrRetrieve(const qvMemory::StringView& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return _createOrRetrieveLocked(name);
    }

    Node* NodeManager::_createOrRetrieveLocked(const qvMemory::StringView& name)
    {
        // operator[] adds a null pointer for an unknown name, so null marks an entry made just
        // now. The reference lets the new node be stored without a second lookup.
        Node*& node = m_nodes[key(name)];
        if (node == nullptr)
        {
            node = new Node();
            node->_setName(name);
        }
        return node;
    }

    Node* NodeManager::get(const qvMemory::StringView& name) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_nodes.find(key(name));
        return found != m_nodes.end() ? found->second : nullptr;
    }

    Node* NodeManager::getByIndex(unsigned int index) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_nodes)
        {
            // Hidden nodes use up no index: if the map yields a hidden node, then A, then B, index
            // 1 gives B.
            if (entry.second->getHidden())
                continue;
            if (index == 0)
                return entry.second;
            --index;
        }
        return nullptr;
    }

    void NodeManager::rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_nodes.find(key(oldName));
        // A name already taken is refused: either node would otherwise lose its entry and never be freed.
        if (found == m_nodes.end() || m_nodes.count(key(newName)) != 0)
            return;
        // Taken out first, because erasing the entry invalidates the iterator.
        Node* node = found->second;
        m_nodes.erase(found);
        node->_setName(newName);
        m_nodes[key(newName)] = node;
    }

    void NodeManager::erase(const qvMemory::StringView& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_nodes.find(key(name));
        if (found == m_nodes.end())
            return;
        delete found->second;
        m_nodes.erase(found);
    }
}
