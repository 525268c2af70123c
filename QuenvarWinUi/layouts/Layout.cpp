/*
 * Implements what the layout kinds share: reading and writing the common part of a description,
 * and checks used while placing components. Export and import handle the type and the parent
 * themselves and leave the component entries to virtual methods of the concrete layout. The
 * helpers report a problem through the main system's log and return a result that tells the caller
 * to stop or skip.
 */
#include <QuenvarWinUi/layouts/Layout.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/ComponentType.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarExport/Node.h>

namespace qvWinUi
{
    void Layout::exportClassToTree(qvExport::Node* node)
    {
        if (node == nullptr)
            return;
        node->addMember("type")->setAsString(LayoutTypeUtils::enumToString(_type));
        // Without a parent the member is still written, with an empty name.
        node->addMember("parent")->setAsString(_parentComponent != nullptr ? _parentComponent->getComponentName()
                                                                            : qvMemory::StringView());
        exportComponentsNodeEntry(node->addMember("components"));
    }

    void Layout::importClassFromTree(qvExport::Node* node)
    {
        if (node == nullptr)
            return;
        qvExport::Node* parent = node->getMemberValue("parent", qvExport::NODE_VALUE_TYPE_STRING);
        // A layout that already has a parent keeps it, whatever the description names.
        if (_parentComponent == nullptr && parent != nullptr)
        {
            ComponentManager* components = _parentSystem->getComponentManager();
            // Virtual, so a concrete layout can pass the parent on to its components. It comes
            // before the entries are read because placing a component uses the parent. An unknown
            // name leaves the parent null.
            setParentComponent(components != nullptr ? components->get(parent->getValueAsString()) : nullptr);
        }
        // An empty list is written as an empty array, which reads back as an unset node: nothing to place.
        qvExport::Node* entries = node->getMemberValue("components");
        if (entries != nullptr && entries->getNodeNature() != qvExport::NODE_NATURE_UNSET)
            processComponentsNodeEntry(entries);
    }

    bool Layout::_checkEntriesArray(qvExport::Node* node, const char* source) const
    {
        if (node != nullptr && node->getNodeNature() == qvExport::NODE_NATURE_ARRAY)
            return true;
        _log("Components were not provided in an array. Aborting.", source);
        return false;
    }

    Component* Layout::_findEntryComponent(qvExport::Node* name, const char* source) const
    {
        ComponentManager* components = _parentSystem->getComponentManager();
        Component* component = components != nullptr ? components->get(name->getValueAsString()) : nullptr;
        if (component == nullptr)
            _log(qvMemory::StringView("Component not found : ") + name->getValueAsString(), source);
        return component;
    }

    bool Layout::_refusesAncestor(Component* component, const char* source) const
    {
        if (component == nullptr)
            return false;
        // Starts at the parent itself and climbs. If the parent is P and P lies in W, both P and W
        // are refused, while another child of W is accepted. Without a parent the loop does not
        // run and nothing is refused.
        for (Component* step = _parentComponent; step != nullptr; step = step->getParentComponent())
            if (step == component)
            {
                _log(qvMemory::StringView("Impossible to place component '") + component->getComponentName() +
                         "' inside itself. Aborting.",
                     source);
                return true;
            }
        return false;
    }

    void Layout::_log(const qvMemory::StringView& message, const qvMemory::StringView& source) const
    {
        // Needs a system: the pointer given to the constructor is used unchecked.
        _parentSystem->log(message, source);
    }
}
