// BMP and DDS decode and encode of 4096 x 4096 images, side by side with stb_image / stb_image_write on the
// same files where they read them, and with memcpy of the pixel bytes, in one run.
#include <QuenvarImages/bmp/BmpEncoder.h>
#include <QuenvarImages/dds/DdsEncoder.h>

#include "PatternImage.h"

#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <vector>

using namespace qvImages;

namespace
{
    // With 3 channels a row is 12288 bytes, a multiple of 4, so BMP rows need no padding. With 4
    // channels the pixels take 67108864 bytes, which fits the int sizes that stb uses.
    constexpr unsigned int kSize = 4096;

    // Every benchmark here gets its image through this call, so both sides of a comparison start
    // from the same arguments.
    Image makeImage(PIXEL_FORMAT format) { return qvImagesBenchmarks::makePatternImage(format, kSize, 13); }

    const AlignmentDescriptor kLayout{1, 1, ALPHA_MODE_KEEP, false, true};

    // Write callback for stb_image_write. The writer may deliver one file in several pieces, so
    // the bytes are appended to the vector passed as context.
    void appendBytes(void* context, void* data, int size)
    {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    }

    // stb_image refuses a pixel array that does not follow the header directly, as this codec writes it;
    // both decoders therefore read the file that stb_image_write makes.
    std::vector<unsigned char> stbFile(int channels)
    {
        const Image image = makeImage(channels == 4 ? RGBA8 : RGB8);
        std::vector<unsigned char> file;
        // The writer takes no row stride, so it reads the rows as one contiguous block.
        stbi_write_bmp_to_func(&appendBytes, &file, kSize, kSize, channels, image.getDataPtr());
        return file;
    }

    // Counterpart of stbDecodeBmp, which builds its file by the same call. The file is made before
    // the loop and stays out of the timing.
    void bmpDecodeStbFile(benchmark::State& state, int channels)
    {
        const std::vector<unsigned char> file = stbFile(channels);
        // The view's element type is not const, hence the cast.
        const qvMemory::BufferView<unsigned char> view(const_cast<unsigned char*>(file.data()), file.size());
        for (auto _ : state)
        {
            Image image = BmpEncoder::decode(view, kLayout);
            if (image.getFormat() == UNKNOWN_PIXEL_FORMAT)
                state.SkipWithError("decode failed");
            // Keeps the compiler from dropping a decode whose pixels nothing reads.
            benchmark::DoNotOptimize(image.getDataPtr());
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    }

    // Decodes a file written by the same codec, encoded once before the timed loop.
    template <class Codec>
    void decode(benchmark::State& state, PIXEL_FORMAT format)
    {
        // The temporary Image lives until the end of this statement, so its pixels are there for
        // the whole encode.
        const qvMemory::Buffer file = Codec::encode(ImageView(makeImage(format)));
        const qvMemory::BufferView<unsigned char> view(file.getData(), file.getSize());
        for (auto _ : state)
        {
            Image image = Codec::decode(view, kLayout);
            benchmark::DoNotOptimize(image.getDataPtr());
        }
        // Decoding is rated by the size of the file, encoding by the size of the pixel data, so
        // the two rates differ slightly in what they count.
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.getSize()));
    }

    // The output buffer is created and released in each pass, so its allocation is part of the
    // measured time, as in copy.
    template <class Codec>
    void encode(benchmark::State& state, PIXEL_FORMAT format)
    {
        const Image image = makeImage(format);
        const ImageView view(image);
        for (auto _ : state)
        {
            qvMemory::Buffer file = Codec::encode(view);
            benchmark::DoNotOptimize(file.getData());
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.getDataByteSize()));
    }

    // Plain functions over the templates, because BENCHMARK_CAPTURE forms the reported name from
    // the function and the case, such as bmpDecode/Bmp24.
    void bmpDecode(benchmark::State& state, PIXEL_FORMAT format) { decode<BmpEncoder>(state, format); }
    void bmpEncode(benchmark::State& state, PIXEL_FORMAT format) { encode<BmpEncoder>(state, format); }
    void ddsDecode(benchmark::State& state, PIXEL_FORMAT format) { decode<DdsEncoder>(state, format); }
    void ddsEncode(benchmark::State& state, PIXEL_FORMAT format) { encode<DdsEncoder>(state, format); }

    void stbDecodeBmp(benchmark::State& state, int channels)
    {
        const std::vector<unsigned char> file = stbFile(channels);
        for (auto _ : state)
        {
            int width = 0, height = 0, found = 0;
            // The final 0 keeps the channel count of the file, so no channel conversion is timed.
            unsigned char* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                                                          &found, 0);
            if (pixels == nullptr)
                state.SkipWithError("decode failed");
            benchmark::DoNotOptimize(pixels);
            // The caller owns the pixels that stb returns. Freeing them inside the loop keeps
            // memory from growing and times the release, as happens with the Image in
            // bmpDecodeStbFile.
            stbi_image_free(pixels);
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    }

    void stbEncodeBmp(benchmark::State& state, int channels)
    {
        const Image image = makeImage(channels == 4 ? RGBA8 : RGB8);
        for (auto _ : state)
        {
            // Starts empty in each pass, so the time includes the vector's growth as the callback
            // appends.
            std::vector<unsigned char> file;
            stbi_write_bmp_to_func(&appendBytes, &file, kSize, kSize, channels, image.getDataPtr());
            benchmark::DoNotOptimize(file.data());
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.getDataByteSize()));
    }

    // The reference: a fresh buffer of the pixel bytes filled by memcpy.
    void copy(benchmark::State& state, PIXEL_FORMAT format)
    {
        const Image image = makeImage(format);
        for (auto _ : state)
        {
            qvMemory::Buffer out(image.getDataByteSize());
            std::memcpy(out.getData(), image.getDataPtr(), out.getSize());
            benchmark::DoNotOptimize(out.getData());
        }
        // The same byte count as in encode, so the two rates compare directly.
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.getDataByteSize()));
    }
}

BENCHMARK_CAPTURE(bmpDecode, Bmp24, RGB8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bmpDecode, Bmp32, RGBA8)->Unit(benchmark::kMillisecond);
// This case and the next decode the same kind of file, first with BmpEncoder and then with stb;
// the 32-bit pair follows.
BENCHMARK_CAPTURE(bmpDecodeStbFile, Bmp24, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stbDecodeBmp, Bmp24, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bmpDecodeStbFile, Bmp32, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stbDecodeBmp, Bmp32, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bmpEncode, Bmp24, RGB8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stbEncodeBmp, Bmp24, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bmpEncode, Bmp32, RGBA8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stbEncodeBmp, Bmp32, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ddsDecode, DdsRgba8, RGBA8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ddsEncode, DdsRgba8, RGBA8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy, MemcpyRgba8, RGBA8)->Unit(benchmark::kMillisecond);
// BC1 keeps a 4 x 4 block in 8 bytes, so 4096 x 4096 pixels take 8388608 bytes, an eighth of
// RGBA8. It therefore has its own memcpy reference below.
BENCHMARK_CAPTURE(ddsDecode, DdsBc1, BC1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ddsEncode, DdsBc1, BC1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy, MemcpyBc1, BC1)->Unit(benchmark::kMillisecond);
