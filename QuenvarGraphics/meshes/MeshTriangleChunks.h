#pragma once

#include <algorithm>
#include <cstdint>
#include <emmintrin.h>
#include <type_traits>
#include <vector>

namespace qvGraphics::MeshAttributeKernels
{
    // The vertices whose sums one pass of accumulation owns; it leaves the other corners of its triangles to
    // the passes that own them. Every vertex still receives its triangles in their order, so the sums do not
    // depend on how the vertices are split.
    struct VertexRange
    {
        uint32_t first;
        uint32_t end;

        bool contains(uint32_t vertex) const { return vertex - first < end - first; }
        uint32_t count() const { return end - first; }
    };

    // Every vertex, for a generation in one pass: its loops test no range.
    struct AllVertices
    {
        static constexpr bool contains(uint32_t) { return true; }
    };

    // The triangles of an index buffer in chunks, each with the lowest and highest vertex it refers to, so that
    // a pass that owns a range of vertices reads only the chunks that reach it. Meshes keep their triangles
    // near their vertices, so a chunk spans few of them. The bounds also give the highest index, and so the
    // range check.
    class TriangleChunks
    {
    public:
        // Four-triangle blocks, so that only the last chunk ends with a partial block and every run of chunks
        // starts where the one-pass loop starts a block.
        static constexpr uint32_t CHUNK_INDICES = 3 * 1024;

        // Over the first `usedIndices` indices, a multiple of three; the bounds are gathered by gatherBounds.
        explicit TriangleChunks(uint32_t usedIndices)
            : m_usedIndices(usedIndices), m_lowest(chunkCount(), UINT32_MAX), m_highest(chunkCount(), 0)
        {
        }

        uint32_t chunkCount() const { return (m_usedIndices + CHUNK_INDICES - 1) / CHUNK_INDICES; }

        // The bounds of chunks [firstChunk, endChunk); calls on disjoint chunk ranges may run at once.
        template <class Index>
        void gatherBounds(const Index* indices, uint32_t firstChunk, uint32_t endChunk)
        {
            for (uint32_t chunk = firstChunk; chunk < endChunk; ++chunk)
            {
                const uint32_t start = chunk * CHUNK_INDICES, end = std::min(m_usedIndices, start + CHUNK_INDICES);
                uint32_t lowest = UINT32_MAX, highest = 0;
                uint32_t i = start;
                if constexpr (std::is_same_v<Index, uint32_t>)
                    i = boundsOfFours(indices, i, end, lowest, highest);
                for (; i < end; ++i)
                {
                    const uint32_t vertex = indices[i];
                    lowest = std::min(lowest, vertex);
                    highest = std::max(highest, vertex);
                }
                m_lowest[chunk] = lowest;
                m_highest[chunk] = highest;
            }
        }

        // The highest vertex referred to; 0 without triangles.
        uint32_t highest() const { return m_highest.empty() ? 0 : *std::max_element(m_highest.begin(), m_highest.end()); }

        // Calls visit(start, end) for every run of consecutive chunks that refer to a vertex of `range`, in the
        // triangles' order, with the run's first and past-the-last index.
        template <class Visit>
        void forEachReaching(VertexRange range, Visit&& visit) const
        {
            const uint32_t chunks = chunkCount();
            for (uint32_t chunk = 0; chunk < chunks;)
            {
                if (!reaches(chunk, range))
                {
                    ++chunk;
                    continue;
                }
                const uint32_t runStart = chunk;
                while (chunk < chunks && reaches(chunk, range))
                    ++chunk;
                visit(runStart * CHUNK_INDICES, std::min(m_usedIndices, chunk * CHUNK_INDICES));
            }
        }

        // The vertices cut into at most `passes` ranges of about equal size, each to be generated on its own.
        // Every range also reads the chunks that reach it from beyond, so fewer ranges are cut when the passes
        // would read the triangles too often over again, and one range when even two would (a mesh whose
        // triangles jump across its vertices).
        std::vector<VertexRange> splitIntoPasses(uint32_t vertexCount, uint32_t passes) const
        {
            std::vector<VertexRange> ranges;
            for (passes = std::min(passes, vertexCount); passes > 1; passes /= 2)
            {
                ranges.clear();
                uint64_t read = 0;
                for (uint32_t pass = 0; pass < passes; ++pass)
                {
                    const VertexRange range{uint32_t(uint64_t(vertexCount) * pass / passes),
                                            uint32_t(uint64_t(vertexCount) * (pass + 1) / passes)};
                    forEachReaching(range, [&read](uint32_t start, uint32_t stop) { read += stop - start; });
                    ranges.push_back(range);
                }
                if (read <= uint64_t(m_usedIndices) * MAX_REREAD_PERCENT / 100)
                    return ranges;
            }
            return {VertexRange{0, vertexCount}};
        }

    private:
        // The bounds of 32-bit indices four at a time, in place of the loop that SSE2 cannot vectorise (it has no
        // unsigned 32-bit minimum): with the sign bit flipped, unsigned order is signed order. Returns the index
        // where the rest begins.
        static uint32_t boundsOfFours(const uint32_t* indices, uint32_t i, uint32_t end, uint32_t& lowest,
                                      uint32_t& highest)
        {
            if (end - i < 4)
                return i;
            const __m128i flip = _mm_set1_epi32(INT32_MIN);
            __m128i low = _mm_set1_epi32(INT32_MAX), high = _mm_set1_epi32(INT32_MIN);
            for (; i + 4 <= end; i += 4)
            {
                const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), flip);
                const __m128i below = _mm_cmplt_epi32(v, low), above = _mm_cmpgt_epi32(v, high);
                low = _mm_or_si128(_mm_and_si128(below, v), _mm_andnot_si128(below, low));
                high = _mm_or_si128(_mm_and_si128(above, v), _mm_andnot_si128(above, high));
            }
            alignas(16) uint32_t lows[4], highs[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lows), _mm_xor_si128(low, flip));
            _mm_store_si128(reinterpret_cast<__m128i*>(highs), _mm_xor_si128(high, flip));
            for (int lane = 0; lane < 4; ++lane)
            {
                lowest = std::min(lowest, lows[lane]);
                highest = std::max(highest, highs[lane]);
            }
            return i;
        }

        // How much of the index buffer a split may read in all before it costs more than it saves.
        static constexpr uint64_t MAX_REREAD_PERCENT = 150;

        bool reaches(uint32_t chunk, VertexRange range) const
        {
            return m_lowest[chunk] < range.end && m_highest[chunk] >= range.first;
        }

        uint32_t m_usedIndices;
        std::vector<uint32_t> m_lowest;
        std::vector<uint32_t> m_highest;
    };
}
