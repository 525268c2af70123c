// Radiance encode and decode side by side with stb on one 4096 x 4096 float image.
// Built natively with QV_BENCHMARKS only; never run as a test.
#include <QuenvarImages/hdr/HdrEncoder.h>

#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    constexpr int size = 4096;

    // Built on the first call and shared by reference afterwards, so both encoders work on the
    // same pixels. The fixed seed repeats the same noise sequence from run to run.
    std::vector<float>& floatPixels()
    {
        static std::vector<float> pixels = [] {
            std::vector<float> p(static_cast<size_t>(size) * size * 3);
            std::mt19937 random(5);
            std::uniform_real_distribution<float> noise(0.95f, 1.05f);
            // The exponent stays within -3 to 3, so values run from about 0.05 to 20 before the 5
            // percent noise. The factor c + 1 gives the three channels different frequencies, so
            // they don't carry equal data.
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    for (int c = 0; c < 3; ++c)
                        p[(static_cast<size_t>(y) * size + x) * 3 + c] =
                            std::exp(3.0f * std::sin(0.003f * x * (c + 1)) * std::cos(0.002f * y)) * noise(random);
            return p;
        }();
        return pixels;
    }

    qvImages::ImageView view()
    {
        std::vector<float>& p = floatPixels();
        // Pixels are three packed floats, 12 bytes, which makes a row 49,152 bytes and the picture
        // 201,326,592, still within int.
        return qvImages::ImageView(
            qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(p.data()), p.size() * 4), size, size, 1,
            qvImages::RGB32F, 12, size * 12, size * size * 12);
    }

    // Both decoders read this one file, written by HdrEncoder, so they are timed on identical
    // bytes. It is encoded once, on first use.
    std::vector<unsigned char>& encodedFile()
    {
        static std::vector<unsigned char> file = [] {
            qvMemory::Buffer b = qvImages::HdrEncoder::encode(view());
            return std::vector<unsigned char>(b.begin(), b.end());
        }();
        return file;
    }

    void encodeQuenvar(benchmark::State& state)
    {
        // Taken before the loop so that generating the pixels is not timed.
        const qvImages::ImageView source = view();
        for (auto _ : state)
        {
            // The buffer is released at the end of the iteration, so its release is timed too.
            qvMemory::Buffer file = qvImages::HdrEncoder::encode(source);
            benchmark::DoNotOptimize(file.getData());
        }
    }

    void encodeStb(benchmark::State& state)
    {
        // The picture is made on its first use: outside the timed loop, as for the engine's side.
        const float* pixels = floatPixels().data();
        for (auto _ : state)
        {
            std::vector<unsigned char> out;
            // stb hands over the output in pieces, which the callback appends. A lambda that
            // captures nothing converts to the plain function pointer stb needs, so the vector
            // travels through context. Its growth is part of the measured time.
            stbi_write_hdr_to_func(
                [](void* context, void* data, int count) {
                    auto* v = static_cast<std::vector<unsigned char>*>(context);
                    v->insert(v->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + count);
                },
                &out, size, size, 3, pixels);
            benchmark::DoNotOptimize(out.data());
        }
    }

    void decodeQuenvar(benchmark::State& state)
    {
        std::vector<unsigned char>& file = encodedFile();
        // Value initialization leaves alphaMode at 0, so decode yields RGB32F, matching the three
        // channels requested from stb below.
        qvImages::AlignmentDescriptor layout{};
        layout.rowAlignment = 1;
        layout.pixelAlignment = 1;
        for (auto _ : state)
        {
            qvImages::Image image =
                qvImages::HdrEncoder::decode(qvMemory::BufferView<unsigned char>(file.data(), file.size()), layout);
            benchmark::DoNotOptimize(image.getDataPtr());
        }
    }

    void decodeStb(benchmark::State& state)
    {
        std::vector<unsigned char>& file = encodedFile();
        for (auto _ : state)
        {
            int w, h, n;
            // The last argument forces three floats per pixel; n only receives the channel count
            // of the file.
            float* pixels = stbi_loadf_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 3);
            benchmark::DoNotOptimize(pixels);
            // stb allocates a new result per call, so it is freed inside the loop, as the Image is
            // in decodeQuenvar.
            stbi_image_free(pixels);
        }
    }
}

BENCHMARK(encodeQuenvar)->Name("HdrEncode/Quenvar")->Unit(benchmark::kMillisecond);
BENCHMARK(encodeStb)->Name("HdrEncode/stb")->Unit(benchmark::kMillisecond);
BENCHMARK(decodeQuenvar)->Name("HdrDecode/Quenvar")->Unit(benchmark::kMillisecond);
BENCHMARK(decodeStb)->Name("HdrDecode/stb")->Unit(benchmark::kMillisecond);
