/*
 * Fills a shader with all that a physically based material draws with, then loads it. The material
 * buffer is driven by a table: its rows are tested in order against the settings, and those that
 * hold are appended and numbered. The numbers are written back into the settings, so whoever
 * changes a value later can find its row. Textures follow in two groups, the packed ones from slot
 * 0 upwards and the shadow, environment and irradiance ones in fixed slots above them. The packed
 * list must therefore be filled before the binding starts.
 */
#include <QuenvarCalverin/PbsShaderBinding.h>
#include <QuenvarCalverin/PbsTextureKinds.h>
#include <QuenvarCalverin/SharedSampler.h>

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>

namespace qvCalverin
{
    namespace
    {
        using Info = PbsMaterialInfo;
        using Slot = qvGraphics::ShaderPassMemorySlot;

        // One row of the material buffer: added, at the next index, when its condition holds; the index goes
        // to the named field (none for the fixed rows).
        struct MaterialBufferRow
        {
            // Reads only the settings, so the same settings give the same set of rows.
            bool (*when)(const Info& info);
            // Writes the row's first content; the slot has just been appended to the material
            // buffer.
            void (*fill)(Slot& slot, const Info& info);
            int32_t Info::*index;
        };

        // The order here is the layout of the buffer, and a row left out moves the later ones up.
        // With no textures at all, the rows are light direction 0, light colour 1, albedo 2,
        // specular 3, emissive 4, environment 5, metalness 6, roughness 7 and alpha 8. With an
        // albedo texture that is not mixed with its colour, specular takes index 2 instead. Moving
        // a row changes the index of others, so code that reads the buffer must agree with this
        // order.
        const MaterialBufferRow MATERIAL_BUFFER[] = {
            {[](const Info&) { return true; }, [](Slot& s, const Info& i) { s.setFromVector(i._lightDirection); },
             nullptr},
            {[](const Info&) { return true; }, [](Slot& s, const Info& i) { s.setFromVector(i._lightColor); }, nullptr},
            {[](const Info& i) { return i._albedoTexture == nullptr || i._mixAlbedoColorAndTexture; },
             [](Slot& s, const Info& i) { s.setFromVector(i._albedoColor); }, &Info::_albedoColorSlot},
            {[](const Info& i) { return i._specularTexture == nullptr || i._mixSpecularColorAndTexture; },
             [](Slot& s, const Info& i) { s.setFromVector(i._specularColor); }, &Info::_specularColorSlot},
            {[](const Info& i) { return i._emissiveTexture == nullptr || i._mixEmissiveColorAndTexture; },
             [](Slot& s, const Info& i) { s.setFromVector(i._emissiveColor); }, &Info::_emissiveColorSlot},
            // Overwritten by the environment colour's row when that one is added too.
            {[](const Info& i) { return i._environmentTexture != nullptr; },
             [](Slot& s, const Info& i) { s.setAsTextureSize(i._environmentTexture); }, &Info::_environmentColorSlot},
            {[](const Info& i) {
                 // The colour is left out only when both textures exist and no mixing is asked
                 // for. With an environment texture but no irradiance texture, and no texture for
                 // the other kinds, the size row gets index 5 and this one 6, so the field ends as
                 // 6. With both textures and no mixing it stays 5, the size row.
                 return i._environmentTexture == nullptr || i._irradianceTexture == nullptr ||
                        i._mixEnvironmentColorAndTexture;
             },
             [](Slot& s, const Info& i) { s.setFromVector(i._environmentColor); }, &Info::_environmentColorSlot},
            {[](const Info& i) { return i._metalnessTexture == nullptr || i._mixMetalnessFactorAndTexture; },
             [](Slot& s, const Info& i) { s.setFromVector(scalarRow(i._metalness)); }, &Info::_metalnessSlot},
            {[](const Info& i) {
                 return i._roughnessGlossinessTexture == nullptr || i._mixRoughnessGlossinessFactorAndTexture;
             },
             [](Slot& s, const Info& i) { s.setFromVector(scalarRow(i._roughnessGlossiness)); },
             &Info::_roughnessGlossinessSlot},
            {[](const Info& i) { return i._alphaTexture == nullptr || i._mixAlphaFactorAndTexture; },
             [](Slot& s, const Info& i) { s.setFromVector(scalarRow(i._alpha)); }, &Info::_alphaSlot},
            {[](const Info& i) { return i._shadowMapTexture != nullptr; },
             [](Slot& s, const Info& i) { s.setAsTextureSize(i._shadowMapTexture); }, &Info::_shadowMapSizeSlot},
            {[](const Info& i) { return i._shadowMapTexture != nullptr; },
             [](Slot& s, const Info& i) { s.setAsViewMatrix(i._shadowMapCamera); }, &Info::_shadowMapViewSlot},
            {[](const Info& i) { return i._shadowMapTexture != nullptr; },
             [](Slot& s, const Info& i) { s.setAsProjectionMatrix(i._shadowMapCamera); },
             &Info::_shadowMapProjectionSlot},
        };

        // Made by the first material with a shadow map, reused unchanged by the others.
        qvGraphics::Sampler* pbsShadowSampler()
        {
            // The border of 1 works with the less-equal comparison: a lookup outside the shadow
            // map compares with 1, so a reference depth up to 1 passes there.
            const SharedSamplerSettings settings = {qvGraphics::FILTER_COMPARISON_MIN_MAG_MIP_LINEAR,
                                                    qvGraphics::TEXTURE_ADDRESS_BORDER,
                                                    qvGraphics::TEXTURE_ADDRESS_BORDER,
                                                    {1.0f, 1.0f, 1.0f, 1.0f},
                                                    false,
                                                    0.0f,
                                                    0.0f,
                                                    true,
                                                    qvGraphics::COMPARISON_LESS_EQUAL,
                                                    true};
            return prepareSharedSampler("QUENVAR_DEFAULT_SAMPLER_COMPARISON_SHADOWS", settings);
        }
    }

    // The settings are both read and written: a row that is added stores its index in its field,
    // while a row that is skipped leaves its field as it was.
    bool bindPbsShader(qvGraphics::Shader& shader, qvGraphics::Program* program, PbsMaterialInfo& info)
    {
        shader.setProgram(program);

        // The camera rows have fixed positions: view matrix 0, projection matrix 1, camera
        // position 2.
        qvGraphics::ConstantBuffer* camera = shader.addConstantBuffer(0, 0);
        // No camera: the one that renders the pass.
        camera->addPassMemorySlot()->setAsViewMatrix(nullptr);
        camera->addPassMemorySlot()->setAsProjectionMatrix(nullptr);
        camera->addPassMemorySlot()->setAsCameraPosition(nullptr);

        qvGraphics::ConstantBuffer* material = shader.addConstantBuffer(PBS_MATERIAL_BUFFER_SLOT, 0);
        // Counts the rows added, not the table entries passed, so it equals the position of the
        // slot that is appended next.
        int32_t next = 0;
        for (const MaterialBufferRow& row : MATERIAL_BUFFER)
        {
            if (!row.when(info))
                continue;
            row.fill(*material->addPassMemorySlot(), info);
            // The two light rows have no field to fill, as their indices are 0 and 1 for every
            // material.
            if (row.index != nullptr)
                info.*row.index = next;
            // Reached only by rows that were added; the continue above keeps skipped rows from
            // using up an index.
            ++next;
        }

        shader.addInstanceMemorySlot()->setAsWorldMatrix();
        // The inverse transpose keeps normals perpendicular to their surface when the world matrix
        // scales unevenly.
        shader.addInstanceMemorySlot()->setAsWorldMatrixInvTranspose();

        qvGraphics::Sampler* defaultSampler =
            qvGraphics::SamplerManager::getInstanceRef().get("QUENVAR_DEFAULT_SAMPLER");
        // Counting stops at the first null entry, so the packed textures must stand without gaps;
        // one placed after a gap would not be bound.
        const size_t packed = packedTextureCount(info);
        for (unsigned int index = 0; index < packed; ++index)
        {
            shader.addTexture(info._packedTextures[index], index, 0);
            // Each texture has a sampler at its own index, and all the packed ones share the
            // default sampler.
            shader.addSampler(defaultSampler, index, 0);
        }
        // The fixed slots 8 to 10 lie above the packed range of 0 to 7, so these textures keep
        // their place however many packed ones there are.
        if (info._shadowMapTexture != nullptr)
        {
            shader.addTexture(info._shadowMapTexture, PBS_SHADOW_TEXTURE_SLOT, 0);
            // Asked for only here, so materials without a shadow map do not cause the comparison
            // sampler to be made.
            shader.addSampler(pbsShadowSampler(), PBS_SHADOW_TEXTURE_SLOT, 0);
        }
        if (info._environmentTexture != nullptr)
        {
            shader.addTexture(info._environmentTexture, PBS_ENVIRONMENT_TEXTURE_SLOT, 0);
            shader.addSampler(defaultSampler, PBS_ENVIRONMENT_TEXTURE_SLOT, 0);
        }
        if (info._irradianceTexture != nullptr)
        {
            shader.addTexture(info._irradianceTexture, PBS_IRRADIANCE_TEXTURE_SLOT, 0);
            shader.addSampler(defaultSampler, PBS_IRRADIANCE_TEXTURE_SLOT, 0);
        }
        // Loading comes last, once the program, buffers, textures and samplers are all in place.
        return shader.load();
    }
}
