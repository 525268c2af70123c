/*
 * Builds the process-wide registry of materials from a table with one maker function per type, and
 * tears it down in a fixed order.
 */
#include <QuenvarCalverin/MaterialManager.h>

#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarCalverin/PbsProgramTracker.h>

QV_DEFINE_SINGLETON(qvCalverin::MaterialManager);

namespace qvCalverin
{
    namespace
    {
        const TypedRegistry<Material, MATERIAL_TYPE>::Kind MATERIAL_KINDS[] = {
            {PBS,
             [](const qvMemory::StringView& name) -> Material* {
                 Material* material = new PbsMaterial();
                 material->setName(name);
                 return material;
             }},
        };
    }

    MaterialManager::MaterialManager()
    : _materials(MATERIAL_KINDS, "material", "MaterialManager", &MaterialTypeUtils::enumToString)
    {
    }

    MaterialManager::~MaterialManager()
    {
        // Materials go first: they give their programs back to the tracker, which must still exist
        // then.
        _materials.clear();
        PbsProgramTracker::kill();
    }
}
