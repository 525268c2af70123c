// libFuzzer entry of the JSON reader: every tree it builds must write out as text that reads back.
#include <QuenvarExport/JsonExporter.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qvExport::ExporterLoadResult read =
        qvExport::JsonExporter::importIntoTree(qvMemory::StringView(reinterpret_cast<const char*>(data), size));
    if (read.failed || read.root.get() == nullptr)
        return 0;
    const qvMemory::String written = qvExport::JsonExporter::exportTreeIntoString(read.root.get());
    const qvExport::ExporterLoadResult again = qvExport::JsonExporter::importIntoTree(written);
    if (again.failed)
        std::abort();
    return 0;
}
