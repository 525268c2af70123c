// libFuzzer entry: every input is decoded under a few layouts; the sanitizers report what goes wrong.
#include <QuenvarImages/dds/DdsEncoder.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qvMemory::BufferView<unsigned char> view(const_cast<unsigned char*>(data), size);
    const qvImages::AlignmentDescriptor layouts[] = {
        {1, 1, 0, false, false}, {4, 1, 1, true, true}, {256, 4, 2, true, true}};
    for (const qvImages::AlignmentDescriptor& layout : layouts)
        qvImages::DdsEncoder::decode(view, layout);
    return 0;
}
