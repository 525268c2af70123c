/*
 * Keeps the stage masks in one canonical form and orders whole masks as cache keys. Setting a slot
 * never leaves an EMPTY code at the end of a mask, so the same bindings give equal vectors in
 * whatever order they were set. The comparison depends on this, since it looks at length before
 * content. Shader-resource dimensions are reset and swapped with the rest but take no part in the
 * order.
 */
#include <QuenvarGraphics/dx12/portable/Dx12SignatureMask.h>

#include <cstddef>
#include <utility>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // -1, 0 or 1 as the first mask orders before, with or after the second.
            int compareStageMasks(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second)
            {
                if (first.size() != second.size())
                    return first.size() < second.size() ? -1 : 1;
                // Runs from the highest code down; the decrement inside the test avoids unsigned
                // underflow and lets two empty masks compare equal.
                for (size_t code = first.size(); code-- > 0;)
                {
                    // As a signed byte EMPTY is -1, so an unused code orders before one used in
                    // space 0.
                    const auto left = static_cast<int8_t>(first[code]);
                    const auto right = static_cast<int8_t>(second[code]);
                    if (left != right)
                        return left < right ? -1 : 1;
                }
                return 0;
            }

            unsigned int flagsOf(const Dx12SignatureMask& mask)
            {
                // One bit for each flag, so equal sums mean equal flags: a raytracing mask with
                // raygen and miss gives 7.
                return (mask.isRaytracing ? 1u : 0u) + (mask.hasRaygen ? 2u : 0u) + (mask.hasMiss ? 4u : 0u) +
                       (mask.hasHitGroup ? 8u : 0u);
            }
        }

        void Dx12SignatureMask::reset() { *this = Dx12SignatureMask(); }

        void Dx12SignatureMask::swap(Dx12SignatureMask& other)
        {
            // Fields are swapped one by one, so a new field must be added here, whereas reset()
            // picks it up through the default constructor.
            for (unsigned int stage = 0; stage < STAGE_COUNT; ++stage)
                stageMasks[stage].swap(other.stageMasks[stage]);
            srvDimensions.swap(other.srvDimensions);
            std::swap(vertexDataRegister, other.vertexDataRegister);
            std::swap(indexDataRegister, other.indexDataRegister);
            std::swap(isRaytracing, other.isRaytracing);
            std::swap(hasRaygen, other.hasRaygen);
            std::swap(hasMiss, other.hasMiss);
            std::swap(hasHitGroup, other.hasHitGroup);
        }

        void Dx12SignatureMask::setSlot(SHADER_TYPE stage, uint32_t code, uint32_t space)
        {
            std::vector<uint8_t>& mask = stageMasks[stage];
            // Space 256 would become 0, and space 200 (0xC8) has bit 7 set and clears the code.
            const auto byte = static_cast<uint8_t>(space & 0xFF);
            const bool clears = (byte & 0x80) != 0;
            if (code >= mask.size())
            {
                // A code past the end is already empty; growing the mask for it would leave EMPTY
                // at its end.
                if (clears)
                    return;
                // The gap is filled with EMPTY: code 19 in an empty mask gives 20 entries, the
                // first 19 unused.
                mask.resize(code + 1, EMPTY);
                mask[code] = byte;
                return;
            }
            if (!clears)
            {
                mask[code] = byte;
                return;
            }
            // Clearing the last used code also drops the unused ones before it, so the example
            // above shrinks back to an empty mask. A cleared code in the middle removes nothing.
            mask[code] = EMPTY;
            while (!mask.empty() && mask.back() == EMPTY)
                mask.pop_back();
        }

        bool Dx12SignatureMask::operator<(const Dx12SignatureMask& other) const
        {
            static const SHADER_TYPE keyOrder[] = {VERTEX_SHADER,     PIXEL_SHADER,    COMPUTE_SHADER, RAYTRACING_SHADER,
                                                   GEOMETRY_SHADER,   HULL_SHADER,     DOMAIN_SHADER};
            for (SHADER_TYPE stage : keyOrder)
            {
                const int order = compareStageMasks(stageMasks[stage], other.stageMasks[stage]);
                if (order != 0)
                    return order < 0;
            }
            if (vertexDataRegister != other.vertexDataRegister)
                return vertexDataRegister < other.vertexDataRegister;
            if (indexDataRegister != other.indexDataRegister)
                return indexDataRegister < other.indexDataRegister;
            // Last tie-break: masks alike in all of this, with neither before the other, are one
            // key to an ordered map.
            return flagsOf(*this) < flagsOf(other);
        }
    }
}
