/*
 * Reduces a shader's instance memory slots to a list of entries and one hash over them.
 * buildInstanceLayout visits the slots in order, entryOf classifies each by type and size, and
 * hashOf digests the entry, which is then folded into the layout's hash. A shader without slots
 * gives no entries and a hash of 0.
 */
#include <QuenvarGraphics/dx12/portable/Dx12InstanceLayout.h>

#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/dx12/portable/Dx12HashSteps.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            constexpr uint32_t fourFloatsBytes = 16;
            constexpr uint32_t matrixBytes = 64;

            Dx12InstanceLayoutEntry entryOf(const ShaderInstanceMemorySlot& slot)
            {
                Dx12InstanceLayoutEntry entry;
                entry.byteSize = slot.getDataSize();
                switch (slot.getType())
                {
                case ShaderInstanceMemorySlot::WORLD_MATRIX:
                    entry.kind = MATRIX_ELEMENT;
                    entry.semanticName = "WORLD_MATRIX";
                    break;
                case ShaderInstanceMemorySlot::WORLD_MATRIX_INV_TRANSPOSE:
                    entry.kind = MATRIX_ELEMENT;
                    entry.semanticName = "WORLD_MATRIX_INVERSE_TRANSPOSE";
                    break;
                case ShaderInstanceMemorySlot::CUSTOM:
                    // A custom slot of 12 or 32 bytes matches neither size and gets no element,
                    // but its byteSize is already set and still moves the offsets of later slots.
                    entry.kind = entry.byteSize == fourFloatsBytes ? FOUR_FLOATS_ELEMENT
                                 : entry.byteSize == matrixBytes   ? MATRIX_ELEMENT
                                                                   : NO_INSTANCE_ELEMENT;
                    entry.semanticName = slot.getSemanticName();
                    break;
                default:
                    // The kind stays at its default, NO_INSTANCE_ELEMENT, yet this name still
                    // enters the layout's hash.
                    entry.semanticName = "NO_SEMANTIC";
                    break;
                }
                return entry;
            }

            uint64_t hashOf(const Dx12InstanceLayoutEntry& entry)
            {
                // The name is hashed by its text; the raw bytes of the whole entry would bring in
                // the string object's own representation, and equal entries could then differ.
                uint64_t hash = fnv1a(fnv1aOffset, entry.semanticName);
                hash = fnv1aBytes(hash, &entry.kind, sizeof(entry.kind));
                return fnv1aBytes(hash, &entry.byteSize, sizeof(entry.byteSize));
            }
        }

        Dx12InstanceLayout buildInstanceLayout(const Shader& shader)
        {
            Dx12InstanceLayout layout;
            for (unsigned int i = 0; i < shader.getInstanceMemorySlotCount(); ++i)
            {
                layout.entries.push_back(entryOf(*shader.getInstanceMemorySlotReadOnly(i)));
                // The fold depends on the running value, so slot order counts as well as content.
                layout.hash = combineHash(layout.hash, hashOf(layout.entries.back()));
            }
            return layout;
        }
    }
}
