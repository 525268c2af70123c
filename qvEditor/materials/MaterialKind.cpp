/*
 * Connects the editor's generic resource handling to the physically based materials of the
 * rendering library. Lookups go through the library's manager and are narrowed to that one type,
 * so that a material of another type comes back as null. The rest copies a material into the
 * description the panel shows and gives new materials their starting values.
 */
#include <qvEditor/materials/MaterialKind.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/materials/PbsMaterialParameters.h>

#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarGraphics/resources/Texture.h>

namespace qvEditor
{
    namespace
    {
        // An unset texture becomes an empty name, which the panel shows as "-".
        qvMemory::String resourceNameOf(const qvGraphics::Texture* texture)
        {
            return texture != nullptr ? qvMemory::String(texture->getResourceName()) : qvMemory::String();
        }

        qvCalverin::MaterialManager* materials() { return qvCalverin::MaterialManager::getInstance(); }

        // The type is tested before the cast because static_cast checks nothing at run time. Null
        // passes through as null, so lookup results can be handed in directly.
        qvCalverin::PbsMaterial* asPbs(qvCalverin::Material* material)
        {
            return material != nullptr && material->getType() == qvCalverin::PBS
                       ? static_cast<qvCalverin::PbsMaterial*>(material)
                       : nullptr;
        }
    }

    void MaterialUiData::fillFromEngine(qvCalverin::Material* material)
    {
        if (material == nullptr)
            return;
        qvCalverin::PbsMaterial* source = asPbs(material);
        if (source == nullptr)
        {
            // The material is not null here, so a null source can only mean another type, and its
            // name can be read for the log.
            postLogLine(qvMemory::String("[MaterialUiData] Filling material describer from unknown material type, aborting. [") +
                        material->getName() + "]");
            return;
        }
        name = source->getName();
        type = qvCalverin::PBS;
        pbs.lightDirection = source->getLightDirection();
        pbs.lightColor = source->getLightColor();
        for (const PbsSlotRow& slot : PBS_SLOT_ROWS)
        {
            // Slots differ in what they have: a null member pointer marks a missing colour or
            // value, and following it would be undefined. Texture name and channels are read
            // without a test, so every row must supply them.
            if (slot.colorField != nullptr)
                pbs.*slot.colorField = slot.color(*source);
            if (slot.valueField != nullptr)
                pbs.*slot.valueField = slot.value(*source);
            pbs.*slot.textureName = resourceNameOf(slot.texture(*source));
            pbs.*slot.channelsField = int32_t(slot.channels(*source));
        }
        // Irradiance is read outside the loop, as a texture name alone, without colour, value or
        // channels.
        pbs.irradianceTextureName = resourceNameOf(source->getIrradianceTexture());
    }

    qvCalverin::PbsMaterial* PbsMaterialRegistry::get(const qvMemory::StringView& name) const
    {
        return asPbs(materials()->get(name));
    }

    qvCalverin::PbsMaterial* PbsMaterialRegistry::createOrRetrieve(const qvMemory::StringView& name)
    {
        return asPbs(materials()->createOrRetrieve(name, qvCalverin::PBS));
    }

    void PbsMaterialRegistry::erase(const qvMemory::StringView& name) { materials()->erase(name); }

    void PbsMaterialRegistry::rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
    {
        materials()->rename(oldName, newName);
    }

    PbsMaterialRegistry* MaterialKind::manager()
    {
        // The registry has no fields, so one shared object serves all callers and the materials
        // stay with the library's manager.
        static PbsMaterialRegistry registry;
        return &registry;
    }

    // The material must not be null. The light direction is passed unnormalised: (0, -1, 1) has a
    // length of about 1.41.
    void MaterialKind::prepareCreated(qvCalverin::PbsMaterial* material)
    {
        material->setAlbedoColor(qvMaths::Vector(0.5f, 0.5f, 0.5f, 0.f));
        material->setLightColor(qvMaths::Vector(0.5f, 0.5f, 0.5f, 0.f));
        material->setLightDirection(qvMaths::Vector(0.f, -1.f, 1.f, 0.f));
        // Scalar maps are read from alpha unless the user picks another channel, as the panel shows them.
        material->setMetalnessTexture(nullptr, qvCalverin::ONE_CHANNEL_PACK_A);
        material->setRoughnessGlossinessTexture(nullptr, qvCalverin::ONE_CHANNEL_PACK_A);
        // Loading comes last, once colours, light and channels are set.
        material->load();
    }
}
