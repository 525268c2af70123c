/*
 * Picks a decoder for file data from a fixed table of slots, which registration objects fill from
 * their constructors. Both public methods search it in slot order, so the slot number, not the
 * order of registration, decides which codec is asked first.
 */
#include <QuenvarImages/CompositeEncoder.h>

namespace qvImages
{
    namespace
    {
        struct CodecEntry
        {
            CanDecodeFunction canDecode;
            DecodeFunction decode;
        };

        // Zero-initialised before any registration runs, whatever the order of the library's source files.
        CodecEntry g_codecs[CODEC_SLOT_COUNT];

        const CodecEntry* findDecoder(const qvMemory::BufferView<unsigned char>& data)
        {
            // A slot without a registration still holds null pointers and is skipped.
            for (const CodecEntry& entry : g_codecs)
                if (entry.canDecode != nullptr && entry.decode != nullptr && entry.canDecode(data))
                    return &entry;
            return nullptr;
        }
    }

    CodecRegistration::CodecRegistration(CODEC_SLOT slot, CanDecodeFunction canDecode, DecodeFunction decode)
    {
        // Registering a slot again replaces its earlier entry.
        if (slot < CODEC_SLOT_COUNT)
            g_codecs[slot] = CodecEntry{canDecode, decode};
    }

    bool CompositeEncoder::canDecode(const qvMemory::BufferView<unsigned char>& data)
    {
        return findDecoder(data) != nullptr;
    }

    Image CompositeEncoder::decode(const qvMemory::BufferView<unsigned char>& data, const AlignmentDescriptor& layout)
    {
        const CodecEntry* entry = findDecoder(data);
        return entry != nullptr ? entry->decode(data, layout) : Image();
    }
}
