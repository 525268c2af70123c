// libFuzzer entry: the input is decoded as OBJ text, and also read as the MTL library of a fixed OBJ text, so
// that both readers see every input; the sanitizers report what goes wrong.
#include <QuenvarGraphics/meshes/ObjEncoder.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvGraphics::ObjDecodeOptions options;
    options._sourceFolder = "/tmp/QuenvarObjFuzzer";
    qvGraphics::ObjEncoder::decode(qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(data), size), options);

    static const bool folderMade = std::system("mkdir -p /tmp/QuenvarObjFuzzer") == 0;
    if (!folderMade)
        return 0;
    if (FILE* library = std::fopen("/tmp/QuenvarObjFuzzer/fuzz.mtl", "wb"))
    {
        std::fwrite(data, 1, size, library);
        std::fclose(library);
    }
    static std::string text = "# fuzz\nmtllib fuzz.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nusemtl a\nf 1/1 2/1 3/1\n";
    qvGraphics::ObjEncoder::decode(
        qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(text.data()), text.size()), options);
    return 0;
}
