#pragma once

#include <QuenvarCalverin/Material.h>
#include <QuenvarCalverin/TypedRegistry.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvCalverin
{
    class MaterialManager;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::MaterialManager);

namespace qvCalverin
{
    // The process-wide registry of materials by name; it owns them. No lock: it is used from the rendering
    // thread only.
    class QV_CALVERIN_API MaterialManager : public qvCommon::SingletonClass<MaterialManager>
    {
    public:
        // Deletes every material (each gives back its program), then the physically based program tracker
        // with whatever programs it still holds.
        ~MaterialManager() override;

        // The material of that name when it is of that type; a new unloaded one when the name is free and the
        // type known. Null, after a log line, otherwise.
        Material* createOrRetrieve(const qvMemory::StringView& name, MATERIAL_TYPE type)
        {
            return _materials.createOrRetrieve(name, type);
        }
        Material* get(const qvMemory::StringView& name) const { return _materials.get(name); }
        // In the map's order, stable while no material is added, erased or renamed.
        Material* getByIndex(unsigned int index) const { return _materials.getByIndex(index); }
        unsigned int getCount() const { return _materials.getCount(); }
        // Renames the material and its shader and re-files it. A name another material holds is refused with a
        // log line, and both keep their names.
        void rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
        {
            _materials.rename(oldName, newName);
        }
        void erase(const qvMemory::StringView& name) { _materials.erase(name); }

    private:
        friend class qvCommon::SingletonClass<MaterialManager>;
        MaterialManager();

        TypedRegistry<Material, MATERIAL_TYPE> _materials;
    };
}
