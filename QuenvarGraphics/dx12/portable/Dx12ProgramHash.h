#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        // The pipeline-state cache's key of a program: its seven sources (domain before hull), then every
        // stage's defines (name and value), each a 64-bit FNV-1a folded into the running hash.
        QV_GRAPHICS_API uint64_t computeProgramHash(const ProgramSourcesHolder& sources);
    }
}
