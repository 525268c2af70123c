/*
 * Runs a list of target operations in order, and owns them. Calls from the compositor arrive here
 * and are passed on to each entry, which handles its own passes. Being inactive stops the
 * rendering but not the forgetting of objects, the export or the import.
 */
#include <QuenvarGraphics/composition/CompositorNode.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/composition/TargetOperations.h>

#include <utility>

namespace qvGraphics
{
    CompositorNode::~CompositorNode()
    {
        for (TargetOperations* operations : m_operations)
            delete operations;
    }

    TargetOperations* CompositorNode::_appendOperations(TargetOperations* operations)
    {
        // Null is not stored but is still returned, so the caller can tell that nothing was added.
        if (operations != nullptr)
            m_operations.push_back(operations);
        return operations;
    }

    void CompositorNode::deleteOperations(unsigned int index)
    {
        if (index >= m_operations.size())
            return;
        delete m_operations[index];
        // Entries after the deleted one move down by one index, so a loop that deletes while
        // counting upwards would skip entries.
        m_operations.erase(m_operations.begin() + index);
    }

    void CompositorNode::changeOperationsOrder(unsigned int a, unsigned int b)
    {
        if (a < m_operations.size() && b < m_operations.size())
            std::swap(m_operations[a], m_operations[b]);
    }

    void CompositorNode::renderOperations()
    {
        // The test covers the whole node: its operations stay in the list and run again once it is
        // active.
        if (!m_active)
            return;
        for (TargetOperations* operations : m_operations)
            operations->renderPasses();
    }

    void CompositorNode::forgetObject(const void* object)
    {
        // Done for inactive nodes too, since they could be activated later and would then use a
        // pointer to a destroyed object.
        for (TargetOperations* operations : m_operations)
            operations->forgetObject(object);
    }

    void CompositorNode::exportClassToTree(qvExport::Node* tree)
    {
        if (!m_name.empty())
            tree->addMember("name")->setAsString(m_name);
        // Written just when it differs from the initial state. A node fresh from its constructor
        // is active, so reading a tree without this member leaves it active.
        if (!m_active)
            tree->addMember("active")->setAsBool(false);
        qvExport::Node* operations = tree->addMember("operations");
        operations->setAsArray();
        for (TargetOperations* entry : m_operations)
            entry->exportClassToTree(operations->addElement());
    }

    void CompositorNode::importClassFromTree(qvExport::Node* tree)
    {
        if (qvExport::Node* name = declaration::stringMember(tree, "name"))
            m_name = name->getValueAsString();
        if (qvExport::Node* active = declaration::boolMember(tree, "active"))
            m_active = active->getValueAsBool();
        qvExport::Node* operations = declaration::arrayMember(tree, "operations");
        if (operations == nullptr)
            return;
        // Elements that give no object node are skipped, so three elements with a bad second one
        // add two operations, in their original order.
        for (unsigned int i = 0; i < operations->getArraySize(); ++i)
        {
            qvExport::Node* element = operations->getArrayElement(i, qvExport::NODE_NATURE_OBJECT);
            if (element == nullptr)
                continue;
            // The operations are made by the derived class and are in the list before their
            // content is read.
            if (TargetOperations* added = addOperations())
                added->importClassFromTree(element);
        }
    }
}
