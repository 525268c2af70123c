#pragma once

#include <QuenvarExport/ExportApi.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>

namespace qvExport
{
    // Standard Base64 (RFC 4648, section 4) between bytes and text held as bytes, without line breaks.
    class QV_EXPORT_API Base64Encoder
    {
    public:
        Base64Encoder() = default;
        Base64Encoder(const Base64Encoder&) = default;
        Base64Encoder& operator=(const Base64Encoder&) { return *this; }

        // The Base64 text of the bytes, exactly its length (no NUL behind it).
        static qvMemory::Buffer encode(const qvMemory::BufferView<unsigned char>& bytes);
        // The bytes of a Base64 text; padding may be left out. A character outside the alphabet gives an
        // empty Buffer and a logged message.
        static qvMemory::Buffer decode(const qvMemory::BufferView<unsigned char>& text);
    };
}
