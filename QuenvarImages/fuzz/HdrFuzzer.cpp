// libFuzzer entry of the HDR decoder.
#include "DecodeUnderLayouts.h"

#include <QuenvarImages/hdr/HdrEncoder.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return qvImagesFuzz::decodeUnderLayouts(data, size, qvImages::HdrEncoder::decode);
}
