#pragma once

#include <QuenvarWinUi/Enums.h>
#include <QuenvarWinUi/MaybeSingletonClass.h>
#include <QuenvarWinUi/NamedRegistry.h>
#include <QuenvarWinUi/WinUiApi.h>

namespace qvWinUi
{
    class Component;
    class ComponentManager;
    class MainSystem;
}
QV_EXTERN_MAYBE_SINGLETON(QV_WINUI_API, qvWinUi::ComponentManager);

namespace qvWinUi
{
    // Registry of components by name; every component is created through it, by the back-end's factory.
    class QV_WINUI_API ComponentManager : public qvCommon::MaybeSingletonClass<ComponentManager>
    {
        friend class qvCommon::SingletonClass<ComponentManager>;
        friend class qvCommon::MaybeSingletonClass<ComponentManager>;
        friend class MainSystem;

    public:
        ~ComponentManager() override;

        // The registered component whatever its type, else a new one; nullptr for an unknown type.
        Component* createOrRetrieve(const qvMemory::StringView& name, COMPONENT_TYPE type);
        Component* get(const qvMemory::StringView& name) const { return _components.get(name); }
        // In the map's order, not the creation order.
        Component* getByIndex(unsigned int index) const { return _components.getByIndex(index); }
        // Its children stay registered and become top-level components.
        void erase(const qvMemory::StringView& name);
        MainSystem* getParentSystem() const { return _parentSystem; }

    private:
        ComponentManager();
        explicit ComponentManager(MainSystem* system);

        NamedRegistry<Component> _components;
        MainSystem* _parentSystem;
    };
}
