#pragma once

#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/NamedRegistry.h>

namespace qvWinUi
{
    // The registered object, else a new one from the factory operation, named and registered.
    template <class T>
    T* createNamed(NamedRegistry<T>& registry, MainSystem* system, const qvMemory::StringView& name,
                   T* (DataAllocator::*create)())
    {
        if (T* found = registry.get(name))
            return found;
        DataAllocator* factory = system->getDataAllocator();
        if (factory == nullptr)
            return nullptr;
        T* object = (factory->*create)();
        object->setName(name);
        registry.add(name, object);
        return object;
    }

    // Renaming onto a registered name would drop the other object from the map: it is refused.
    template <class T>
    void renameNamed(NamedRegistry<T>& registry, MainSystem* system, const qvMemory::StringView& oldName,
                     const qvMemory::StringView& newName, const char* source)
    {
        T* object = registry.get(oldName);
        const RENAME_RESULT result = registry.rename(oldName, newName);
        if (result == RENAME_RESULT::DONE)
            object->setName(newName);
        else if (result == RENAME_RESULT::NAME_TAKEN)
            system->log(qvMemory::StringView("Cannot rename '") + oldName + "' to '" + newName +
                            "': that name is already registered.",
                        source);
    }
}
