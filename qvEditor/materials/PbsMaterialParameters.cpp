/*
 * Applies single edits of a PBS material, first to the engine's material and then to the panel's
 * copy of its data. Two tables drive both halves: PBS_PARAMETER_ROWS turns a parameter number into
 * a slot and a kind of payload, and PBS_SLOT_ROWS gives that slot's accessors and data fields. The
 * templates at the top turn member functions of PbsMaterial into the plain function pointers those
 * rows hold. executeForEngine changes the material, reloads it when its program must change and,
 * for parameters that reply, posts a copy of the message whose executeForUi updates the tracked
 * data.
 */
#include <qvEditor/materials/PbsMaterialParameters.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/core/MessageOrchestrator.h>

#include <QuenvarCalverin/PbsEnvMapFilter.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <type_traits>

namespace qvEditor
{
    namespace
    {
        using qvCalverin::PbsMaterial;
        using qvGraphics::Texture;

        // A slot of one texture read through a channel pack.
        template <class Pack, Texture* (PbsMaterial::*GetTexture)() const, Pack (PbsMaterial::*GetChannels)() const,
                  void (PbsMaterial::*SetTexture)(Texture*, Pack)>
        struct PackedSlot
        {
            // The member pointers are template arguments, so each slot type gets its own plain
            // static functions with the same signatures, and their addresses fit the same table
            // columns.
            static Texture* texture(const PbsMaterial& material) { return (material.*GetTexture)(); }
            // One texture is all this slot has, so slotRow uses this test for completeness too.
            static bool textured(const PbsMaterial& material) { return texture(material) != nullptr; }
            static uint32_t channels(const PbsMaterial& material) { return (material.*GetChannels)(); }
            // The material's setter takes texture and pack together, so the current texture is
            // read back and passed again to change the pack alone.
            static void setChannels(PbsMaterial& material, uint32_t channels)
            {
                (material.*SetTexture)(texture(material), Pack(channels));
            }
            // The pack is kept while the texture goes, so a texture chosen later is read with the
            // same channel order.
            static void removeTextures(PbsMaterial& material) { (material.*SetTexture)(nullptr, (material.*GetChannels)()); }
            // A name no texture holds leaves the slot without texture.
            static bool setTexture(PbsMaterial& material, const qvMemory::StringView& name)
            {
                (material.*SetTexture)(qvGraphics::TextureManager::getInstance()->get(name), (material.*GetChannels)());
                // Reports success for an unknown name too, so executeForEngine goes on to its
                // reply. Only the environment's slot can refuse.
                return true;
            }
        };

        // The environment reads two hidden maps made from the chosen texture: its prefiltered cube map and
        // its irradiance, which follows its channel order.
        struct EnvironmentSlot
        {
            static Texture* texture(const PbsMaterial& material) { return material.getEnvironmentTexture(); }
            // Either map alone counts here: a colour edit removes both, so the program must be
            // rebuilt if even one was being read.
            static bool textured(const PbsMaterial& material)
            {
                return material.getEnvironmentTexture() != nullptr || material.getIrradianceTexture() != nullptr;
            }
            // Both maps are required here. A material holding just one of them is textured but not
            // complete, so choosing a texture for it still causes a reload.
            static bool complete(const PbsMaterial& material)
            {
                return material.getEnvironmentTexture() != nullptr && material.getIrradianceTexture() != nullptr;
            }
            // The environment map's pack stands for the whole slot; the irradiance map's own is
            // not consulted.
            static uint32_t channels(const PbsMaterial& material) { return material.getEnvironmentTextureChannels(); }
            // One pack is written to both maps, each keeping its texture, so reflections and
            // irradiance swap channels together.
            static void setChannels(PbsMaterial& material, uint32_t channels)
            {
                const auto pack = qvCalverin::THREE_CHANNEL_PACK(channels);
                material.setEnvironmentTexture(material.getEnvironmentTexture(), pack, true);
                material.setIrradianceTexture(material.getIrradianceTexture(), pack);
            }
            static void removeTextures(PbsMaterial& material)
            {
                material.setEnvironmentTexture(nullptr, material.getEnvironmentTextureChannels(), true);
                material.setIrradianceTexture(nullptr, qvCalverin::THREE_CHANNEL_PACK_RGB);
            }
            // The filters need a loaded source: without one no hidden texture is made and nothing changes.
            static bool setTexture(PbsMaterial& material, const qvMemory::StringView& name)
            {
                qvGraphics::TextureManager* textures = qvGraphics::TextureManager::getInstance();
                Texture* source = textures->get(name);
                // Tested before any texture is created. The false returned below makes
                // executeForEngine stop without reload or reply, so the panel's data keeps its
                // previous texture name.
                if (source == nullptr || source->isUnloaded())
                {
                    postLogLine(qvMemory::String("[ChangePbsMaterialParameterMessage] No loaded texture named '") + name +
                                "' to build the environment maps of material '" + material.getName() +
                                "' from. Aborting.");
                    return false;
                }
                // The hidden map is named after the source, so choosing the same texture again,
                // for this or another material, finds the existing map instead of adding one. The
                // irradiance map below works alike.
                Texture* prefiltered = textures->createOrRetrieve(qvMemory::String(name) + PbsEnvironmentMaps::PREFILTERED_SUFFIX);
                // The filtering is requested on every choice, also when the target already
                // existed.
                qvCalverin::PbsEnvMapFilter::requestEnvMapFiltering(source, prefiltered, PbsEnvironmentMaps::PREFILTERED_SIZE);
                prefiltered->setHidden(true);
                Texture* irradiance = textures->createOrRetrieve(qvMemory::String(name) + PbsEnvironmentMaps::IRRADIANCE_SUFFIX);
                qvCalverin::PbsEnvMapFilter::requestIrradianceComputing(source, irradiance);
                irradiance->setHidden(true);
                // A map retrieved from an earlier choice may be loaded already, and is then not
                // loaded again.
                if (irradiance->isUnloaded())
                    irradiance->load();
                // The material receives the two derived maps, not the chosen texture, so its
                // environment texture bears the suffixed name.
                material.setEnvironmentTexture(prefiltered, material.getEnvironmentTextureChannels(), true);
                material.setIrradianceTexture(irradiance, material.getIrradianceTextureChannels());
                return true;
            }
        };

        // Wraps a getter fixed at compile time in a free function whose address a table row can
        // hold. The three templates below do the same for the colour setter and for the float
        // getter and setter.
        template <qvMaths::Vector (PbsMaterial::*Get)() const>
        qvMaths::Vector colorOf(const PbsMaterial& material)
        {
            return (material.*Get)();
        }

        template <void (PbsMaterial::*Set)(const qvMaths::Vector&)>
        void setColorOf(PbsMaterial& material, const qvMaths::Vector& color)
        {
            (material.*Set)(color);
        }

        template <float (PbsMaterial::*Get)() const>
        float valueOf(const PbsMaterial& material)
        {
            return (material.*Get)();
        }

        template <void (PbsMaterial::*Set)(float)>
        void setValueOf(PbsMaterial& material, float value)
        {
            (material.*Set)(value);
        }

        // The part of a row that differs between colour and value slots. A slot fills either the
        // three colour members or the three value members; the rest stay null, and the normal map
        // leaves all six null.
        struct SlotColumns
        {
            qvMaths::Vector (*color)(const PbsMaterial&) = nullptr;
            void (*setColor)(PbsMaterial&, const qvMaths::Vector&) = nullptr;
            float (*value)(const PbsMaterial&) = nullptr;
            void (*setValue)(PbsMaterial&, float) = nullptr;
            qvMaths::Vector PbsMaterialUiData::*colorField = nullptr;
            float PbsMaterialUiData::*valueField = nullptr;
        };

        // Joins a slot type's functions with its colour or value columns and its data fields into
        // one row, at compile time.
        template <class Slot>
        constexpr PbsSlotRow slotRow(const SlotColumns& columns, qvMemory::String PbsMaterialUiData::*textureName,
                                     int32_t PbsMaterialUiData::*channelsField, bool threeChannels,
                                     PBS_MATERIAL_PARAM_TYPE colorOrValue, PBS_MATERIAL_PARAM_TYPE texture,
                                     PBS_MATERIAL_PARAM_TYPE channels)
        {
            // Textured and complete are the same question for a slot of one texture, so that is
            // the default.
            bool (*complete)(const PbsMaterial&) = &Slot::textured;
            // PackedSlot has no complete(), so naming it must be discarded at compile time for
            // those slots; an ordinary if would not compile.
            if constexpr (std::is_same_v<Slot, EnvironmentSlot>)
                complete = &Slot::complete;
            // The values are matched to PbsSlotRow's members by position. Several neighbours share
            // a type, such as textured and complete or the three parameters at the end, so
            // swapping them would still compile and quietly mix up the accessors.
            return PbsSlotRow{&Slot::texture,     &Slot::textured,  complete,           &Slot::channels,
                              &Slot::setChannels, &Slot::removeTextures, &Slot::setTexture, columns.color,
                              columns.setColor,   columns.value,    columns.setValue,   textureName,
                              channelsField,      columns.colorField, columns.valueField, threeChannels,
                              colorOrValue,       texture,          channels};
        }

        using Three = qvCalverin::THREE_CHANNEL_PACK;
        using One = qvCalverin::ONE_CHANNEL_PACK;
        using Albedo = PackedSlot<Three, &PbsMaterial::getAlbedoTexture, &PbsMaterial::getAlbedoTextureChannels,
                                  &PbsMaterial::setAlbedoTexture>;
        using Specular = PackedSlot<Three, &PbsMaterial::getSpecularTexture, &PbsMaterial::getSpecularTextureChannels,
                                    &PbsMaterial::setSpecularTexture>;
        using Emissive = PackedSlot<Three, &PbsMaterial::getEmissiveTexture, &PbsMaterial::getEmissiveTextureChannels,
                                    &PbsMaterial::setEmissiveTexture>;
        using Metalness = PackedSlot<One, &PbsMaterial::getMetalnessTexture, &PbsMaterial::getMetalnessTextureChannels,
                                     &PbsMaterial::setMetalnessTexture>;
        using Roughness =
            PackedSlot<One, &PbsMaterial::getRoughnessGlossinessTexture,
                       &PbsMaterial::getRoughnessGlossinessTextureChannels, &PbsMaterial::setRoughnessGlossinessTexture>;
        using NormalMap = PackedSlot<Three, &PbsMaterial::getNormalMapTexture, &PbsMaterial::getNormalMapTextureChannels,
                                     &PbsMaterial::setNormalMapTexture>;

        // Getter, setter and data field are given together, so the engine side and the panel side
        // of a row speak of the same colour.
        template <qvMaths::Vector (PbsMaterial::*Get)() const, void (PbsMaterial::*Set)(const qvMaths::Vector&)>
        constexpr SlotColumns colorColumns(qvMaths::Vector PbsMaterialUiData::*field)
        {
            SlotColumns columns;
            columns.color = &colorOf<Get>;
            columns.setColor = &setColorOf<Set>;
            columns.colorField = field;
            return columns;
        }

        // The float counterpart, used by metalness and roughness or glossiness.
        template <float (PbsMaterial::*Get)() const, void (PbsMaterial::*Set)(float)>
        constexpr SlotColumns valueColumns(float PbsMaterialUiData::*field)
        {
            SlotColumns columns;
            columns.value = &valueOf<Get>;
            columns.setValue = &setValueOf<Set>;
            columns.valueField = field;
            return columns;
        }

        using Data = PbsMaterialUiData;
    }

    // Indexed by the slot number in PBS_PARAMETER_ROWS, so the order here must follow the
    // PBS_SLOT_ constants. A new slot needs its row at the matching place and its parameters in
    // the table below.
    const PbsSlotRow PBS_SLOT_ROWS[PBS_SLOT_COUNT] = {
        slotRow<Albedo>(colorColumns<&PbsMaterial::getAlbedoColor, &PbsMaterial::setAlbedoColor>(&Data::albedoColor),
                        &Data::albedoTextureName, &Data::albedoChannels, true, ALBEDO_COLOR, ALBEDO_TEXTURE,
                        ALBEDO_CHANNELS),
        slotRow<Specular>(
            colorColumns<&PbsMaterial::getSpecularColor, &PbsMaterial::setSpecularColor>(&Data::specularColor),
            &Data::specularTextureName, &Data::specularChannels, true, SPECULAR_COLOR, SPECULAR_TEXTURE,
            SPECULAR_CHANNELS),
        slotRow<Emissive>(
            colorColumns<&PbsMaterial::getEmissiveColor, &PbsMaterial::setEmissiveColor>(&Data::emissiveColor),
            &Data::emissiveTextureName, &Data::emissiveChannels, true, EMISSIVE_COLOR, EMISSIVE_TEXTURE,
            EMISSIVE_CHANNELS),
        slotRow<Metalness>(valueColumns<&PbsMaterial::getMetalness, &PbsMaterial::setMetalness>(&Data::metalness),
                           &Data::metalnessTextureName, &Data::metalnessChannel, false, METALNESS, METALNESS_TEXTURE,
                           METALNESS_CHANNEL),
        slotRow<Roughness>(valueColumns<&PbsMaterial::getRoughnessGlossiness, &PbsMaterial::setRoughnessGlossiness>(
                               &Data::roughnessGlossiness),
                           &Data::roughnessGlossinessTextureName, &Data::roughnessGlossinessChannel, false,
                           ROUGHNESS_GLOSSINESS, ROUGHNESS_GLOSSINESS_TEXTURE, ROUGHNESS_GLOSSINESS_CHANNEL),
        slotRow<EnvironmentSlot>(
            colorColumns<&PbsMaterial::getEnvironmentColor, &PbsMaterial::setEnvironmentColor>(&Data::environmentColor),
            &Data::environmentTextureName, &Data::environmentChannels, true, ENVIRONMENT_COLOR, ENVIRONMENT_TEXTURE,
            ENVIRONMENT_CHANNELS),
        slotRow<NormalMap>(SlotColumns{}, &Data::normalMapTextureName, &Data::normalMapChannels, true, PBS_NO_PARAMETER,
                           NORMAL_MAP_TEXTURE, NORMAL_MAP_CHANNELS),
    };

    // Indexed directly by a message's parameter number: 9 reads the metalness value row and 16 the
    // environment texture row. Six slots have three rows and the normal map two, 20 in all. A
    // colour or value payload may only be paired with a slot whose columns have that setter,
    // because executeForEngine calls it without a null test. If the count grows without a new row,
    // the array still compiles and ends in a default row.
    const PbsParameterRow PBS_PARAMETER_ROWS[PBS_MATERIAL_PARAM_COUNT] = {
        {PBS_SLOT_ALBEDO, PBS_PAYLOAD_COLOR},        {PBS_SLOT_ALBEDO, PBS_PAYLOAD_TEXTURE},
        {PBS_SLOT_ALBEDO, PBS_PAYLOAD_CHANNELS},     {PBS_SLOT_SPECULAR, PBS_PAYLOAD_COLOR},
        {PBS_SLOT_SPECULAR, PBS_PAYLOAD_TEXTURE},    {PBS_SLOT_SPECULAR, PBS_PAYLOAD_CHANNELS},
        {PBS_SLOT_EMISSIVE, PBS_PAYLOAD_COLOR},      {PBS_SLOT_EMISSIVE, PBS_PAYLOAD_TEXTURE},
        {PBS_SLOT_EMISSIVE, PBS_PAYLOAD_CHANNELS},   {PBS_SLOT_METALNESS, PBS_PAYLOAD_VALUE},
        {PBS_SLOT_METALNESS, PBS_PAYLOAD_TEXTURE},   {PBS_SLOT_METALNESS, PBS_PAYLOAD_CHANNELS},
        {PBS_SLOT_ROUGHNESS, PBS_PAYLOAD_VALUE},     {PBS_SLOT_ROUGHNESS, PBS_PAYLOAD_TEXTURE},
        {PBS_SLOT_ROUGHNESS, PBS_PAYLOAD_CHANNELS},  {PBS_SLOT_ENVIRONMENT, PBS_PAYLOAD_COLOR},
        {PBS_SLOT_ENVIRONMENT, PBS_PAYLOAD_TEXTURE}, {PBS_SLOT_ENVIRONMENT, PBS_PAYLOAD_CHANNELS},
        {PBS_SLOT_NORMAL_MAP, PBS_PAYLOAD_TEXTURE},  {PBS_SLOT_NORMAL_MAP, PBS_PAYLOAD_CHANNELS},
    };

    // Makes a message that carries a channel order. The zero colour only satisfies the
    // constructor: for a parameter with a channels payload, executeForEngine reads m_channels and
    // leaves the colour alone. The caller receives a message allocated with new.
    ChangePbsMaterialParameterMessage* ChangePbsMaterialParameterMessage::channels(const qvMemory::StringView& name,
                                                                                   int32_t parameter, int32_t channels)
    {
        auto* message = new ChangePbsMaterialParameterMessage(name, parameter, qvMaths::Vector(0.f, 0.f, 0.f, 0.f));
        message->m_channels = channels;
        return message;
    }

    void ChangePbsMaterialParameterMessage::executeForEngine()
    {
        // The number indexes a table below, so it is checked first; PBS_MATERIAL_PARAM_COUNT
        // itself is already out of range.
        if (m_parameter < 0 || m_parameter >= PBS_MATERIAL_PARAM_COUNT)
        {
            postLogLine("[ChangePbsMaterialParameterMessage] Requesting an update of an unknown PBS parameter. Aborting.");
            return;
        }
        // A material that no longer exists ends the edit quietly, without log line or reply.
        qvCalverin::PbsMaterial* material = MaterialKind::manager()->get(m_name);
        if (material == nullptr)
            return;
        // Two lookups replace a switch over all the parameters: 0 leads to the albedo slot with a
        // colour payload, so the switch below calls the albedo row's setColor.
        const PbsParameterRow& parameter = PBS_PARAMETER_ROWS[m_parameter];
        const PbsSlotRow& slot = PBS_SLOT_ROWS[parameter.slot];
        // Judged on the material before the change: a texture that starts or stops being read, or a channel
        // order that changes, needs the material's program rebuilt.
        bool reload = false;
        // In each case reload is worked out before the setter runs, since the setter changes what
        // it is judged by.
        switch (parameter.payload)
        {
            case PBS_PAYLOAD_COLOR:
                // If the slot had a texture, removing it changes what the program reads. If it had
                // none, only a colour changes and no reload is needed.
                reload = slot.textured(*material);
                slot.setColor(*material, m_color);
                // The colour replaces the texture, so the material draws what the panel shows.
                slot.removeTextures(*material);
                break;
            case PBS_PAYLOAD_VALUE:
                // The same rule as for a colour: metalness going from a texture to 0.5 reloads,
                // going from 0.3 to 0.5 without texture does not.
                reload = slot.textured(*material);
                slot.setValue(*material, m_value);
                slot.removeTextures(*material);
                break;
            case PBS_PAYLOAD_CHANNELS:
                // Choosing the order already in use leaves reload false, though the setter still
                // runs.
                reload = slot.channels(*material) != uint32_t(m_channels);
                slot.setChannels(*material, uint32_t(m_channels));
                break;
            case PBS_PAYLOAD_TEXTURE:
                // Replacing one texture by another in a complete slot needs no reload; filling an
                // empty slot does.
                reload = !slot.complete(*material);
                // A refused texture leaves before the reload and the reply, with the material
                // unchanged.
                if (!slot.setTexture(*material, m_textureName))
                    return;
                break;
        }
        if (reload)
            material->load();
        // Posted after the material has taken the change, so the panel's data follows the engine
        // and not the request. The copy carries the same name, parameter and payload, which
        // executeForUi reads.
        if (pbsParameterReplies(PBS_MATERIAL_PARAM_TYPE(m_parameter)))
            MessageOrchestrator::getInstance()->postToUi(new ChangePbsMaterialParameterMessage(*this));
    }

    // The second half of the round trip: writes the applied payload into the tracked data of the
    // named material.
    void ChangePbsMaterialParameterMessage::executeForUi()
    {
        MaterialUiDataTracker* tracker = MaterialUiDataTracker::getInstance();
        MaterialUiData* shown = tracker->find(m_name);
        // Data that is not tracked is not created here, and the parameter is checked again because
        // it indexes the same table.
        if (shown == nullptr || m_parameter < 0 || m_parameter >= PBS_MATERIAL_PARAM_COUNT)
            return;
        const PbsParameterRow& parameter = PBS_PARAMETER_ROWS[m_parameter];
        const PbsSlotRow& slot = PBS_SLOT_ROWS[parameter.slot];
        // A reference into the tracker's entry, so the assignments below change the tracked data
        // itself.
        PbsMaterialUiData& data = shown->pbs;
        switch (parameter.payload)
        {
            case PBS_PAYLOAD_COLOR:
                // The member access binds tighter than .*, so this reads as
                // data.*(slot.colorField): the row says which field of data is written.
                data.*slot.colorField = m_color;
                // Mirrors removeTextures on the engine side: a slot given a colour or value no
                // longer has a texture to name.
                data.*slot.textureName = qvMemory::String();
                break;
            case PBS_PAYLOAD_VALUE:
                data.*slot.valueField = m_value;
                data.*slot.textureName = qvMemory::String();
                break;
            // Stores the name as it was chosen; for the environment that is the source's name, not
            // that of a derived map.
            case PBS_PAYLOAD_TEXTURE: data.*slot.textureName = m_textureName; break;
            case PBS_PAYLOAD_CHANNELS: break;
        }
        // Called once the data is written, so whoever reacts to it reads the new values. A
        // channels payload writes nothing above but is still announced.
        tracker->notifyUpdated(m_name);
    }
}
