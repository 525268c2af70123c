/*
 * Asks each model decoder in turn whether it recognises the bytes and hands them to the first that
 * does, with that decoder's own options.
 */
#include <QuenvarGraphics/meshes/MeshCompositeEncoder.h>

namespace qvGraphics
{
    namespace
    {
        using Test = bool (*)(qvMemory::BufferView<unsigned char>);
        constexpr Test TESTS[] = {&GltfEncoder::canDecode, &ObjEncoder::canDecode};
    }

    bool CompositeEncoder::canDecode(const qvMemory::BufferView<unsigned char>& data)
    {
        for (Test test : TESTS)
            if (test(data))
                return true;
        return false;
    }

    DecodedData CompositeEncoder::decode(const qvMemory::BufferView<unsigned char>& data,
                                         const CompositeDecodeOptions& options)
    {
        // A decoder added to TESTS needs a branch here too, or canDecode would accept data for
        // which this returns an empty result.
        if (GltfEncoder::canDecode(data))
            return GltfEncoder::decode(data, options._gltfOptions);
        if (ObjEncoder::canDecode(data))
            return ObjEncoder::decode(data, options._objOptions);
        return DecodedData();
    }
}
