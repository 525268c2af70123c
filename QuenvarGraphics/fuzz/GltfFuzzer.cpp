// libFuzzer entry: every input is decoded as a glTF model (JSON text or binary container); the sanitizers
// report what goes wrong, and the decode-time guard a decode slower than the input warrants. External files
// are looked up in an empty folder name, so only the input is read.
#include "DecodeTimeGuard.h"

#include <QuenvarGraphics/meshes/GltfEncoder.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvGraphics::GltfDecodeOptions options;
    options._sourceFolder = "/nonexistent-fuzz-folder";
    qvGraphicsFuzz::decodeWithinTime(size, [&] {
        qvGraphics::GltfEncoder::decode(qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(data), size), options);
    });
    return 0;
}
