#pragma once

#include <QuenvarScripts/ScriptsApi.h>

#include <cstddef>
#include <cstdint>

namespace qvScripts
{
    // SipHash-2-4: a 64-bit digest that nobody without the key can forge for chosen bytes. The process key
    // is drawn once from the system's random source, so digests mean something only inside this process.
    class QV_SCRIPTS_API KeyedDigest
    {
    public:
        static uint64_t compute(const uint8_t key[16], const unsigned char* data, size_t size);
        static uint64_t computeWithProcessKey(const unsigned char* data, size_t size);
    };
}
