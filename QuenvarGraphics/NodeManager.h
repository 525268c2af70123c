#pragma once

#include <QuenvarGraphics/GraphicsApi.h>
#include <QuenvarGraphics/Node.h>
#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/StringView.h>

#include <mutex>
#include <string>
#include <unordered_map>

namespace qvGraphics
{
    class NodeManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::NodeManager);

namespace qvGraphics
{
    // Names and owns every scene node.
    class QV_GRAPHICS_API NodeManager : public qvCommon::SingletonClass<NodeManager>
    {
    public:
        NodeManager();
        ~NodeManager() override;

        // The node named "Node_" followed by the next value of a counter that erasing never resets.
        Node* create();
        Node* createOrRetrieve(const qvMemory::StringView& name);
        Node* get(const qvMemory::StringView& name) const;
        // The index-th node that is not hidden, in the map's order.
        Node* getByIndex(unsigned int index) const;
        void rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName);
        void erase(const qvMemory::StringView& name);

    private:
        Node* _createOrRetrieveLocked(const qvMemory::StringView& name);

        std::unordered_map<std::string, Node*> m_nodes;
        mutable std::mutex m_mutex;
        unsigned int m_nameCounter = 0;
    };
}
