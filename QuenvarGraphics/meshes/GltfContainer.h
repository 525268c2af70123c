#pragma once

#include <QuenvarMemory/BufferView.h>

namespace qvGraphics
{
    // The two chunks of a binary glTF container.
    struct GltfContainerChunks
    {
        qvMemory::ByteView json;
        qvMemory::ByteView binary;
    };

    // Checks the container's header, chunk layout and version, logging the first fault found; on success
    // the chunks view into the data.
    bool readGltfContainer(const qvMemory::ByteView& data, GltfContainerChunks& chunks);
}
