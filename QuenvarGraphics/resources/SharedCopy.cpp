/*
 * Copies a block of memory, directly when it is small and in fixed-size slices across worker
 * threads otherwise. The slices run in no set order, so source and destination must not overlap.
 */
#include <QuenvarGraphics/resources/SharedCopy.h>

#include <QuenvarGraphics/meshes/MeshAttributePasses.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qvGraphics
{
    namespace
    {
        // Small enough that the threads finish together, large enough that taking a slice costs nothing.
        constexpr size_t SHARED_COPY_SLICE_BYTES = size_t(256) << 10;
    }

    void copyOnWorkers(void* to, const void* from, size_t size)
    {
        if (size < SHARED_COPY_MIN_BYTES)
        {
            // Null pointers are thus allowed for an empty copy.
            if (size != 0)
                std::memcpy(to, from, size);
            return;
        }
        auto* target = static_cast<unsigned char*>(to);
        const auto* source = static_cast<const unsigned char*>(from);
        // Rounds up: 600 KiB would give 3 slices, the last trimmed by the min below to 88 KiB.
        const auto slices = uint32_t((size + SHARED_COPY_SLICE_BYTES - 1) / SHARED_COPY_SLICE_BYTES);
        MeshAttributeKernels::AttributePasses::onWorkers().run(slices, [&](uint32_t slice) {
            const size_t start = size_t(slice) * SHARED_COPY_SLICE_BYTES;
            std::memcpy(target + start, source + start, std::min(SHARED_COPY_SLICE_BYTES, size - start));
        });
    }
}
