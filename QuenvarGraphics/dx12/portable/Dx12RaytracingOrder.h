#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        // Where a level of detail goes in the traced lists: instance i of a queue's TLAS uses hit-group record i,
        // and the hit-group table lists its records by ascending raytracing-shader id. Levels without a
        // raytracing shader have no record and come after every level that has one, so they never shift a record.
        struct Dx12RaytracingSortKey
        {
            bool hasShader = false;
            uint32_t shaderId = 0;

            bool operator<(const Dx12RaytracingSortKey& other) const
            {
                if (hasShader != other.hasShader)
                    return hasShader;
                return hasShader && shaderId < other.shaderId;
            }
        };

        // Stable: among equal keys the items keep their order, so that the TLAS instances and the hit records,
        // both written from lists sorted this way, meet one to one.
        template <class T, class KeyOf>
        void sortByRaytracingShader(std::vector<T>& items, KeyOf keyOf)
        {
            std::stable_sort(items.begin(), items.end(),
                             [&](const T& a, const T& b) { return keyOf(a) < keyOf(b); });
        }
    }
}
