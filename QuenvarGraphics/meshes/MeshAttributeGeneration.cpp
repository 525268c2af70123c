/*
 * Turns a request for vertex normals, binormals or tangents into one call of the matching kernel
 * instance. The public functions derive strides and counts, check the views, and pack addresses
 * and formats into one call record. That record then passes through a chain of templates that
 * fixes the output, position, texture-coordinate and index types one after the other. Indexed
 * meshes have their indices checked before anything is written, and run on one thread or several;
 * meshes without indices are generated flat. The dispatch functions enter the same chain with
 * ready-made values and skip the view checks, so their callers must have made them.
 */
#include <QuenvarGraphics/meshes/MeshUtils.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/meshes/MeshAttributeKernels.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/resources/TextureUtils.h>

#include <cstring>
#include <string>
#include <type_traits>

namespace qvGraphics
{
    using namespace MeshAttributeKernels;

    namespace
    {
        void logAttributeGeneration(const std::string& message)
        {
            LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()),
                                             qvMemory::StringView("MeshUtils"));
        }

        // The string is built from pointer and length, so the name need not end in a null
        // character.
        std::string formatName(FORMAT format)
        {
            const qvMemory::StringView name = StructToString::getFormatString(format);
            return std::string(name.getData(), name.getSize());
        }

        // Every format but this one is treated as 32-bit floats, both in the byte counts below and
        // in the choice of component reader, so the two have to change together.
        bool isHalf(FORMAT format) { return format == R16G16B16A16_FLOAT; }

        // Bytes the kernels read of one position and one texture coordinate.
        uint32_t positionBytes(FORMAT format) { return isHalf(format) ? 6 : 12; }
        uint32_t texCoordBytes(FORMAT format) { return isHalf(format) ? 4 : 8; }
        // A half output counts its fourth component, because the kernels write w = 1 beside x, y
        // and z: 4 * 2 = 8 bytes. A float output writes three floats and leaves whatever follows
        // them alone.
        uint32_t outputBytes(FORMAT format) { return isHalf(format) ? 8 : 12; }

        // Whether `count` elements of `element` bytes, `stride` apart from `offset`, end inside `size` bytes.
        bool fits(uint64_t size, uint64_t offset, uint64_t count, uint64_t stride, uint64_t element)
        {
            // The last element needs only its own bytes, not a whole stride: 3 vertices of 12
            // bytes at offset 12 and stride 32 end at 12 + 64 + 12 = 88, which fits in 96. A count
            // of zero is settled first because `count - 1` would wrap around. The 64-bit
            // parameters keep the product of a 32-bit count and stride from overflowing.
            return count == 0 || offset + (count - 1) * stride + element <= size;
        }

        std::string strideMessage(const char* what, size_t size, uint32_t stride, uint32_t count)
        {
            return std::string("Requesting to compute attribute data ") + what + " of size " + std::to_string(size) +
                   " while the specified stride is " + std::to_string(stride) + ", for " + std::to_string(count) +
                   " vertices (" + std::to_string(uint32_t(count * stride)) +
                   " bytes). This would go past allocated memory. Aborting.";
        }

        std::string offsetMessage(const char* what, size_t size, uint32_t offset)
        {
            return std::string("Requesting to compute attribute data ") + what + " of size " + std::to_string(size) +
                   " while the specified offset is " + std::to_string(offset) +
                   " which would go past allocated memory. Aborting.";
        }

        // All that the template chain needs to choose and feed a kernel. `outputFormat` only sizes
        // an output element when threads are considered; what is written depends on the `Output`
        // template argument, so whoever fills this in must keep the two in agreement.
        struct Call
        {
            FORMAT outputFormat;
            FORMAT positionFormat;
            FORMAT texCoordFormat;
            INDEX_FORMAT indexFormat;
            Streams streams;
        };

        // The bytes a stream's `count` elements cover.
        struct Span
        {
            uintptr_t start;
            uintptr_t end;

            // The ends are exclusive, so spans that merely touch do not overlap: bytes 0 to 48 and
            // 48 to 96 are apart.
            bool overlaps(const Span& other) const { return start < other.end && other.start < end; }
        };

        // The last element contributes its own bytes only, as in `fits`: 10 elements of 12 bytes
        // at stride 32 cover 9 * 32 + 12 = 300 bytes. With no elements the span is empty and
        // `count - 1` is never formed.
        Span spanOf(const unsigned char* start, uint32_t count, size_t stride, size_t element)
        {
            const uintptr_t at = reinterpret_cast<uintptr_t>(start);
            return {at, count == 0 ? at : at + (count - 1) * stride + element};
        }

        // Whether the output shares no byte with an input stream of `element` bytes a vertex: apart in memory,
        // or interleaved in one vertex buffer with the same stride, their bytes side by side in every vertex.
        bool apartFrom(const Streams& s, uint32_t outputElement, const unsigned char* input, uint32_t inputStride,
                       uint32_t element)
        {
            if (!spanOf(s.output, s.vertexCount, s.outputStride, outputElement)
                     .overlaps(spanOf(input, s.vertexCount, inputStride, element)))
                return true;
            // With different strides the two streams drift against each other from vertex to
            // vertex, so one comparison within a stride proves nothing. The answer is the cautious
            // one.
            if (inputStride != s.outputStride)
                return false;
            // Where the input's bytes start in the stride that begins at the output's.
            const intptr_t stride = intptr_t(inputStride);
            const intptr_t difference = reinterpret_cast<intptr_t>(input) - reinterpret_cast<intptr_t>(s.output);
            // The remainder of a negative number is negative in C++, hence the added stride. With
            // a stride of 32, positions at byte 0 and the output at byte 16, the difference is -16
            // and the shift 16. A 12-byte output ends before that, and 16 bytes of position end
            // exactly at 32, so they are apart. With the output at byte 12 the shift is 20, and 20
            // + 16 passes 32, so they are not.
            const intptr_t shift = (difference % stride + stride) % stride;
            return shift >= intptr_t(outputElement) && shift + intptr_t(element) <= stride;
        }

        // Threads may share a generation only when every vertex's output is apart from every other's and from
        // the inputs, so that no pass reads or writes what another writes. Positions may be read four bytes
        // past their end.
        AttributePasses passesFor(const Call& call, uint32_t usedIndices, bool readsTexCoords)
        {
            // The order of the tests below matters: an output stride of at least one element is
            // required first, so `apartFrom`, which takes a remainder by that stride once the
            // input's equals it, never divides by zero. Normals skip the texture coordinates,
            // whose stream may be null.
            const Streams& s = call.streams;
            const uint32_t element = outputBytes(call.outputFormat);
            const bool apart =
                s.outputStride >= element &&
                apartFrom(s, element, s.positions, s.positionStride, positionBytes(call.positionFormat) + 4) &&
                (!readsTexCoords || apartFrom(s, element, s.texCoords, s.texCoordStride, texCoordBytes(call.texCoordFormat)));
            return apart ? AttributePasses::forTriangles(usedIndices / 3) : AttributePasses();
        }

        // One flag gathered over all indices (a loop without branches, which the compiler vectorises); only a
        // bad buffer is searched again for the index to name.
        template <class Index>
        bool indicesInRange(const Index* indices, uint32_t used, uint32_t vertexCount)
        {
            // With no indices the loop does not run and the buffer counts as in range.
            uint32_t outside = 0;
            for (uint32_t i = 0; i < used; ++i)
                outside |= uint32_t(uint32_t(indices[i]) >= vertexCount);
            if (outside == 0)
                return true;
            // This search needs no end test: the flag has shown that an index outside exists among
            // the first `used`. Calling it without that knowledge would run past the buffer.
            uint32_t first = 0;
            while (uint32_t(indices[first]) < vertexCount)
                ++first;
            logAttributeGeneration("Requesting to compute attribute data with an index buffer that refers to vertex " +
                std::to_string(indices[first]) + " while there are only " + std::to_string(vertexCount) +
                " vertices. Aborting.");
            return false;
        }

        // Large meshes are generated on several threads, which check the indices as they go; small ones on
        // the calling thread after one check.
        template <class Attribute, class Output, class Position, class TexCoord, class Index>
        void generateWithIndices(const Call& call)
        {
            const Streams& s = call.streams;
            const Index* const indices = static_cast<const Index*>(s.indices);
            // A trailing incomplete triangle is dropped: 8 indices give 6. The leftover indices
            // are neither checked nor used.
            const uint32_t used = s.indexCount - s.indexCount % 3;
            const AttributePasses passes = passesFor(call, used, Attribute::READS_TEX_COORDS);
            // The kernels use an index as an address without testing it, so on this path the check
            // must come before the generation. When it fails, the output keeps what it held.
            if (passes.getThreadCount() == 1)
            {
                if (indicesInRange(indices, used, s.vertexCount))
                    generateIndexed<Attribute, Output, Position, TexCoord, Index>(s, used);
                return;
            }
            // The passes refuse an index outside the vertices without naming it: the check names it in the logAttributeGeneration.
            if (!generateInPasses<Attribute, Output, Position, TexCoord, Index>(s, used, passes))
                indicesInRange(indices, used, s.vertexCount);
        }

        template <class Attribute, class Output, class Position, class TexCoord>
        void runWithIndices(const Call& call)
        {
            // Without indices every three consecutive vertices form a triangle and take its vector
            // directly, so there is nothing to sum and no index to check.
            if (call.streams.indices == nullptr)
                return generateFlat<Attribute, Output, Position, TexCoord>(call.streams);
            // The width chosen here must agree with the one `derive` divides the index buffer's
            // size by; otherwise the index count would not describe the elements read.
            switch (call.indexFormat)
            {
            case UINT32:
                return generateWithIndices<Attribute, Output, Position, TexCoord, uint32_t>(call);
            case UINT16:
                return generateWithIndices<Attribute, Output, Position, TexCoord, uint16_t>(call);
            default:
                return generateWithIndices<Attribute, Output, Position, TexCoord, uint8_t>(call);
            }
        }

        template <class Attribute, class Output, class Position>
        void runWithTexCoords(const Call& call)
        {
            // Normals get a reader that touches no memory, since `computeInPlace` leaves their
            // texture-coordinate pointer null. It also gives them a single instance whatever the
            // texture-coordinate format is.
            if constexpr (std::is_same_v<Attribute, NormalVector>)
                runWithIndices<Attribute, Output, Position, NoComponents>(call);
            else if (isHalf(call.texCoordFormat))
                runWithIndices<Attribute, Output, Position, HalfComponents>(call);
            else
                runWithIndices<Attribute, Output, Position, FloatComponents>(call);
        }

        // The routine chooser: warns about formats it cannot read as such, then picks the instance.
        template <class Attribute, class Output>
        void run(const Call& call)
        {
            // An unknown format is only warned about. The call goes on and reads it as 32-bit
            // floats, because `isHalf` is false for it.
            const FORMAT p = call.positionFormat, t = call.texCoordFormat;
            if (p != R32G32B32A32_FLOAT && p != R32G32B32_FLOAT && p != R16G16B16A16_FLOAT)
                logAttributeGeneration("Computing an attribute for an unknown position format (" + formatName(p) +
                    "), results may be incorrect.");
            // Two-component floats are accepted here and not for positions, because the kernels
            // read only u and v of a texture coordinate but x, y and z of a position.
            if (t != R32G32B32A32_FLOAT && t != R32G32B32_FLOAT && t != R16G16B16A16_FLOAT && t != R32G32_FLOAT)
                logAttributeGeneration("Computing an attribute for an unknown texture coordinate format (" + formatName(t) +
                    "), results may be incorrect.");
            if (isHalf(p))
                runWithTexCoords<Attribute, Output, HalfComponents>(call);
            else
                runWithTexCoords<Attribute, Output, FloatComponents>(call);
        }

        // The values a request derives: starts, strides, counts and sign.
        struct Derived
        {
            uint32_t positionOffset;
            uint32_t texCoordOffset;
            uint32_t positionStride;
            uint32_t texCoordStride;
            uint32_t vertexCount;
            uint32_t indexCount;
            // Multiplies each triangle's unit vector before it is added or written, so -1 flips
            // the result.
            float sign;
        };

        // Fills in what the request leaves open. For 12-byte positions and 8-byte texture
        // coordinates in one shared buffer, with automatic offset and zero strides, texture
        // coordinates start at 12 and both strides are 20, so 240 bytes hold 12 vertices. In
        // separate buffers each stream starts at 0 and is tightly packed.
        Derived derive(const AttributeGenerationInfo& info, bool usesTexCoords)
        {
            const uint32_t P = TextureUtils::getFormatByteSize(info._positionAttribute._format);
            const uint32_t T = TextureUtils::getFormatByteSize(info._texCoordAttribute._format);
            // The same data pointer in both views is taken to mean interleaved vertices. For
            // normals this stays false, so a zero position stride then means tightly packed
            // positions even if the views share a buffer.
            const bool shared = usesTexCoords && info._positionData.getData() != nullptr &&
                                info._positionData.getData() == info._texCoordData.getData();
            const uint32_t automatic = MeshInputLayoutAttribute::AUTOMATIC_OFFSET;
            Derived d;
            d.positionOffset = info._positionAttribute._offset == automatic ? 0 : info._positionAttribute._offset;
            d.texCoordOffset = info._texCoordAttribute._offset != automatic ? info._texCoordAttribute._offset
                               : shared                                     ? P
                                                                            : 0;
            d.positionStride = info._positionStride != 0 ? info._positionStride : shared ? P + T : P;
            d.texCoordStride = info._texCoordStride != 0 ? info._texCoordStride : shared ? P + T : T;
            // The quotient rounds down and does not subtract the position offset; an offset that
            // pushes the last vertex past the end is caught later by `validateInputBuffers`. A
            // format of size zero with no stride given yields no vertices instead of a division by
            // zero.
            d.vertexCount = d.positionStride != 0 ? uint32_t(info._positionData.getSize() / d.positionStride) : 0;
            const size_t indexWidth = info._indexFormat == UINT16 ? 2 : info._indexFormat == UINT8 ? 1 : 4;
            d.indexCount = uint32_t(info._indexData.getSize() / indexWidth);
            d.sign = info._frontCcw ? 1.0f : -1.0f;
            return d;
        }

        template <class Attribute>
        void computeInPlace(const AttributeGenerationInfo& info, AttributeGenerationOutput& output)
        {
            constexpr bool usesTexCoords = !std::is_same_v<Attribute, NormalVector>;
            const Derived d = derive(info, usesTexCoords);
            // Both kinds of destination become one view here, so the checks and the address
            // arithmetic below need no further distinction.
            const qvMemory::BufferView<unsigned char> bytes =
                output._useBufferView ? output._bufferView
                                      : qvMemory::BufferView<unsigned char>(output._buffer.getData(), output._buffer.getSize());
            const uint32_t outputStride = output._stride != 0 ? output._stride : TextureUtils::getFormatByteSize(output._format);
            // Both checks come before any address is formed, and a failure returns with the output
            // untouched. The element size passed here is what the kernel chosen at the end writes
            // per vertex: 8 bytes for half output, 12 for float.
            if (!MeshUtils::validateOutputBuffer(bytes, d.vertexCount, output._offset, outputStride, outputBytes(output._format)))
                return;
            if (!MeshUtils::validateInputBuffers(info, d.vertexCount, d.positionOffset, d.positionStride, usesTexCoords,
                                                 d.texCoordOffset, d.texCoordStride))
                return;

            Call call;
            call.outputFormat = output._format;
            call.positionFormat = info._positionAttribute._format;
            call.texCoordFormat = info._texCoordAttribute._format;
            call.indexFormat = info._indexFormat;
            call.streams.positions = info._positionData.getData() + d.positionOffset;
            call.streams.texCoords = usesTexCoords ? info._texCoordData.getData() + d.texCoordOffset : nullptr;
            // The null pointer is the signal for flat generation further down, so an empty index
            // view must not pass on whatever pointer it holds.
            call.streams.indices = info._indexData.empty() ? nullptr : info._indexData.getData();
            call.streams.output = bytes.getData() + output._offset;
            call.streams.positionStride = d.positionStride;
            call.streams.texCoordStride = d.texCoordStride;
            call.streams.outputStride = outputStride;
            call.streams.vertexCount = d.vertexCount;
            call.streams.indexCount = d.indexCount;
            call.streams.sign = d.sign;
            // The output type is fixed here by the same `isHalf` test that sized the elements for
            // validation. A format that is not half gets three floats per vertex, and wider
            // elements keep their remaining bytes.
            if (isHalf(output._format))
                run<Attribute, HalfOutput>(call);
            else
                run<Attribute, FloatOutput>(call);
        }

        template <class Attribute>
        AttributeGenerationOutput computeReturning(const AttributeGenerationInfo& info)
        {
            constexpr bool usesTexCoords = !std::is_same_v<Attribute, NormalVector>;
            const uint32_t stride = info._positionStride != 0 ? info._positionStride
                                                              : TextureUtils::getFormatByteSize(info._positionAttribute._format);
            const uint32_t count = stride != 0 ? uint32_t(info._positionData.getSize() / stride) : 0;
            const Derived d = derive(info, usesTexCoords);
            AttributeGenerationOutput output;
            if (!MeshUtils::validateInputBuffers(info, count, d.positionOffset, stride, usesTexCoords, d.texCoordOffset,
                                                 d.texCoordStride))
                return output;
            // The product is taken in `size_t`, so a large vertex count does not wrap in 32 bits
            // where `size_t` is wider.
            output._buffer = qvMemory::Buffer(size_t(count) * 12);
            // Not every vertex is sure to be written. Flat generation of 8 vertices covers 0 to 5
            // and leaves 6 and 7, and a refused index buffer leaves all of them; the clearing
            // makes those read as zero vectors.
            std::memset(output._buffer.getData(), 0, output._buffer.getSize());
            output._format = R32G32B32_FLOAT;
            output._stride = 12;
            // The in-place path runs its own validation again, this time including the new buffer.
            // If it refuses, the caller receives the zeroed buffer.
            computeInPlace<Attribute>(info, output);
            return output;
        }

        Call makeCall(FORMAT outputFormat, FORMAT positionFormat, FORMAT texCoordFormat, INDEX_FORMAT indexFormat,
                      const unsigned char* positions, const unsigned char* texCoords, const unsigned char* indices,
                      unsigned char* output, uint32_t positionStride, uint32_t texCoordStride, uint32_t outputStride,
                      uint32_t vertexCount, uint32_t indexCount, float sign)
        {
            // The initialisers are positional, so their order must follow the fields of `Call` and
            // `Streams`. Several neighbours share a type, and the compiler would accept them
            // swapped.
            return Call{outputFormat,
                        positionFormat,
                        texCoordFormat,
                        indexFormat,
                        Streams{positions, texCoords, indices, output, positionStride, texCoordStride, outputStride,
                                vertexCount, indexCount, sign}};
        }
    }

    bool MeshUtils::validateInputBuffers(const AttributeGenerationInfo& info, uint32_t vertexCount, uint32_t positionOffset,
                                         uint32_t positionStride, bool requireTexCoords, uint32_t texCoordOffset,
                                         uint32_t texCoordStride)
    {
        const size_t size = info._positionData.getSize();
        // This also refuses an empty buffer, since any offset is at least 0. Past this point the
        // offset lies inside the buffer, and the next test covers the vertices that follow from
        // it.
        if (positionOffset >= size)
        {
            logAttributeGeneration(offsetMessage("from position buffer", size, positionOffset));
            return false;
        }
        // Only the bytes the kernels read of a position count, 6 or 12, so the last vertex may
        // lack a fourth component.
        if (!fits(size, positionOffset, vertexCount, positionStride, positionBytes(info._positionAttribute._format)))
        {
            logAttributeGeneration(strideMessage("from position buffer", size, positionStride, vertexCount));
            return false;
        }
        if (!requireTexCoords)
            return true;
        const size_t texSize = info._texCoordData.getSize();
        // An empty buffer is reported with offset 0, because a derived offset would be misleading
        // when there is no data at all.
        if (texSize == 0 || texCoordOffset >= texSize)
        {
            logAttributeGeneration(offsetMessage("from texture coords buffer", texSize, texSize == 0 ? 0 : texCoordOffset));
            return false;
        }
        if (!fits(texSize, texCoordOffset, vertexCount, texCoordStride, texCoordBytes(info._texCoordAttribute._format)))
        {
            logAttributeGeneration(strideMessage("from texture coords buffer", texSize, texCoordStride, vertexCount));
            return false;
        }
        return true;
    }

    // Compares sizes only. The caller supplies the element size, which must be the number of bytes
    // the chosen kernel writes for a vertex.
    bool MeshUtils::validateOutputBuffer(const qvMemory::BufferView<unsigned char>& output, uint32_t vertexCount,
                                         uint32_t offset, uint32_t stride, uint32_t elementSize)
    {
        const size_t size = output.getSize();
        if (offset >= size)
        {
            logAttributeGeneration(offsetMessage("into a buffer", size, offset));
            return false;
        }
        if (!fits(size, offset, vertexCount, stride, elementSize))
        {
            logAttributeGeneration(strideMessage("into a buffer", size, stride, vertexCount));
            return false;
        }
        return true;
    }

// Defines an entry point for one attribute and output type. It hands its arguments straight to the
// template chain: offsets must already be in the pointers, and zero strides are not replaced.
// Index values are still checked, and null `indices` still selects flat generation.
#define QV_MESH_DISPATCH(NAME, ATTRIBUTE, OUTPUT, OUTPUT_FORMAT)                                                      \
    void MeshUtils::NAME(FORMAT positionFormat, FORMAT texCoordFormat, INDEX_FORMAT indexFormat,                    \
                         const unsigned char* positions, const unsigned char* texCoords, const unsigned char* indices, \
                         unsigned char* output, uint32_t positionStride, uint32_t texCoordStride,                    \
                         uint32_t outputStride, uint32_t vertexCount, uint32_t indexCount, float sign)               \
    {                                                                                                                 \
        run<ATTRIBUTE, OUTPUT>(makeCall(OUTPUT_FORMAT, positionFormat, texCoordFormat, indexFormat, positions,       \
                                        texCoords, indices, output, positionStride, texCoordStride, outputStride,    \
                                        vertexCount, indexCount, sign));                                             \
    }

    // In each row the output type and the format have to match, half with half and float with
    // float, because the format decides how many bytes per vertex are assumed when threads are
    // considered.
    QV_MESH_DISPATCH(dispatchNormalsHalfOutput, NormalVector, HalfOutput, R16G16B16A16_FLOAT)
    QV_MESH_DISPATCH(dispatchNormalsFloatOutput, NormalVector, FloatOutput, R32G32B32_FLOAT)
    QV_MESH_DISPATCH(dispatchBinormalsHalfOutput, BinormalVector, HalfOutput, R16G16B16A16_FLOAT)
    QV_MESH_DISPATCH(dispatchBinormalsFloatOutput, BinormalVector, FloatOutput, R32G32B32_FLOAT)
    QV_MESH_DISPATCH(dispatchTangentsHalfOutput, TangentVector, HalfOutput, R16G16B16A16_FLOAT)
    QV_MESH_DISPATCH(dispatchTangentsFloatOutput, TangentVector, FloatOutput, R32G32B32_FLOAT)
#undef QV_MESH_DISPATCH

    AttributeGenerationOutput MeshUtils::computeNormals(const AttributeGenerationInfo& info)
    {
        return computeReturning<NormalVector>(info);
    }
    // Writes to the destination the caller describes, in half or float precision, whereas the
    // returning form produces packed 32-bit floats.
    void MeshUtils::computeNormals(const AttributeGenerationInfo& info, AttributeGenerationOutput& output)
    {
        computeInPlace<NormalVector>(info, output);
    }
    AttributeGenerationOutput MeshUtils::computeBinormals(const AttributeGenerationInfo& info)
    {
        // Needs texture coordinates, and validation refuses the request without them. A triangle
        // whose texture-coordinate edges are nearly parallel contributes nothing, so a vertex
        // reached only by such triangles ends as (0, 0, 0).
        return computeReturning<BinormalVector>(info);
    }
    void MeshUtils::computeBinormals(const AttributeGenerationInfo& info, AttributeGenerationOutput& output)
    {
        computeInPlace<BinormalVector>(info, output);
    }
    AttributeGenerationOutput MeshUtils::computeTangents(const AttributeGenerationInfo& info)
    {
        return computeReturning<TangentVector>(info);
    }
    // Takes the same path as the binormals and differs only in the kernel's direction formula, so
    // it has the same demands on the input views.
    void MeshUtils::computeTangents(const AttributeGenerationInfo& info, AttributeGenerationOutput& output)
    {
        computeInPlace<TangentVector>(info, output);
    }
}
