/*
 * Makes scene nodes and numbers unnamed ones from an atomic counter: the first calls ask for
 * Node_0, then Node_1.
 */
#include <QuenvarGraphics/scene/NodeManager.h>

#include <string>

QV_DEFINE_SINGLETON(qvGraphics::NodeManager);

namespace qvGraphics
{
    Node* NodeManager::create()
    {
        const std::string name = "Node_" + std::to_string(m_nameCounter.fetch_add(1));
        return createOrRetrieve(qvMemory::StringView(name.data(), name.size()));
    }

    Node* NodeManager::_createObject()
    {
        return new Node();
    }
}
