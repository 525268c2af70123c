// libFuzzer entry of the DDS decoder.
#include "DecodeUnderLayouts.h"

#include <QuenvarImages/dds/DdsEncoder.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return qvImagesFuzz::decodeUnderLayouts(data, size, qvImages::DdsEncoder::decode);
}
