#pragma once

#include <utility>
#include <vector>

namespace qvGraphics
{
    // Memory slots one owner holds in layout order (the pass slots of a constant buffer, the instance slots of
    // a shader): the owner's data is the slots' values packed in that order.
    template <class Slot>
    class ShaderSlotList
    {
    public:
        ShaderSlotList() = default;
        ShaderSlotList(const ShaderSlotList&) = delete;
        ShaderSlotList& operator=(const ShaderSlotList&) = delete;
        ~ShaderSlotList() { clear(); }

        void append(Slot* slot) { _slots.push_back(slot); }
        Slot* at(unsigned int index) const { return index < _slots.size() ? _slots[index] : nullptr; }
        unsigned int getCount() const { return static_cast<unsigned int>(_slots.size()); }
        const std::vector<Slot*>& getSlots() const { return _slots; }

        // False, changing nothing, when an index is out of range.
        bool swap(unsigned int a, unsigned int b)
        {
            if (a >= _slots.size() || b >= _slots.size())
                return false;
            std::swap(_slots[a], _slots[b]);
            return true;
        }

        bool remove(unsigned int index)
        {
            if (index >= _slots.size())
                return false;
            delete _slots[index];
            _slots.erase(_slots.begin() + index);
            return true;
        }

        void clear()
        {
            for (Slot* slot : _slots)
                delete slot;
            _slots.clear();
        }

        unsigned int getDataSize() const
        {
            unsigned int size = 0;
            for (const Slot* slot : _slots)
                size += slot->getDataSize();
            return size;
        }

        // Each slot's fillDataBuffer(arguments..., position), at the slot's offset.
        template <class... Arguments>
        void fill(void* destination, Arguments... arguments)
        {
            unsigned char* out = static_cast<unsigned char*>(destination);
            for (Slot* slot : _slots)
            {
                slot->fillDataBuffer(arguments..., out);
                out += slot->getDataSize();
            }
        }

    private:
        std::vector<Slot*> _slots;
    };
}
