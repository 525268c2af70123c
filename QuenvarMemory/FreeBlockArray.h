#pragma once

#include <QuenvarMemory/FreeBlockRuns.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QV_MEMORY_FREE_BLOCK_LANES 1
#endif

namespace qvMemory
{
    // The free blocks of one page in offset order, in one array of offsets and one of sizes inside the page
    // record itself, for a page of up to CAPACITY free blocks. Most pages hold a few tens: a first fit, a
    // neighbour search and the maxima are then one pass of vector compares over a few cache lines that
    // come with the page, where the runs of a FreeBlockRuns cost a pointer, a binary search and bookkeeping
    // worth more than the scan. Up to a hundred or so blocks the passes still cost less than the runs'
    // bookkeeping, and the older pages of a busy pager, which hover around some tens, then seldom cross the
    // limit and copy their blocks over. The values are 32-bit, four to a register; what a block holds once aligned
    // is a signed 32-bit difference, exact for pages of up to LARGEST_PAGE bytes.
    class FreeBlockArray
    {
    public:
        using Block = std::pair<uint64_t, uint64_t>;

        static constexpr uint32_t CAPACITY = 128;
        static constexpr uint64_t LARGEST_PAGE = 1ull << 30;
        // The plain largest block, then one per placement alignment, as FreeBlockRuns counts them.
        static constexpr int KINDS = 1 + FreeBlockRuns::ALIGNMENT_CLASSES;
        static constexpr uint64_t NONE = FreeBlockRuns::NONE;
        // What take answers when the block it would take from leaves two parts and no room is left for the
        // second: nothing changed.
        static constexpr uint64_t FULL = NONE - 1;

        FreeBlockArray()
        {
            // The entries past the last block take part in the vector passes: an offset above every block's
            // counts no block before it, a size of zero holds nothing.
            for (uint32_t at = 0; at < CAPACITY; ++at)
            {
                _offsets[at] = PAST;
                _sizes[at] = 0;
            }
        }

        uint32_t count() const { return _count; }
        // Zero when empty; kind 0 is the plain size, kind 1 + c what a block holds at placement class c.
        uint64_t largest(int kind) const { return _most[kind]; }
        Block at(uint32_t position) const { return {_offsets[position], _sizes[position]}; }

        void prefetch() const
        {
#if defined(__GNUC__)
            __builtin_prefetch(_offsets);
            __builtin_prefetch(_sizes);
            if (_count > 16)
            {
                __builtin_prefetch(_offsets + 16);
                __builtin_prefetch(_sizes + 16);
            }
#endif
        }

        // Takes size bytes from the first block that holds them from its first multiple of the alignment
        // (above 0), leaving what stays free of it in place; answers the aligned offset, NONE when no block
        // holds them, FULL when the array has no room for the block's second part. A take of no bytes changes
        // no block, and nothing is given back for it.
        uint64_t take(uint64_t size, uint64_t alignment)
        {
            const uint32_t position = _firstFit(size, alignment);
            if (position == NO_POSITION)
                return NONE;
            // No bytes hold no place: a split around them would leave two touching blocks.
            if (size == 0)
                return _alignedUp(_offsets[position], alignment);
            const uint64_t offset = _offsets[position];
            const uint64_t blockSize = _sizes[position];
            const uint64_t aligned = _alignedUp(offset, alignment);
            const uint64_t rest = offset + blockSize - aligned - size;
            if (aligned != offset && rest != 0)
            {
                if (_count == CAPACITY)
                    return FULL;
                _sizes[position] = static_cast<uint32_t>(aligned - offset);
                _insertAt(position + 1, aligned + size, rest);
            }
            else if (aligned != offset)
                _sizes[position] = static_cast<uint32_t>(aligned - offset);
            else if (rest != 0)
            {
                _offsets[position] = static_cast<uint32_t>(aligned + size);
                _sizes[position] = static_cast<uint32_t>(rest);
            }
            else
                _eraseAt(position);
            // What stays of a block holds no more than the block did at any kind: only a block that held a
            // maximum can lower it.
            uint32_t lost[KINDS];
            _capacitiesOf(offset, blockSize, lost);
            bool held = false;
            for (int kind = 0; kind < KINDS; ++kind)
                held |= lost[kind] == _most[kind];
            if (held)
                _recompute();
            return aligned;
        }

        // Frees the bytes from offset, which touch no free block's bytes, merged with the blocks they touch;
        // false (nothing changed) when they touch none and the array is full.
        bool give(uint64_t offset, uint64_t size)
        {
            const uint32_t next = _countBelow(static_cast<uint32_t>(offset));
            const bool joinsPrevious = next > 0 && uint64_t(_offsets[next - 1]) + _sizes[next - 1] == offset;
            const bool joinsNext = next < _count && offset + size == _offsets[next];
            uint32_t grown;
            if (joinsPrevious)
            {
                grown = next - 1;
                _sizes[grown] += static_cast<uint32_t>(size + (joinsNext ? _sizes[next] : 0));
                if (joinsNext)
                    _eraseAt(next);
            }
            else if (joinsNext)
            {
                grown = next;
                _offsets[grown] = static_cast<uint32_t>(offset);
                _sizes[grown] += static_cast<uint32_t>(size);
            }
            else
            {
                if (_count == CAPACITY)
                    return false;
                grown = next;
                _insertAt(next, offset, size);
            }
            // A merged block holds at least what each of its parts held, at every kind: the maxima only rise.
            uint32_t gained[KINDS];
            _capacitiesOf(_offsets[grown], _sizes[grown], gained);
            for (int kind = 0; kind < KINDS; ++kind)
                _most[kind] = _most[kind] > gained[kind] ? _most[kind] : gained[kind];
            return true;
        }

        std::vector<Block> blocks() const
        {
            std::vector<Block> result;
            result.reserve(_count);
            for (uint32_t position = 0; position < _count; ++position)
                result.emplace_back(_offsets[position], _sizes[position]);
            return result;
        }

        void clear()
        {
            for (uint32_t at = 0; at < _count; ++at)
            {
                _offsets[at] = PAST;
                _sizes[at] = 0;
            }
            _count = 0;
            for (uint32_t& most : _most)
                most = 0;
        }

    private:
        static constexpr uint32_t NO_POSITION = ~0u;
        static constexpr uint32_t PAST = 0x7fffffffu;
        static constexpr uint32_t LANES = 4;
        static_assert(CAPACITY % LANES == 0, "the passes read whole registers");

        static bool _isPowerOfTwo(uint64_t value) { return (value & (value - 1)) == 0; }

        static uint64_t _alignedUp(uint64_t offset, uint64_t alignment)
        {
            if (_isPowerOfTwo(alignment))
                return (offset + alignment - 1) & ~(alignment - 1);
            const uint64_t rest = offset % alignment;
            return rest == 0 ? offset : offset + (alignment - rest);
        }

        static void _capacitiesOf(uint64_t offset, uint64_t size, uint32_t (&capacities)[KINDS])
        {
            capacities[0] = static_cast<uint32_t>(size);
            for (int index = 0; index < FreeBlockRuns::ALIGNMENT_CLASSES; ++index)
            {
                const uint64_t gap = (0 - offset) & (FreeBlockRuns::PLACEMENT_ALIGNMENTS[index] - 1);
                capacities[1 + index] = gap < size ? static_cast<uint32_t>(size - gap) : 0;
            }
        }

        // Whole registers up to the last block: the entries past it hold no block.
        uint32_t _scanEnd() const { return (_count + LANES - 1) & ~(LANES - 1); }

        void _insertAt(uint32_t position, uint64_t offset, uint64_t size)
        {
            const size_t moved = (_count - position) * sizeof(uint32_t);
            std::memmove(_offsets + position + 1, _offsets + position, moved);
            std::memmove(_sizes + position + 1, _sizes + position, moved);
            _offsets[position] = static_cast<uint32_t>(offset);
            _sizes[position] = static_cast<uint32_t>(size);
            ++_count;
        }

        void _eraseAt(uint32_t position)
        {
            const size_t moved = (_count - position - 1) * sizeof(uint32_t);
            std::memmove(_offsets + position, _offsets + position + 1, moved);
            std::memmove(_sizes + position, _sizes + position + 1, moved);
            --_count;
            _offsets[_count] = PAST;
            _sizes[_count] = 0;
        }

        // How many blocks start below offset (where none starts): the place of the first block after it.
        uint32_t _countBelow(uint32_t offset) const
        {
#if defined(QV_MEMORY_FREE_BLOCK_LANES)
            const __m128i key = _mm_set1_epi32(static_cast<int>(offset));
            __m128i below = _mm_setzero_si128();
            const uint32_t end = _scanEnd();
            for (uint32_t base = 0; base < end; base += LANES)
            {
                const __m128i offsets = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_offsets + base));
                // Each lane below the key is all ones, that is minus one.
                below = _mm_sub_epi32(below, _mm_cmpgt_epi32(key, offsets));
            }
            below = _mm_add_epi32(below, _mm_shuffle_epi32(below, _MM_SHUFFLE(1, 0, 3, 2)));
            below = _mm_add_epi32(below, _mm_shuffle_epi32(below, _MM_SHUFFLE(2, 3, 0, 1)));
            return static_cast<uint32_t>(_mm_cvtsi128_si32(below));
#else
            uint32_t below = 0;
            for (uint32_t position = 0; position < _count; ++position)
                below += _offsets[position] < offset ? 1 : 0;
            return below;
#endif
        }

        uint32_t _firstFit(uint64_t size, uint64_t alignment) const
        {
            const int kind = 1 + FreeBlockRuns::classOf(alignment);
            // Any other alignment is bounded by the plain largest block, which may not hold it once aligned.
            if (_most[kind] < size)
                return NO_POSITION;
#if defined(QV_MEMORY_FREE_BLOCK_LANES)
            if (_isPowerOfTwo(alignment))
            {
                // A block holds the request when its size less its gap to the alignment is at least the
                // request; the entries past the last block are skipped by the position.
                const __m128i mask = _mm_set1_epi32(static_cast<int>(alignment - 1));
                const __m128i lessOne = _mm_set1_epi32(static_cast<int>(size) - 1);
                const __m128i zero = _mm_setzero_si128();
                const uint32_t end = _scanEnd();
                for (uint32_t base = 0; base < end; base += LANES)
                {
                    const __m128i offsets = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_offsets + base));
                    const __m128i sizes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_sizes + base));
                    const __m128i gaps = _mm_and_si128(_mm_sub_epi32(zero, offsets), mask);
                    const __m128i holds = _mm_cmpgt_epi32(_mm_sub_epi32(sizes, gaps), lessOne);
                    const int lanes = _mm_movemask_ps(_mm_castsi128_ps(holds));
                    if (lanes != 0)
                    {
                        const uint32_t position = base + _lowestBit(static_cast<uint64_t>(lanes));
                        return position < _count ? position : NO_POSITION;
                    }
                }
                return NO_POSITION;
            }
#endif
            for (uint32_t position = 0; position < _count; ++position)
            {
                const uint64_t offset = _offsets[position];
                const uint64_t blockSize = _sizes[position];
                if (blockSize >= size && _alignedUp(offset, alignment) - offset <= blockSize - size)
                    return position;
            }
            return NO_POSITION;
        }

        // Of a non-zero value.
        static uint32_t _lowestBit(uint64_t bits)
        {
#if defined(__GNUC__)
            return static_cast<uint32_t>(__builtin_ctzll(bits));
#else
            uint32_t bit = 0;
            while ((bits & 1) == 0)
            {
                bits >>= 1;
                ++bit;
            }
            return bit;
#endif
        }

        // Every kind of maximum worked out again in one pass.
        void _recompute()
        {
#if defined(QV_MEMORY_FREE_BLOCK_LANES)
            // Starting from zero clamps what a block holds once aligned, negative when its gap is the larger.
            const __m128i zero = _mm_setzero_si128();
            __m128i most[KINDS] = {zero, zero, zero};
            __m128i masks[FreeBlockRuns::ALIGNMENT_CLASSES];
            for (int index = 0; index < FreeBlockRuns::ALIGNMENT_CLASSES; ++index)
                masks[index] = _mm_set1_epi32(static_cast<int>(FreeBlockRuns::PLACEMENT_ALIGNMENTS[index] - 1));
            const uint32_t end = _scanEnd();
            for (uint32_t base = 0; base < end; base += LANES)
            {
                const __m128i offsets = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_offsets + base));
                const __m128i sizes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_sizes + base));
                const __m128i negated = _mm_sub_epi32(zero, offsets);
                most[0] = _max(most[0], sizes);
                for (int index = 0; index < FreeBlockRuns::ALIGNMENT_CLASSES; ++index)
                    most[1 + index] = _max(most[1 + index], _mm_sub_epi32(sizes, _mm_and_si128(negated, masks[index])));
            }
            for (int kind = 0; kind < KINDS; ++kind)
            {
                __m128i lanes = _max(most[kind], _mm_shuffle_epi32(most[kind], _MM_SHUFFLE(1, 0, 3, 2)));
                lanes = _max(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
                _most[kind] = static_cast<uint32_t>(_mm_cvtsi128_si32(lanes));
            }
#else
            uint32_t most[KINDS] = {};
            for (uint32_t position = 0; position < _count; ++position)
            {
                uint32_t capacities[KINDS];
                _capacitiesOf(_offsets[position], _sizes[position], capacities);
                for (int kind = 0; kind < KINDS; ++kind)
                    most[kind] = most[kind] > capacities[kind] ? most[kind] : capacities[kind];
            }
            for (int kind = 0; kind < KINDS; ++kind)
                _most[kind] = most[kind];
#endif
        }

#if defined(QV_MEMORY_FREE_BLOCK_LANES)
        // The signed maximum of each lane (the instruction came after SSE2).
        static __m128i _max(__m128i a, __m128i b)
        {
            const __m128i greater = _mm_cmpgt_epi32(a, b);
            return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
        }
#endif

        uint32_t _count = 0;
        uint32_t _most[KINDS] = {};
        uint32_t _offsets[CAPACITY];
        uint32_t _sizes[CAPACITY];
    };
}
