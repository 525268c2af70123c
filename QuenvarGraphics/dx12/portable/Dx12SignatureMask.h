#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/Enums.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        // The registers a program's stages bind, as the key its root signature is cached under. Each stage
        // mask holds, at the code of a register, that register's space; a code no binding uses holds EMPTY.
        // Codes: constant buffer r at r, shader resource r at 19 + r, unordered access r at 38 + r, sampler r
        // at 57 + r; so the first three kinds have the registers 0 to 18, and spaces 0 to 127 fit a byte.
        struct QV_GRAPHICS_API Dx12SignatureMask
        {
            static constexpr unsigned int STAGE_COUNT = 7;
            static constexpr uint8_t EMPTY = 0xFF;
            static constexpr uint32_t CONSTANT_BUFFER_CODE = 0;
            static constexpr uint32_t SHADER_RESOURCE_CODE = 19;
            static constexpr uint32_t UNORDERED_ACCESS_CODE = 38;
            static constexpr uint32_t SAMPLER_CODE = 57;
            static constexpr uint32_t REGISTERS_PER_KIND = 19;
            static constexpr uint32_t HIGHEST_SPACE = 127;

            // Indexed by SHADER_TYPE, vertex to raytracing.
            std::vector<uint8_t> stageMasks[STAGE_COUNT];
            // The dimension reflection gave each shader-resource register, whatever its space; not part of
            // the key, as the root signature does not depend on it.
            std::unordered_map<uint32_t, uint32_t> srvDimensions;
            // Registers of a raytracing library's vertex and index data, or -1.
            int32_t vertexDataRegister = -1;
            int32_t indexDataRegister = -1;
            bool isRaytracing = false;
            bool hasRaygen = false;
            bool hasMiss = false;
            bool hasHitGroup = false;

            void reset();
            void swap(Dx12SignatureMask& other);

            // Only the space's low byte counts: a space with bit 7 set empties the code instead, and the mask
            // loses the empty codes at its end. Callers refuse such spaces before they come here.
            void setSlot(SHADER_TYPE stage, uint32_t code, uint32_t space);

            // The root-signature cache's order: the stage masks (vertex, pixel, compute, raytracing, geometry,
            // hull, domain; the shorter first, else the smaller signed byte at the highest differing code),
            // then the two data registers, then the flags.
            bool operator<(const Dx12SignatureMask& other) const;
        };
    }
}
