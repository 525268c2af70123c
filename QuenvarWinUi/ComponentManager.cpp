/*
 * Keeps components under unique names and creates them on demand through the system's factory.
 * createOrRetrieve looks a name up first, so repeated calls share one component until erase drops
 * the name.
 */
#include <QuenvarWinUi/ComponentManager.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/MainSystem.h>

#include <string>

QV_DEFINE_MAYBE_SINGLETON(qvWinUi::ComponentManager);

namespace qvWinUi
{
    ComponentManager::ComponentManager() : _parentSystem(MainSystem::getInstance()) {}
    ComponentManager::ComponentManager(MainSystem* system) : _parentSystem(system) {}

    ComponentManager::~ComponentManager() { _components.clear(); }

    void ComponentManager::erase(const qvMemory::StringView& name) { _components.erase(name); }

    Component* ComponentManager::createOrRetrieve(const qvMemory::StringView& name, COMPONENT_TYPE type)
    {
        // An existing component is returned whatever type was asked for, so callers that need a
        // certain type must check it.
        if (Component* found = _components.get(name))
            return found;
        // The unsigned cast makes a negative value fail this range test as well.
        if (uint32_t(type) >= COMPONENT_TYPE_COUNT)
        {
            const std::string message = "Tried to create a component with component type '" +
                                        std::to_string(uint32_t(type)) + "' which is unknown. Check implementation.";
            _parentSystem->log(qvMemory::StringView(message.data(), message.size()), "ComponentManager");
            return nullptr;
        }
        DataAllocator* factory = _parentSystem->getDataAllocator();
        Component* component = factory != nullptr ? factory->createComponent(type) : nullptr;
        // A failed creation isn't registered, so a later call with the same name tries again.
        if (component == nullptr)
            return nullptr;
        component->setComponentName(name);
        _components.add(name, component);
        return component;
    }
}
