#pragma once

#include <QuenvarMemory/String.h>

#include <cstddef>

namespace qvGraphics
{
    namespace dx12
    {
        // The text a compiler or serialiser hands back in a blob, which is not always terminated: it ends at
        // the blob's size or its first zero byte. Empty without a blob.
        template <class Blob>
        qvMemory::String textOfBlob(Blob* blob)
        {
            if (blob == nullptr)
                return qvMemory::String();
            const char* text = static_cast<const char*>(blob->GetBufferPointer());
            size_t length = 0;
            while (length < blob->GetBufferSize() && text[length] != '\0')
                ++length;
            return qvMemory::String(text, length);
        }
    }
}
