#pragma once

#include <QuenvarGraphics/core/DataAllocator.h>
#include <QuenvarGraphics/core/NamedManager.h>

namespace qvGraphics
{
    // The back-end factory of the current renderer; null before the main system has one.
    QV_GRAPHICS_API DataAllocator* getCurrentDataAllocator();

    template <class T>
    T* createThroughFactory(T* (DataAllocator::*create)())
    {
        DataAllocator* allocator = getCurrentDataAllocator();
        return allocator != nullptr ? (allocator->*create)() : nullptr;
    }

    // A named manager whose objects are made by one operation of the back-end factory.
    template <class Derived, class T, T* (DataAllocator::*Create)()>
    class FactoryManager : public NamedManager<Derived, T>
    {
    protected:
        using NamedManager<Derived, T>::NamedManager;

        T* _createObject() override { return createThroughFactory(Create); }
    };

    // The manager of a kind that is unloaded before it is deleted at the manager's end.
    template <class Derived, class T, T* (DataAllocator::*Create)()>
    class UnloadingFactoryManager : public FactoryManager<Derived, T, Create>
    {
    public:
        ~UnloadingFactoryManager() override
        {
            this->_deleteAll([](T* object) { object->unload(); });
        }

    protected:
        using FactoryManager<Derived, T, Create>::FactoryManager;
    };
}
