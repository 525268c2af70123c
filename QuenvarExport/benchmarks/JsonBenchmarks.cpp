/*
 * Times reading and pretty-writing of the same generated JSON with qvExport, RapidJSON and
 * nlohmann::json. Each benchmark fetches its text by size before the timed loop, does one whole
 * read or write per pass, and reports throughput against that text's length. The text depends on
 * the size alone, so the libraries are given identical input and their numbers can be compared.
 */
#include <QuenvarExport/JsonExporter.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
    // A resource-set file of the given size: an object holding an array of resource declarations, each with
    // strings, integers, floats, booleans, a small array and a nested sampler object.
    std::string makeDeclarations(size_t targetSize)
    {
        static const char* const kFormats[] = {"BC1", "BC3", "RGBA8", "RGBA16F"};
        std::string text = "{\n    \"version\": 3,\n    \"name\": \"benchmark set\",\n    \"resources\": [";
        // The size is tested before an entry is added, so the text can pass the target by up to
        // one entry and the closing brackets. With i = 5 the entry has width 512, height 512, mips
        // true, format BC3 and offset [-5, 15, 0.625].
        for (unsigned i = 0; text.size() < targetSize; ++i)
        {
            char entry[640];
            // snprintf cuts off what does not fit, which would break the JSON: enlarge the buffer
            // when the template grows.
            std::snprintf(entry, sizeof(entry),
                          "%s\n        {\n            \"name\": \"texture_%u\",\n            \"type\": \"Texture2D\",\n"
                          "            \"file\": \"textures/set%u/t%u.dds\",\n            \"width\": %u,\n"
                          "            \"height\": %u,\n            \"mips\": %s,\n            \"format\": \"%s\",\n"
                          "            \"scale\": %.6f,\n            \"offset\": [%d, %d, %.3f],\n"
                          "            \"sampler\": {\n                \"filter\": \"linear\",\n"
                          "                \"address\": [\"wrap\", \"clamp\"],\n                \"anisotropy\": %u\n"
                          "            }\n        }",
                          i == 0 ? "" : ",", i, i % 17, i, 256u << (i % 4), 128u << (i % 3), i % 2 ? "true" : "false",
                          kFormats[i % 4], 0.25 + (i % 100) / 37.0, -int(i % 50), int(i * 3), (i % 9) * 0.125, 1u << (i % 5));
            text += entry;
        }
        text += "\n    ]\n}";
        return text;
    }

    const std::string& document(size_t size)
    {
        static std::map<size_t, std::string> cache;
        // A new key starts with an empty string and a generated text is never empty, so empty
        // means not built yet. Map nodes stay put, so references handed out earlier survive the
        // adding of other sizes.
        std::string& text = cache[size];
        if (text.empty())
            text = makeDeclarations(size);
        return text;
    }

    // Call it after the loop, when the iteration count is final. The writers pass the source text
    // too, so their rate is per byte of that text, not of what they wrote.
    void setCounters(benchmark::State& state, const std::string& text)
    {
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    }

    void QvImport(benchmark::State& state)
    {
        const std::string& text = document(size_t(state.range(0)));
        for (auto _ : state)
        {
            // The result lives inside the loop, so destroying it is timed along with the import.
            qvExport::ExporterLoadResult result =
                qvExport::JsonExporter::importIntoTree(qvMemory::StringView(text.data(), text.size()));
            benchmark::DoNotOptimize(result.root.get());
        }
        setCounters(state, text);
    }

    void RapidJsonDomParse(benchmark::State& state)
    {
        const std::string& text = document(size_t(state.range(0)));
        for (auto _ : state)
        {
            // A fresh document per pass, so no pass starts with the memory pool of the one before.
            rapidjson::Document dom;
            dom.Parse(text.data(), text.size());
            benchmark::DoNotOptimize(dom.HasParseError());
        }
        setCounters(state, text);
    }

    void NlohmannParse(benchmark::State& state)
    {
        const std::string& text = document(size_t(state.range(0)));
        for (auto _ : state)
        {
            nlohmann::json parsed = nlohmann::json::parse(text);
            benchmark::DoNotOptimize(parsed.size());
        }
        setCounters(state, text);
    }

    void QvExport(benchmark::State& state)
    {
        const std::string& text = document(size_t(state.range(0)));
        // Built once outside the loop: only writing is timed, and the tree has to outlive all the
        // passes.
        qvExport::ExporterLoadResult tree =
            qvExport::JsonExporter::importIntoTree(qvMemory::StringView(text.data(), text.size()));
        for (auto _ : state)
        {
            qvMemory::String written = qvExport::JsonExporter::exportTreeIntoString(tree.root.get());
            benchmark::DoNotOptimize(written.getData());
        }
        setCounters(state, text);
    }

    void RapidJsonPrettyWrite(benchmark::State& state)
    {
        const std::string& text = document(size_t(state.range(0)));
        rapidjson::Document dom;
        dom.Parse(text.data(), text.size());
        for (auto _ : state)
        {
            rapidjson::StringBuffer buffer;
            rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
            dom.Accept(writer);
            // With this copy the pass ends with a string of its own, like the other two writers;
            // its cost is part of the timing.
            std::string written(buffer.GetString(), buffer.GetSize());
            benchmark::DoNotOptimize(written.data());
        }
        setCounters(state, text);
    }

    void NlohmannPrettyWrite(benchmark::State& state)
    {
        const std::string& text = document(size_t(state.range(0)));
        const nlohmann::json parsed = nlohmann::json::parse(text);
        for (auto _ : state)
        {
            // Four spaces per level, which is also the default indent of RapidJSON's PrettyWriter.
            std::string written = parsed.dump(4);
            benchmark::DoNotOptimize(written.data());
        }
        setCounters(state, text);
    }

    // Target sizes in bytes: 10240, 1048576 and 20971520.
    constexpr int64_t kSmall = 10 << 10;
    constexpr int64_t kMedium = 1 << 20;
    constexpr int64_t kLarge = 20 << 20;
}

// Registers one function at the three sizes; each Arg reaches it as state.range(0). The closing
// semicolon comes from the place of use.
#define QV_JSON_BENCHMARK(NAME) \
    BENCHMARK(NAME)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge)->Unit(benchmark::kMicrosecond)

QV_JSON_BENCHMARK(QvImport);
QV_JSON_BENCHMARK(RapidJsonDomParse);
QV_JSON_BENCHMARK(NlohmannParse);
QV_JSON_BENCHMARK(QvExport);
QV_JSON_BENCHMARK(RapidJsonPrettyWrite);
QV_JSON_BENCHMARK(NlohmannPrettyWrite);

BENCHMARK_MAIN();
