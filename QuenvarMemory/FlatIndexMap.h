#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvMemory
{
    // A map from non-zero 64-bit keys to values, all in one array and found by linear probing from a
    // multiplicative hash: nothing is allocated per entry, and a look-up touches one or two cache lines
    // where a node-based map chases a pointer per bucket. Erasing shifts the rest of the probe run back, so
    // no tombstones pile up under steady insert-and-erase use. Key 0 marks an empty slot and is never stored.
    template <class Value>
    class FlatIndexMap
    {
    public:
        size_t size() const { return _count; }

        void clear()
        {
            _slots.clear();
            _count = 0;
        }

        // The key is non-zero and not in the map yet.
        void insert(uint64_t key, const Value& value)
        {
            if ((_count + 1) * 2 > _slots.size())
                _grow();
            size_t at = _home(key);
            while (_slots[at].key != 0)
                at = (at + 1) & _mask();
            _slots[at].key = key;
            _slots[at].value = value;
            ++_count;
        }

        // Null when the key is not there.
        Value* find(uint64_t key)
        {
            const size_t at = _position(key);
            return at == NOWHERE ? nullptr : &_slots[at].value;
        }

        // False when the key is not there.
        bool erase(uint64_t key)
        {
            const size_t at = _position(key);
            if (at == NOWHERE)
                return false;
            _eraseAt(at);
            return true;
        }

        // The value of the key copied out and the key erased, in one look-up; false when the key is not there.
        bool take(uint64_t key, Value& value)
        {
            const size_t at = _position(key);
            if (at == NOWHERE)
                return false;
            value = _slots[at].value;
            _eraseAt(at);
            return true;
        }

    private:
        static constexpr size_t NOWHERE = ~static_cast<size_t>(0);

        struct Slot
        {
            uint64_t key = 0;
            Value value{};
        };

        size_t _mask() const { return _slots.size() - 1; }
        // The top bits of the key times 2^64 / golden ratio: consecutive keys land far apart.
        size_t _home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> _shift); }

        void _eraseAt(size_t hole)
        {
            // An entry further along the run moves into the hole unless its home lies between the hole
            // and itself, where probing for it would stop at the hole before reaching it.
            for (size_t next = (hole + 1) & _mask(); _slots[next].key != 0; next = (next + 1) & _mask())
                if (((next - _home(_slots[next].key)) & _mask()) >= ((next - hole) & _mask()))
                {
                    _slots[hole] = _slots[next];
                    hole = next;
                }
            _slots[hole].key = 0;
            --_count;
        }

        size_t _position(uint64_t key) const
        {
            if (key == 0 || _count == 0)
                return NOWHERE;
            for (size_t at = _home(key);; at = (at + 1) & _mask())
            {
                if (_slots[at].key == key)
                    return at;
                if (_slots[at].key == 0)
                    return NOWHERE;
            }
        }

        // Doubles the slots (16 at first), keeping them at most half full.
        void _grow()
        {
            std::vector<Slot> old;
            old.swap(_slots);
            const size_t capacity = old.empty() ? 16 : old.size() * 2;
            _slots.resize(capacity);
            _shift = 64;
            for (size_t bits = capacity; bits > 1; bits /= 2)
                --_shift;
            _count = 0;
            for (const Slot& slot : old)
                if (slot.key != 0)
                    insert(slot.key, slot.value);
        }

        std::vector<Slot> _slots;
        int _shift = 64;
        size_t _count = 0;
    };
}
