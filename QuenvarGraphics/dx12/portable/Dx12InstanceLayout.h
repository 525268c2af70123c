#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    class Shader;

    namespace dx12
    {
        // How one instance slot reaches the vertex stage.
        enum INSTANCE_SLOT_KIND : uint32_t
        {
            // Read by no input element.
            NO_INSTANCE_ELEMENT = 0,
            // One R32G32B32A32_FLOAT element, 16 bytes.
            FOUR_FLOATS_ELEMENT = 1,
            // Four R32G32B32A32_FLOAT rows under indices 0 to 3, 64 bytes.
            MATRIX_ELEMENT = 2
        };

        struct Dx12InstanceLayoutEntry
        {
            INSTANCE_SLOT_KIND kind = NO_INSTANCE_ELEMENT;
            qvMemory::String semanticName;
            // Bytes the slot fills in each instance, whatever its kind: the elements after a slot that no
            // element reads still start after its bytes.
            uint32_t byteSize = 0;

            bool operator==(const Dx12InstanceLayoutEntry& other) const
            {
                return kind == other.kind && byteSize == other.byteSize && semanticName == other.semanticName;
            }
        };

        // One entry per instance slot of a shader, in slot order. The pipeline-state cache and the input-layout
        // cache tell layouts apart by the hash alone.
        struct Dx12InstanceLayout
        {
            std::vector<Dx12InstanceLayoutEntry> entries;
            uint64_t hash = 0;
        };

        // World matrices take a matrix; a custom value of 16 bytes four floats and one of 64 a matrix; any other
        // custom size and any slot of no type are read by no element.
        QV_GRAPHICS_API Dx12InstanceLayout buildInstanceLayout(const Shader& shader);
    }
}
