#include <QuenvarCalverin/MaterialManager.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarCalverin/PbsProgramTracker.h>

QV_DEFINE_SINGLETON(qvCalverin::MaterialManager);

namespace qvCalverin
{
    namespace
    {
        constexpr const char* LOG_SOURCE = "MaterialManager";
    }

    MaterialManager::~MaterialManager()
    {
        _materials.clear();
        PbsProgramTracker::kill();
    }

    Material* MaterialManager::createOrRetrieve(const qvMemory::StringView& name, MATERIAL_TYPE type)
    {
        if (Material* existing = _materials.get(name))
        {
            if (existing->getType() == type)
                return existing;
            logMessage(qvMemory::String("Requesting material '") + name + "' as " +
                           MaterialTypeUtils::enumToString(type) + " but it already exists as " +
                           MaterialTypeUtils::enumToString(existing->getType()) +
                           ". Preventing override and returning nullptr.",
                       LOG_SOURCE);
            return nullptr;
        }
        if (type != PBS)
        {
            logMessage("Requested an unknown type of material, allocation cannot happen. Returning nullptr.",
                       LOG_SOURCE);
            return nullptr;
        }
        Material* material = new PbsMaterial();
        material->setName(name);
        _materials.add(name, material);
        return material;
    }

    Material* MaterialManager::get(const qvMemory::StringView& name) const { return _materials.get(name); }

    Material* MaterialManager::getByIndex(unsigned int index) const { return _materials.getByIndex(index); }

    void MaterialManager::rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
    {
        Material* material = _materials.get(oldName);
        if (material == nullptr)
            return;
        // Kept before the registry moves the entry: oldName may view the material's own name.
        const qvMemory::String from = oldName;
        const qvMemory::String to = newName;
        switch (_materials.rename(from, to))
        {
        case qvCommon::RENAME_RESULT::DONE:
            material->setName(to);
            break;
        case qvCommon::RENAME_RESULT::NAME_TAKEN:
            logMessage(qvMemory::String("Could not rename material '") + from + "' to '" + to +
                           "': another material has that name. Both materials keep their names.",
                       LOG_SOURCE);
            break;
        case qvCommon::RENAME_RESULT::UNKNOWN_NAME:
            break;
        }
    }

    void MaterialManager::erase(const qvMemory::StringView& name) { _materials.erase(name); }
}
