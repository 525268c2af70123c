// JPEG encode and decode side by side with libjpeg-turbo and stb on one 4096 x 4096 photographic-like image.
// Built natively with QV_BENCHMARKS only; never run as a test.
#include <QuenvarImages/jpeg/JpgDecoder.h>
#include <QuenvarImages/jpeg/JpgEncoder.h>
#include <QuenvarImages/jpeg/JpgScanEncoder.h>

#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
    // Synthesises one square picture and times JPEG encoders and decoders on it. The RGB form
    // comes first, and both the YUV form and the libjpeg-turbo files are derived from it. All of
    // them are function-local statics, built on first use and then shared by the benchmarks, which
    // must leave them unchanged. The benchmark functions fetch their input ahead of the timed
    // loop, so that building it is not measured. The decoders read the same libjpeg-turbo files,
    // so their times differ by their own work and not by their input. A static object registers
    // the benchmarks during static initialisation.
    constexpr int size = 4096;

    const std::vector<unsigned char>& rgbPixels()
    {
        static const std::vector<unsigned char> pixels = [] {
            std::vector<unsigned char> p(static_cast<size_t>(size) * size * 3);
            // The fixed seed repeats the noise from run to run. One generator serves all samples
            // in the order row, column, channel, so reordering the loops below would change the
            // picture.
            std::mt19937 random(11);
            std::normal_distribution<float> noise(0.0f, 4.0f);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    for (int c = 0; c < 3; ++c)
                    {
                        // Without noise the value stays within 128 - 100 = 28 and 128 + 100 = 228,
                        // so with a deviation of 4 the clamp below is hardly ever reached. The
                        // leading float factor makes the products float arithmetic from the start.
                        const float v = 128 + 60 * std::sin(0.004f * x * (c + 1) + 0.002f * y) +
                                        40 * std::cos(0.013f * y - 0.7f * c) * std::sin(0.0021f * x * y / 64) +
                                        noise(random);
                        p[(static_cast<size_t>(y) * size + x) * 3 + c] =
                            static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
                    }
            return p;
        }();
        return pixels;
    }

    // The same picture as YUV 4:4:4 (full-range BT.601), the layout the encoder codes.
    const std::vector<unsigned char>& yuvPixels()
    {
        static const std::vector<unsigned char> pixels = [] {
            const std::vector<unsigned char>& rgb = rgbPixels();
            std::vector<unsigned char> p(rgb.size());
            for (size_t i = 0; i < rgb.size(); i += 3)
            {
                const float r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
                const auto clamp = [](float v) { return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v + 0.5f)); };
                // Rounded to nearest after the range checks. Pure red (255, 0, 0) gives Y =
                // 76.245, stored as 76, then 84.97, stored as 85, and 255.5, which the clamp holds
                // at 255.
                p[i] = clamp(0.299f * r + 0.587f * g + 0.114f * b);
                p[i + 1] = clamp(128 - 0.168736f * r - 0.331264f * g + 0.5f * b);
                p[i + 2] = clamp(128 + 0.5f * r - 0.418688f * g - 0.081312f * b);
            }
            return p;
        }();
        return pixels;
    }

    // A libjpeg-turbo file of the picture; subsampling TJSAMP_444, _422 or _420.
    const std::vector<unsigned char>& turboFile(int subsampling, bool progressive)
    {
        // One slot per layout and coding mode, empty until first asked for. The array never grows,
        // so references handed out earlier stay valid while other slots are filled.
        static std::vector<unsigned char> files[3][2];
        std::vector<unsigned char>& file = files[subsampling == TJSAMP_444 ? 0 : (subsampling == TJSAMP_422 ? 1 : 2)][progressive];
        if (file.empty())
        {
            tjhandle handle = tjInitCompress();
            // A null pointer with size 0 lets the library allocate the output itself, which is why
            // the bytes are copied out and the buffer is released with tjFree.
            unsigned char* out = nullptr;
            unsigned long outSize = 0;
            tjCompress2(handle, rgbPixels().data(), size, 0, size, TJPF_RGB, &out, &outSize, subsampling, 92,
                        TJFLAG_FASTDCT | (progressive ? TJFLAG_PROGRESSIVE : 0));
            file.assign(out, out + outSize);
            tjFree(out);
            tjDestroy(handle);
        }
        return file;
    }

    // Times the scan encoder alone on pixels that are already YUV, so no colour conversion is
    // included, unlike in the other encoders here, which start from RGB.
    void encodeQuenvar(benchmark::State& state)
    {
        const std::vector<unsigned char>& yuv = yuvPixels();
        qvImages::JpgYuvSource source;
        source.data = yuv.data();
        source.width = size;
        source.height = size;
        source.rowByteSize = size * 3;
        source.pixelByteSize = 3;
        source.subsampling = 1;
        size_t bytes = 0;
        for (auto _ : state)
        {
            qvMemory::Buffer file = qvImages::JpgScanEncoder::encode(source, 0.92f);
            // Overwritten on each pass: the counter reports the size of one file, not a sum, so
            // that speed can be read next to compression.
            bytes = file.getSize();
            benchmark::DoNotOptimize(file.getData());
        }
        state.counters["bytes"] = static_cast<double>(bytes);
    }

    // Through the public entry from RGB8: the image converter brings the pixels to YUV first.
    void encodeQuenvarFromRgb(benchmark::State& state)
    {
        // The view takes non-const bytes, hence the cast. The vector is the shared static picture,
        // so a write through this view would alter the input of later benchmarks.
        std::vector<unsigned char>& rgb = const_cast<std::vector<unsigned char>&>(rgbPixels());
        const qvImages::ImageView view(qvMemory::BufferView<unsigned char>(rgb.data(), rgb.size()), size, size, 1,
                                       qvImages::RGB8, 3, size * 3, size * size * 3);
        for (auto _ : state)
        {
            // Default settings apply here, not the explicit 0.92 of encodeQuenvar.
            qvMemory::Buffer file = qvImages::JpgEncoder::encode(view, qvImages::JpgCompressionSettings());
            benchmark::DoNotOptimize(file.getData());
        }
    }

    void encodeTurbo(benchmark::State& state)
    {
        // The picture is made on its first use: outside the timed loop, as for every other side.
        const unsigned char* rgb = rgbPixels().data();
        // One handle serves all passes, so creating and destroying it stays outside the
        // measurement.
        tjhandle handle = tjInitCompress();
        size_t bytes = 0;
        for (auto _ : state)
        {
            // Reset on each pass so that the library allocates afresh; the allocation and its
            // tjFree are therefore part of the time.
            unsigned char* out = nullptr;
            unsigned long outSize = 0;
            tjCompress2(handle, rgb, size, 0, size, TJPF_RGB, &out, &outSize, TJSAMP_444, 92, 0);
            bytes = outSize;
            tjFree(out);
        }
        tjDestroy(handle);
        state.counters["bytes"] = static_cast<double>(bytes);
    }

    // stb delivers the file through a callback in pieces, which are appended in order to a vector
    // that starts empty on each pass. Its growth counts towards the time.
    void encodeStb(benchmark::State& state)
    {
        const unsigned char* rgb = rgbPixels().data();
        size_t bytes = 0;
        for (auto _ : state)
        {
            std::vector<unsigned char> out;
            stbi_write_jpg_to_func(
                [](void* context, void* data, int count) {
                    auto* v = static_cast<std::vector<unsigned char>*>(context);
                    v->insert(v->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + count);
                },
                &out, size, size, 3, rgb, 92);
            bytes = out.size();
        }
        state.counters["bytes"] = static_cast<double>(bytes);
    }

    // Decoding to the YUV layout; the conversion to RGB belongs to the image converter.
    void decodeQuenvar(benchmark::State& state, int subsampling, bool progressive)
    {
        const std::vector<unsigned char>& file = turboFile(subsampling, progressive);
        for (auto _ : state)
        {
            // A new frame per pass, so that no pass starts from the pixels of the one before.
            qvImages::JpgDecodedFrame frame;
            std::string error;
            if (!qvImages::JpgDecoder::decode(file.data(), file.size(), 1, 1, frame, error))
                state.SkipWithError(error.c_str());
            benchmark::DoNotOptimize(frame.pixels.getData());
        }
    }

    // Through the public entry to RGB8: the image converter upsamples and converts.
    void decodeQuenvarRgb(benchmark::State& state, int subsampling, bool progressive)
    {
        std::vector<unsigned char>& file = const_cast<std::vector<unsigned char>&>(turboFile(subsampling, progressive));
        qvImages::AlignmentDescriptor layout{1, 1, 0, true, false};
        for (auto _ : state)
        {
            qvImages::Image image =
                qvImages::JpgEncoder::decode(qvMemory::BufferView<unsigned char>(file.data(), file.size()), layout);
            benchmark::DoNotOptimize(image.getDataPtr());
        }
    }

    // Decodes to tightly packed RGB (a pitch of 0 means width times 3). The handle and the output
    // buffer are reused, so neither is timed.
    void decodeTurbo(benchmark::State& state, int subsampling, bool progressive)
    {
        const std::vector<unsigned char>& file = turboFile(subsampling, progressive);
        std::vector<unsigned char> rgb(static_cast<size_t>(size) * size * 3);
        tjhandle handle = tjInitDecompress();
        for (auto _ : state)
        {
            tjDecompress2(handle, file.data(), file.size(), rgb.data(), size, 0, size, TJPF_RGB, 0);
            benchmark::DoNotOptimize(rgb.data());
        }
        tjDestroy(handle);
    }

    void decodeTurboYuv(benchmark::State& state, int subsampling, bool progressive)
    {
        const std::vector<unsigned char>& file = turboFile(subsampling, progressive);
        // The row padding of 4 given here must match the one passed to tjDecompressToYUV2, or the
        // buffer may not fit. For 4:2:0 it holds 4096 x 4096 + 2 x 2048 x 2048 = 25165824 bytes,
        // half of the 50331648 for 4:4:4.
        std::vector<unsigned char> yuv(tjBufSizeYUV2(size, 4, size, subsampling));
        tjhandle handle = tjInitDecompress();
        for (auto _ : state)
        {
            tjDecompressToYUV2(handle, file.data(), file.size(), yuv.data(), size, 4, size, 0);
            benchmark::DoNotOptimize(yuv.data());
        }
        tjDestroy(handle);
    }

    void decodeStb(benchmark::State& state, int subsampling, bool progressive)
    {
        const std::vector<unsigned char>& file = turboFile(subsampling, progressive);
        for (auto _ : state)
        {
            int w, h, n;
            // The final 3 asks for RGB whatever the file holds, while n receives the file's own
            // channel count. stb allocates the pixels on each call, so allocation and release are
            // timed.
            unsigned char* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 3);
            benchmark::DoNotOptimize(pixels);
            stbi_image_free(pixels);
        }
    }

    // Its constructor does the registration as a side effect of creating the static instance
    // below, so the benchmarks are known before the runner looks for them.
    struct Registrar
    {
        Registrar()
        {
            benchmark::RegisterBenchmark("JpegEncode444/Quenvar", encodeQuenvar)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("JpegEncode444/QuenvarFromRgb", encodeQuenvarFromRgb)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("JpegEncode444/libjpeg-turbo", encodeTurbo)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("JpegEncode444/stb", encodeStb)->Unit(benchmark::kMillisecond);
            const struct
            {
                const char* name;
                int subsampling;
            } layouts[] = {{"444", TJSAMP_444}, {"422", TJSAMP_422}, {"420", TJSAMP_420}};
            // Three layouts in two coding modes with five decoders each make 30 benchmarks. Names
            // come out like JpegDecodeProgressive420/stbRgb, so a name filter can pick a mode, a
            // layout or a decoder.
            for (const auto& layout : layouts)
                for (bool progressive : {false, true})
                {
                    const std::string prefix =
                        std::string("JpegDecode") + (progressive ? "Progressive" : "Baseline") + layout.name + "/";
                    const int s = layout.subsampling;
                    // The arguments after the function are stored with the benchmark and passed on
                    // after the state. No file is compressed at this point; that waits until a
                    // benchmark runs.
                    benchmark::RegisterBenchmark((prefix + "QuenvarYuv").c_str(), decodeQuenvar, s, progressive)
                        ->Unit(benchmark::kMillisecond);
                    benchmark::RegisterBenchmark((prefix + "QuenvarRgb").c_str(), decodeQuenvarRgb, s, progressive)
                        ->Unit(benchmark::kMillisecond);
                    benchmark::RegisterBenchmark((prefix + "libjpeg-turboYuv").c_str(), decodeTurboYuv, s, progressive)
                        ->Unit(benchmark::kMillisecond);
                    benchmark::RegisterBenchmark((prefix + "libjpeg-turboRgb").c_str(), decodeTurbo, s, progressive)
                        ->Unit(benchmark::kMillisecond);
                    benchmark::RegisterBenchmark((prefix + "stbRgb").c_str(), decodeStb, s, progressive)
                        ->Unit(benchmark::kMillisecond);
                }
        }
    } registrar;
}
