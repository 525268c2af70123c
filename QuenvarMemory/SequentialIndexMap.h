#pragma once

#include <QuenvarMemory/FlatIndexMap.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvMemory
{
    // A map from non-zero keys handed out in increasing order, as a pager numbers its allocations, to
    // values. Under steady allocate-and-free use nearly every live key is a recent one, so the recent keys
    // sit in a ring addressed by the key itself: a look-up reads one slot, with no hash and no probing, and
    // an insert writes beside the previous one (a cache line and a memory page just used) where a hash
    // scatters consecutive keys over the whole table. A key still live when the ring's window has moved past
    // it goes to a FlatIndexMap beside the ring: with random frees few live that long. Nothing is allocated
    // per entry.
    template <class Value>
    class SequentialIndexMap
    {
    public:
        size_t size() const { return _count; }

        void clear()
        {
            _ring.clear();
            _older.clear();
            _low = 0;
            _end = 0;
            _inRing = 0;
            _count = 0;
        }

        // The key is non-zero and not in the map yet; the map is fastest when each key is the next after the
        // last, and any other order stays correct.
        void insert(uint64_t key, const Value& value)
        {
            if ((_inRing + 1) * 2 > _ring.size())
                _grow();
            if (key >= _end)
            {
                _advanceTo(key);
                _end = key + 1;
            }
            if (key < _low)
                _older.insert(key, value);
            else
            {
                Slot& slot = _slotOf(key);
                slot.value = value;
                slot.used = true;
                ++_inRing;
            }
            ++_count;
        }

        // Null when the key is not there.
        Value* find(uint64_t key)
        {
            if (key < _low)
                return _older.find(key);
            if (key >= _end)
                return nullptr;
            Slot& slot = _slotOf(key);
            return slot.used ? &slot.value : nullptr;
        }

        // False when the key is not there.
        bool erase(uint64_t key)
        {
            Value ignored;
            return take(key, ignored);
        }

        // The value of the key copied out and the key erased, in one look-up; false when the key is not there.
        bool take(uint64_t key, Value& value)
        {
            if (key < _low)
            {
                if (!_older.take(key, value))
                    return false;
            }
            else
            {
                if (key >= _end)
                    return false;
                Slot& slot = _slotOf(key);
                if (!slot.used)
                    return false;
                value = slot.value;
                slot.used = false;
                --_inRing;
            }
            --_count;
            return true;
        }

    private:
        struct Slot
        {
            Value value{};
            bool used = false;
        };

        Slot& _slotOf(uint64_t key) { return _ring[static_cast<size_t>(key) & (_ring.size() - 1)]; }

        // Moves the window so that it ends at key: each key it leaves that is still live goes to the older
        // ones. Past a ring's length of empty slots the rest of the way is a jump.
        void _advanceTo(uint64_t key)
        {
            const uint64_t length = _ring.size();
            while (key - _low >= length && _inRing > 0)
            {
                Slot& leaving = _slotOf(_low);
                if (leaving.used)
                {
                    _older.insert(_low, leaving.value);
                    leaving.used = false;
                    --_inRing;
                }
                ++_low;
            }
            if (key - _low >= length)
                _low = key - length + 1;
        }

        // Doubles the ring (16 slots at first), keeping it at most half full: under random frees of N live
        // keys the ring then spans more than 2.6 N of the latest keys, and fewer than one in thirteen outlive it.
        void _grow()
        {
            std::vector<Slot> old;
            old.swap(_ring);
            _ring.resize(old.empty() ? 16 : old.size() * 2);
            for (uint64_t key = _low; key < _end; ++key)
            {
                const Slot& slot = old[static_cast<size_t>(key) & (old.size() - 1)];
                if (slot.used)
                    _slotOf(key) = slot;
            }
        }

        std::vector<Slot> _ring;
        // The ring holds the live keys from _low to before _end; the older map those below _low.
        uint64_t _low = 0;
        uint64_t _end = 0;
        size_t _inRing = 0;
        size_t _count = 0;
        FlatIndexMap<Value> _older;
    };
}
