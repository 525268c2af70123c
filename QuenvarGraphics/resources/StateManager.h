#pragma once

#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/FactoryManager.h>

namespace qvGraphics
{
    // The manager of a render-state kind: the named states, and an unnamed, unregistered default state that
    // lives as long as the manager. Made only once a renderer exists.
    template <class Derived, class T, T* (DataAllocator::*Create)()>
    class StateManager : public UnloadingFactoryManager<Derived, T, Create>
    {
    public:
        ~StateManager() override
        {
            this->_deleteAll([](T* state) { state->unload(); });
            if (_defaultState == nullptr)
                return;
            _defaultState->unload();
            delete _defaultState;
        }

        T* getDefaultState() const { return _defaultState; }

        // No pass keeps the erased state (it draws with the default one again).
        void erase(const qvMemory::StringView& name)
        {
            T* state = this->get(name);
            if (state == nullptr)
                return;
            forgetInCompositors(state);
            UnloadingFactoryManager<Derived, T, Create>::erase(name);
        }

    protected:
        explicit StateManager(const char* logSource)
        : UnloadingFactoryManager<Derived, T, Create>(logSource)
        , _defaultState(createThroughFactory(Create))
        {
        }

        T* _defaultState;
    };
}
