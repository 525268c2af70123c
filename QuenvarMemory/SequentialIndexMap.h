#pragma once

#include <QuenvarMemory/FlatIndexMap.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvMemory
{
    // A map from non-zero keys handed out in increasing order, as a pager numbers its allocations, to
    // values. Under steady allocate-and-free use nearly every live key is a recent one, so the recent keys
    // sit in a ring addressed by the key itself: a look-up reads one slot and its bit, with no hash and no
    // probing, and an insert writes beside the previous one (a cache line and a memory page just used) where
    // a hash scatters consecutive keys over the whole table. A key still live when the ring's window has
    // moved past it goes to a FlatIndexMap beside the ring: with random frees few live that long. Nothing is
    // allocated per entry.
    template <class Value>
    class SequentialIndexMap
    {
    public:
        size_t size() const { return _count; }

        void clear()
        {
            _ring.clear();
            _used.clear();
            _length = 0;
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
            if ((_inRing + 1) * 2 > _length)
                _grow();
            if (key == _end && key - _low == _length)
            {
                // The next key with the window full, as a pager goes: its slot is the one the oldest key
                // leaves, if that one is still live.
                const size_t at = _at(key);
                if (_isUsed(at))
                    _older.insert(_low, _ring[at]);
                else
                {
                    _markUsed(at);
                    ++_inRing;
                }
                _ring[at] = value;
                ++_low;
                ++_end;
                ++_count;
                return;
            }
            if (key >= _end)
            {
                _advanceTo(key);
                _end = key + 1;
            }
            if (key < _low)
                _older.insert(key, value);
            else
            {
                const size_t at = _at(key);
                _ring[at] = value;
                _markUsed(at);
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
            const size_t at = _at(key);
            return _isUsed(at) ? &_ring[at] : nullptr;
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
                const size_t at = _at(key);
                if (!_isUsed(at))
                    return false;
                value = _ring[at];
                _markFree(at);
                --_inRing;
            }
            --_count;
            return true;
        }

    private:
        size_t _at(uint64_t key) const { return static_cast<size_t>(key) & (_length - 1); }
        static bool _isUsed(const std::vector<uint64_t>& used, size_t at)
        {
            return (used[at / 64] >> (at % 64) & 1) != 0;
        }
        bool _isUsed(size_t at) const { return _isUsed(_used, at); }
        void _markUsed(size_t at) { _used[at / 64] |= 1ull << (at % 64); }
        void _markFree(size_t at) { _used[at / 64] &= ~(1ull << (at % 64)); }

        // Moves the window so that it ends at key: each key it leaves that is still live goes to the older
        // ones. A step of one, as a pager makes, leaves at most the key in the slot the new key takes.
        void _advanceTo(uint64_t key)
        {
            if (key - _low < _length)
                return;
            const uint64_t low = key - _length + 1;
            // No key at or after _end is there: a jump past the ring visits each slot once.
            for (uint64_t leaving = _low; leaving < low && leaving < _end; ++leaving)
            {
                const size_t at = _at(leaving);
                if (_isUsed(at))
                {
                    _older.insert(leaving, _ring[at]);
                    _markFree(at);
                    --_inRing;
                }
            }
            _low = low;
        }

        // Doubles the ring (64 slots at first: one word of bits), keeping it at most half full: under random
        // frees of N live keys the ring then spans at least 1.6 N of the latest keys, and at most one key in
        // five outlives it (one in eight with 1,000 live, one in fourteen with 100,000).
        void _grow()
        {
            std::vector<Value> old;
            std::vector<uint64_t> oldUsed;
            old.swap(_ring);
            oldUsed.swap(_used);
            _length = old.empty() ? 64 : old.size() * 2;
            _ring.resize(_length);
            _used.resize(_length / 64);
            for (uint64_t key = _low; key < _end; ++key)
            {
                const size_t from = static_cast<size_t>(key) & (old.size() - 1);
                if (_isUsed(oldUsed, from))
                {
                    _ring[_at(key)] = old[from];
                    _markUsed(_at(key));
                }
            }
        }

        std::vector<Value> _ring;
        // The ring's length, a power of two, kept apart from the vector: its size is a division by the
        // value's size.
        size_t _length = 0;
        // A bit a slot, set while it holds a live key: the slots stay the size of a value, and the bits of a
        // whole ring fit the cache.
        std::vector<uint64_t> _used;
        // The ring holds the live keys from _low to before _end; the older map those below _low.
        uint64_t _low = 0;
        uint64_t _end = 0;
        size_t _inRing = 0;
        size_t _count = 0;
        FlatIndexMap<Value> _older;
    };
}
