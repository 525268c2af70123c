/*
 * Splits a binary glTF file held in memory into its JSON and BIN chunks without copying. Checks
 * run from the front of the data, each bounding the reads after it, so their order matters. The
 * views are assigned only once all checks pass, so a refusal leaves the caller's chunks untouched.
 */
#include <QuenvarGraphics/meshes/GltfContainer.h>

#include <QuenvarGraphics/LogManager.h>

#include <cstdint>

namespace qvGraphics
{
    namespace
    {
        // The tag bytes "JSON" (4A 53 4F 4E) as readLe32 returns them.
        constexpr uint32_t CHUNK_JSON = 0x4E4F534Au;
        constexpr uint32_t CHUNK_BIN = 0x004E4942u;
        constexpr const char* SOURCE = "GltfMeshDecoder";

        uint32_t readLe32(const unsigned char* bytes)
        {
            // Each byte is widened before its shift, as a byte of 0x80 or more shifted by 24 would
            // overflow a signed int.
            return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        }

        bool refuse(const char* message)
        {
            LogManager::getInstanceRef().log(qvMemory::StringView(message), qvMemory::StringView(SOURCE));
            return false;
        }
    }

    bool readGltfContainer(const qvMemory::ByteView& data, GltfContainerChunks& chunks)
    {
        const unsigned char* bytes = data.getData();
        const uint64_t size = data.getSize();
        if (size < 12)
            return refuse("Gltf file without complete header. Aborting.");
        if (readLe32(bytes + 8) != size)
            return refuse("Gltf file with a mismatching size hint compared to file size. Aborting.");
        // Every sum below is taken in 64 bits, so no length read from the file can wrap it.
        const uint64_t jsonLength = size >= 20 ? readLe32(bytes + 12) : 0;
        if (size < 20 || size < jsonLength + 20 || readLe32(bytes + 16) != CHUNK_JSON)
            return refuse("Gltf file providing an incorrect JSON chunk. Aborting.");
        const uint64_t binStart = jsonLength + 20;
        // The JSON check ensures size >= binStart, so this subtraction cannot wrap.
        if (size - binStart < 8)
            return refuse("Gltf file providing an incorrect BIN chunk. Aborting.");
        const uint64_t binLength = readLe32(bytes + binStart);
        // 28 is the 12-byte header plus two 8-byte chunk headers: 8 JSON and 4 BIN bytes need size
        // 40. Trailing bytes are refused.
        if (readLe32(bytes + binStart + 4) != CHUNK_BIN || size != jsonLength + binLength + 28)
            return refuse("Gltf file providing an incorrect BIN chunk. Aborting.");

        const uint32_t version = readLe32(bytes + 4);
        if (version == 1)
            return refuse("Gltf file is a Gltf1 file. This is not supported. Aborting.");
        if (version != 2)
            return refuse("Gltf file with an erroneous version. Aborting.");

        chunks.json = qvMemory::ByteView(bytes + 20, size_t(jsonLength));
        chunks.binary = qvMemory::ByteView(bytes + binStart + 8, size_t(binLength));
        return true;
    }
}
