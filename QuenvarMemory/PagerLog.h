#pragma once

#include <QuenvarMemory/MemoryApi.h>

#include <cstdint>

namespace qvMemory
{
    // The refusal of a request a pager cannot place, logged under the pager's name.
    QV_MEMORY_API void logPagerRefusal(const char* source, uint64_t size, uint64_t alignment, uint64_t pageSize);
    // One line of the memory library's log under that source.
    QV_MEMORY_API void logMemoryMisuse(const char* source, const char* message);
    QV_MEMORY_API void logUnknownPagerIndex(const char* source, uint64_t index);
}
