/*
 * Keeps an ordered list of nodes that it owns and passes each call down to them: rendering,
 * forgetting a destroyed object, export and import. The order of the list is the order of
 * rendering and of the exported array. Nodes enter through addNode, which derived classes
 * implement on top of _appendNode, and they are deleted here.
 */
#include <QuenvarGraphics/composition/Compositor.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/composition/CompositorNode.h>

#include <utility>

namespace qvGraphics
{
    Compositor::~Compositor()
    {
        for (CompositorNode* node : m_nodes)
            delete node;
    }

    CompositorNode* Compositor::_appendNode(CompositorNode* node)
    {
        // A null node is not stored, so the loops over the list can call their nodes without a
        // check.
        if (node == nullptr)
            return nullptr;
        node->setParentCompositor(this);
        m_nodes.push_back(node);
        return node;
    }

    void Compositor::deleteNode(unsigned int index)
    {
        if (index >= m_nodes.size())
            return;
        delete m_nodes[index];
        // Erasing closes the gap, so later nodes move down by one: after deleting index 1 of A, B,
        // C, node C is found at index 1. Indices held by callers must be adjusted.
        m_nodes.erase(m_nodes.begin() + index);
    }

    void Compositor::changeNodeOrder(unsigned int a, unsigned int b)
    {
        // Both indices are checked first, so one bad index leaves the order as it was.
        if (a < m_nodes.size() && b < m_nodes.size())
            std::swap(m_nodes[a], m_nodes[b]);
    }

    void Compositor::clearNodes()
    {
        for (CompositorNode* node : m_nodes)
            delete node;
        // The pointers are dangling after the loop and must leave the list before anything walks
        // it again.
        m_nodes.clear();
    }

    void Compositor::renderChain()
    {
        for (CompositorNode* node : m_nodes)
            node->renderOperations();
    }

    void Compositor::forgetObject(const void* object)
    {
        for (CompositorNode* node : m_nodes)
            node->forgetObject(object);
    }

    void Compositor::exportClassToTree(qvExport::Node* tree)
    {
        tree->addMember("name")->setAsString(m_name);
        qvExport::Node* nodes = tree->addMember("nodes");
        nodes->setAsArray();
        for (CompositorNode* node : m_nodes)
            node->exportClassToTree(nodes->addElement());
    }

    void Compositor::importClassFromTree(qvExport::Node* tree)
    {
        qvExport::Node* nodes = declaration::arrayMember(tree, "nodes");
        if (nodes == nullptr)
            return;
        // The old nodes go once an array has been found: a tree without one keeps the chain, while
        // an empty array leaves it with no nodes.
        clearNodes();
        for (unsigned int i = 0; i < nodes->getArraySize(); ++i)
        {
            qvExport::Node* element = nodes->getArrayElement(i, qvExport::NODE_NATURE_OBJECT);
            if (element == nullptr)
                continue;
            if (CompositorNode* node = addNode())
                node->importClassFromTree(element);
        }
    }
}
