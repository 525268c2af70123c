// libFuzzer entry of the BMP decoder.
#include "DecodeUnderLayouts.h"

#include <QuenvarImages/bmp/BmpEncoder.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return qvImagesFuzz::decodeUnderLayouts(data, size, qvImages::BmpEncoder::decode);
}
