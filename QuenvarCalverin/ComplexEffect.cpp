/*
 * Holds what the multi-pass effects share: the naming of their objects, the refusal to load
 * without a node and the removal of their operations from one. Renaming goes through a virtual
 * hook, so that each kind moves the objects it owns.
 */
#include <QuenvarCalverin/ComplexEffect.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>

#include <algorithm>

namespace qvCalverin
{
    ComplexEffect::ComplexEffect(const qvMemory::StringView& name) : _name(name) {}

    ComplexEffect::~ComplexEffect() = default;

    void ComplexEffect::setName(const qvMemory::StringView& name)
    {
        // Copied before the assignment, because the hook needs the old name to find the objects.
        // Setting the same name again skips the hook.
        const qvMemory::String oldName = _name;
        _name = name;
        if (!(oldName == _name))
            _renameOwned(oldName);
    }

    qvMemory::String ComplexEffect::_shaderNameFor(const qvMemory::StringView& name)
    {
        return qvMemory::String("QUENVAR_COMPLEX_EFFECT_") + name;
    }

    bool ComplexEffect::_refuseWithoutNode(const char* logSource) const
    {
        logMessage(qvMemory::String("ComplexEffect '") + _name +
                       "' requires a CompositorNode set to be able to work with it. None provided, aborting.",
                   logSource);
        return false;
    }

    void ComplexEffect::_removeOperations(qvGraphics::CompositorNode& node,
                                          std::initializer_list<const qvGraphics::TargetOperations*> own)
    {
        // After a deletion the next operations take the same index.
        for (unsigned int index = 0; index < node.getOperationsCount();)
        {
            const qvGraphics::TargetOperations* operations = node.getOperations(index);
            // Matched by address, so operations that others added to the same node stay.
            if (operations != nullptr && std::find(own.begin(), own.end(), operations) != own.end())
                node.deleteOperations(index);
            else
                ++index;
        }
    }
}
