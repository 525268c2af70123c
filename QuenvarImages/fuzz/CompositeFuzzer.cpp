// libFuzzer entry of the composite decoder, which hands the input to the first codec that recognises it.
#include "DecodeUnderLayouts.h"

#include <QuenvarImages/CompositeEncoder.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return qvImagesFuzz::decodeUnderLayouts(data, size, qvImages::CompositeEncoder::decode);
}
