#pragma once

#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    // One output element of a stage whose results are streamed into a buffer: which stream, which semantic,
    // which components of it, and which output buffer slot receives them.
    struct StreamOutputDescriptor
    {
        unsigned int stream = 0;
        qvMemory::String semantic;
        unsigned int semanticIndex = 0;
        unsigned int startComponent = 0;
        unsigned int componentCount = 0;
        unsigned int outputSlot = 0;
    };
}
