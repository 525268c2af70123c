#pragma once

#include <qvEditor/materials/MaterialKind.h>

#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvGraphics
{
    class Texture;
}

namespace qvEditor
{
    // What a ChangePbsMaterialParameterMessage changes. The values are those of the panel's callbacks and of
    // project loading.
    enum PBS_MATERIAL_PARAM_TYPE : int32_t
    {
        PBS_NO_PARAMETER = -1,
        ALBEDO_COLOR = 0,
        ALBEDO_TEXTURE = 1,
        ALBEDO_CHANNELS = 2,
        SPECULAR_COLOR = 3,
        SPECULAR_TEXTURE = 4,
        SPECULAR_CHANNELS = 5,
        EMISSIVE_COLOR = 6,
        EMISSIVE_TEXTURE = 7,
        EMISSIVE_CHANNELS = 8,
        METALNESS = 9,
        METALNESS_TEXTURE = 10,
        METALNESS_CHANNEL = 11,
        ROUGHNESS_GLOSSINESS = 12,
        ROUGHNESS_GLOSSINESS_TEXTURE = 13,
        ROUGHNESS_GLOSSINESS_CHANNEL = 14,
        ENVIRONMENT_COLOR = 15,
        ENVIRONMENT_TEXTURE = 16,
        ENVIRONMENT_CHANNELS = 17,
        NORMAL_MAP_TEXTURE = 18,
        NORMAL_MAP_CHANNELS = 19,
        PBS_MATERIAL_PARAM_COUNT = 20
    };

    // The inputs of the material that the panel edits, each a texture with its channel order and, but for
    // the normal map, a colour or a value the texture replaces.
    enum PBS_SLOT : int32_t
    {
        PBS_SLOT_ALBEDO,
        PBS_SLOT_SPECULAR,
        PBS_SLOT_EMISSIVE,
        PBS_SLOT_METALNESS,
        PBS_SLOT_ROUGHNESS,
        PBS_SLOT_ENVIRONMENT,
        PBS_SLOT_NORMAL_MAP,
        PBS_SLOT_COUNT
    };

    enum PBS_PAYLOAD : int32_t
    {
        PBS_PAYLOAD_COLOR,
        PBS_PAYLOAD_TEXTURE,
        PBS_PAYLOAD_CHANNELS,
        PBS_PAYLOAD_VALUE
    };

    // One slot as the graphics side reads and changes it on the material, and as the description holds it.
    // A null accessor or field: the slot has no colour, or no value.
    struct PbsSlotRow
    {
        qvGraphics::Texture* (*texture)(const qvCalverin::PbsMaterial&);
        // Whether the slot reads a texture now (the environment: its map or its irradiance).
        bool (*textured)(const qvCalverin::PbsMaterial&);
        // Whether every texture the slot reads is there (the environment: its map and its irradiance).
        bool (*complete)(const qvCalverin::PbsMaterial&);
        uint32_t (*channels)(const qvCalverin::PbsMaterial&);
        // The textures stay.
        void (*setChannels)(qvCalverin::PbsMaterial&, uint32_t);
        // The channel orders stay.
        void (*removeTextures)(qvCalverin::PbsMaterial&);
        // False, after a log line, when the slot refuses the name and the material is left as it was.
        bool (*setTexture)(qvCalverin::PbsMaterial&, const qvMemory::StringView& textureName);
        qvMaths::Vector (*color)(const qvCalverin::PbsMaterial&);
        void (*setColor)(qvCalverin::PbsMaterial&, const qvMaths::Vector&);
        float (*value)(const qvCalverin::PbsMaterial&);
        void (*setValue)(qvCalverin::PbsMaterial&, float);
        qvMemory::String PbsMaterialUiData::*textureName;
        int32_t PbsMaterialUiData::*channelsField;
        qvMaths::Vector PbsMaterialUiData::*colorField;
        float PbsMaterialUiData::*valueField;
        // Whether the slot reads three channels (else one).
        bool threeChannels;
        // The parameters that change the slot's colour or value (or none), texture and channels.
        PBS_MATERIAL_PARAM_TYPE colorOrValueParameter;
        PBS_MATERIAL_PARAM_TYPE textureParameter;
        PBS_MATERIAL_PARAM_TYPE channelsParameter;
    };

    struct PbsParameterRow
    {
        PBS_SLOT slot;
        PBS_PAYLOAD payload;
    };

    // Indexed by PBS_SLOT and PBS_MATERIAL_PARAM_TYPE.
    extern const PbsSlotRow PBS_SLOT_ROWS[PBS_SLOT_COUNT];
    extern const PbsParameterRow PBS_PARAMETER_ROWS[PBS_MATERIAL_PARAM_COUNT];

    // Channel changes come back without reply: the panel stores them in the description as it sends them.
    inline bool pbsParameterReplies(PBS_MATERIAL_PARAM_TYPE parameter)
    {
        return PBS_PARAMETER_ROWS[parameter].payload != PBS_PAYLOAD_CHANNELS;
    }

    // One change of a material's input, one class for both directions: the graphics side applies it to the
    // material (reloading it when a texture starts or stops being read, or a channel order changes) and
    // answers every change but a channel order with the same message; the UI side brings the description
    // in step and tells the panels.
    class ChangePbsMaterialParameterMessage : public Message
    {
    public:
        ChangePbsMaterialParameterMessage(const qvMemory::StringView& name, int32_t parameter, const qvMaths::Vector& color)
            : m_name(name), m_parameter(parameter), m_color(color)
        {
        }
        ChangePbsMaterialParameterMessage(const qvMemory::StringView& name, int32_t parameter,
                                          const qvMemory::StringView& textureName)
            : m_name(name), m_parameter(parameter), m_textureName(textureName)
        {
        }
        ChangePbsMaterialParameterMessage(const qvMemory::StringView& name, int32_t parameter, float value)
            : m_name(name), m_parameter(parameter), m_value(value)
        {
        }

        // A channel order's request: its own maker, as an int would otherwise pass for a value.
        static ChangePbsMaterialParameterMessage* channels(const qvMemory::StringView& name, int32_t parameter,
                                                           int32_t channels);

        void executeForUi() override;
        void executeForEngine() override;

        qvMemory::StringView getName() const { return m_name; }
        int32_t getParameter() const { return m_parameter; }
        const qvMaths::Vector& getColor() const { return m_color; }
        qvMemory::StringView getTextureName() const { return m_textureName; }
        float getValue() const { return m_value; }
        int32_t getChannels() const { return m_channels; }

    private:
        qvMemory::String m_name;
        int32_t m_parameter;
        qvMaths::Vector m_color = qvMaths::Vector(0.f, 0.f, 0.f, 0.f);
        qvMemory::String m_textureName;
        float m_value = 0.f;
        int32_t m_channels = 0;
    };

    // The hidden maps the environment slot reads, made from the chosen texture.
    namespace PbsEnvironmentMaps
    {
        inline constexpr const char* PREFILTERED_SUFFIX = "_PREFILTERED";
        inline constexpr const char* IRRADIANCE_SUFFIX = "_IRRADIANCE";
        inline constexpr unsigned int PREFILTERED_SIZE = 256;
    }
}
