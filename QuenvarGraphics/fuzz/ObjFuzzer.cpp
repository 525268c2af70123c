// libFuzzer entry: the input is decoded as OBJ text, and also read as the MTL library of a fixed OBJ text, so
// that both readers see every input; the sanitizers report what goes wrong, and the decode-time guard a
// decode slower than the input warrants. The library is written into a folder of the process's own, so that
// two runs at once do not share it.
#include "DecodeTimeGuard.h"

#include <QuenvarGraphics/meshes/ObjEncoder.h>

#include <testSupport/FuzzScratchFolder.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const qvTestSupport::FuzzScratchFolder folder("QuenvarObjFuzzer");
    static const std::string folderPath = folder.path();
    qvGraphics::ObjDecodeOptions options;
    options._sourceFolder = folderPath.c_str();
    qvGraphicsFuzz::decodeWithinTime(size, [&] {
        qvGraphics::ObjEncoder::decode(qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(data), size), options);
    });

    folder.write("fuzz.mtl", reinterpret_cast<const char*>(data), size);
    static std::string text = "# fuzz\nmtllib fuzz.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nusemtl a\nf 1/1 2/1 3/1\n";
    qvGraphicsFuzz::decodeWithinTime(size, [&] {
        qvGraphics::ObjEncoder::decode(
            qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(text.data()), text.size()), options);
    });
    return 0;
}
