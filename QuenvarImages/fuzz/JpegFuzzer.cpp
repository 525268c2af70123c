// libFuzzer entry of the JPEG decoder.
#include "DecodeUnderLayouts.h"

#include <QuenvarImages/jpeg/JpgEncoder.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return qvImagesFuzz::decodeUnderLayouts(data, size, qvImages::JpgEncoder::decode);
}
