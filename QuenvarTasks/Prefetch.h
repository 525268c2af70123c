#pragma once

namespace qvTasks
{
    // Asks for the cache line holding address in a writable state ahead of a store to it: a line another
    // core has read arrives while the caller does other work, instead of stalling the store.
    inline void prefetchForWrite(const void* address)
    {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        // Spelled out: without a target flag the compiler's builtin falls back to a read prefetch, which
        // leaves the line shared. Every 64-bit processor Windows runs on has the instruction.
        asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#elif defined(__GNUC__)
        __builtin_prefetch(address, 1);
#else
        (void)address;
#endif
    }
}
