// libFuzzer entry of the physically based material's import: any JSON text read into a tree and imported
// must leave a material that exports and imports again.
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvExport::ExporterLoadResult tree =
        qvExport::JsonExporter::importIntoTree(qvMemory::StringView(reinterpret_cast<const char*>(data), size));
    if (tree.failed || tree.root.get() == nullptr)
        return 0;
    // No renderer runs here: textures a tree names are not made, and the material keeps none.
    qvCalverin::PbsMaterial material;
    material.importClassFromTree(tree.root.get());
    qvExport::Node exported;
    material.exportClassToTree(&exported);
    qvCalverin::PbsMaterial again;
    again.importClassFromTree(&exported);
    return 0;
}
