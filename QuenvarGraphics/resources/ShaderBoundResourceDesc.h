#pragma once

#include <QuenvarGraphics/core/NamedManager.h>

#include <vector>

namespace qvGraphics
{
    // One binding of a shader: the object a program reads at a register slot of a register space.
    template <class T>
    struct ShaderBoundResourceDesc
    {
        unsigned int _slot;
        unsigned int _space;
        T* _resource;
    };

    // Among the records whose other key is `fixed`, the last one at oldValue moves to newValue and the last
    // one at newValue, if any, takes oldValue: the two swap. False when none is at oldValue. Written once for
    // the bindings and for whoever mirrors them (the editor's descriptions), so that both stay alike.
    template <class Record, class Key>
    bool exchangeBindingKey(std::vector<Record>& records, Key Record::*key, Key Record::*other, Key oldValue,
                            Key newValue, Key fixed)
    {
        Record* moving = nullptr;
        Record* displaced = nullptr;
        for (Record& record : records)
        {
            if (record.*other != fixed)
                continue;
            if (record.*key == oldValue)
                moving = &record;
            if (record.*key == newValue)
                displaced = &record;
        }
        if (moving == nullptr)
            return false;
        if (displaced != nullptr && displaced != moving)
            displaced->*key = oldValue;
        moving->*key = newValue;
        return true;
    }

    // The bindings of one kind, in the order they were made. Several may share a (slot, space) key: lookups
    // act on the first, the slot and space swaps on the last, as declarations have always been read.
    template <class T>
    class ShaderBindingList
    {
    public:
        using Desc = ShaderBoundResourceDesc<T>;

        void append(T* resource, unsigned int slot, unsigned int space) { _bindings.push_back({slot, space, resource}); }

        T* get(unsigned int slot, unsigned int space) const
        {
            const Desc* found = _first(slot, space);
            return found != nullptr ? found->_resource : nullptr;
        }

        // Appends; null removes the first binding at the key instead.
        void add(T* resource, unsigned int slot, unsigned int space)
        {
            if (resource != nullptr)
                append(resource, slot, space);
            else
                remove(slot, space);
        }

        // Replaces the first binding's object, or appends one; null removes the first binding at the key.
        void set(T* resource, unsigned int slot, unsigned int space)
        {
            Desc* found = _first(slot, space);
            if (resource == nullptr)
                remove(slot, space);
            else if (found != nullptr)
                found->_resource = resource;
            else
                append(resource, slot, space);
        }

        // The object of the first binding at the key, which the caller may delete; null when there is none.
        T* remove(unsigned int slot, unsigned int space)
        {
            Desc* found = _first(slot, space);
            if (found == nullptr)
                return nullptr;
            T* resource = found->_resource;
            _bindings.erase(_bindings.begin() + (found - _bindings.data()));
            return resource;
        }

        void changeSlot(unsigned int oldSlot, unsigned int newSlot, unsigned int space)
        {
            _swapKey(&Desc::_slot, &Desc::_space, oldSlot, newSlot, space);
        }

        void changeSpace(unsigned int oldSpace, unsigned int newSpace, unsigned int slot)
        {
            _swapKey(&Desc::_space, &Desc::_slot, oldSpace, newSpace, slot);
        }

        const Desc* at(unsigned int index) const { return index < _bindings.size() ? &_bindings[index] : nullptr; }
        unsigned int getCount() const { return static_cast<unsigned int>(_bindings.size()); }
        const std::vector<Desc>& getBindings() const { return _bindings; }

        // Drops every binding of an object that is going away.
        void forgetObject(const void* object)
        {
            for (auto binding = _bindings.begin(); binding != _bindings.end();)
                binding = objectAddress(binding->_resource) == object ? _bindings.erase(binding) : binding + 1;
        }

        void clear() { _bindings.clear(); }

    private:
        Desc* _first(unsigned int slot, unsigned int space)
        {
            for (Desc& binding : _bindings)
                if (binding._slot == slot && binding._space == space)
                    return &binding;
            return nullptr;
        }
        const Desc* _first(unsigned int slot, unsigned int space) const
        {
            return const_cast<ShaderBindingList*>(this)->_first(slot, space);
        }

        void _swapKey(unsigned int Desc::*key, unsigned int Desc::*other, unsigned int oldValue, unsigned int newValue,
                      unsigned int fixed)
        {
            exchangeBindingKey(_bindings, key, other, oldValue, newValue, fixed);
        }

        std::vector<Desc> _bindings;
    };
}
