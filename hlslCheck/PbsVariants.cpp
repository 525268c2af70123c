/*
 * Builds the PBS material variants whose shader programs are to be checked. Each variant is a
 * function that configures a fresh material; makeMaterial creates the material under a new name,
 * runs the function on it, then loads and unloads it. The set helpers turn table entries and enum
 * values into material calls, and makePbsVariants crosses them in nested loops, then adds a few
 * single cases the loops don't reach. main starts the capturing renderer before calling it and
 * reads the captured programs afterwards, so the materials themselves are not handed back.
 */
#include <hlslCheck/EngineVariants.h>

#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include <string>
#include <vector>

namespace qvHlslCheck
{
    namespace
    {
        using qvCalverin::PbsMaterial;

        // Each map kind's own texture: all eight kinds at once fill the eight packed slots.
        enum TEXTURE_SET
        {
            // The order matters: the values from ALBEDO_ONLY to OCCLUSION_ONLY, 1 to 8, are walked
            // as one unbroken range and double as the kind passed to setKind. A new map kind
            // belongs inside that range and needs its own case there; a new combination belongs
            // after it.
            NO_TEXTURE,
            ALBEDO_ONLY,
            SPECULAR_ONLY,
            EMISSIVE_ONLY,
            METALNESS_ONLY,
            ROUGHNESS_ONLY,
            ALPHA_ONLY,
            NORMAL_MAP_ONLY,
            OCCLUSION_ONLY,
            EVERY_KIND_MIXED,
            // Albedo, normal map and occlusion read one texture, as the drawn scenes have them.
            ONE_SHARED_TEXTURE,
            // Must stay last, since it is the bound of the loop over sets: 11 with the entries
            // above.
            TEXTURE_SET_COUNT
        };

        // Both packs are passed whatever the kind, and each case uses the one its setter accepts,
        // so callers can loop over kinds without knowing which maps take three channels and which
        // take one.
        void setKind(PbsMaterial& material, int kind, qvGraphics::Texture* map, qvCalverin::THREE_CHANNEL_PACK three,
                     qvCalverin::ONE_CHANNEL_PACK one)
        {
            switch (kind)
            {
            case ALBEDO_ONLY: material.setAlbedoTexture(map, three); break;
            case SPECULAR_ONLY: material.setSpecularTexture(map, three); break;
            case EMISSIVE_ONLY: material.setEmissiveTexture(map, three); break;
            case METALNESS_ONLY: material.setMetalnessTexture(map, one); break;
            case ROUGHNESS_ONLY: material.setRoughnessGlossinessTexture(map, one); break;
            case ALPHA_ONLY: material.setAlphaTexture(map, one); break;
            case NORMAL_MAP_ONLY: material.setNormalMapTexture(map, three); break;
            case OCCLUSION_ONLY: material.setOcclusionTexture(map, one); break;
            default: break;
            }
        }

        // Normal map and occlusion have no flag here, while the environment has one although it is
        // not among the eight kinds.
        void setMixes(PbsMaterial& material, bool mix)
        {
            material.setMixAlbedoColorAndTexture(mix);
            material.setMixSpecularColorAndTexture(mix);
            material.setMixEmissiveColorAndTexture(mix);
            material.setMixMetalnessFactorAndTexture(mix);
            material.setMixRoughnessGlossinessFactorAndTexture(mix);
            material.setMixEnvironmentColorAndTexture(mix);
            material.setMixAlphaFactorAndTexture(mix);
        }

        void setTextures(PbsMaterial& material, int set)
        {
            if (set == NO_TEXTURE)
                return;
            if (set == ONE_SHARED_TEXTURE)
            {
                // One pointer goes to all three setters. Occlusion reads the alpha channel, so it
                // doesn't overlap the RGB that albedo and normal map read.
                qvGraphics::Texture* shared = namedTexture("pbsFlat");
                material.setAlbedoTexture(shared, qvCalverin::THREE_CHANNEL_PACK_RGB);
                material.setNormalMapTexture(shared, qvCalverin::THREE_CHANNEL_PACK_RGB);
                material.setOcclusionTexture(shared, qvCalverin::ONE_CHANNEL_PACK_A);
                material.setMixEnvironmentColorAndTexture(true);
                return;
            }
            // The sets left are the single kinds and EVERY_KIND_MIXED; a single kind's value is
            // passed straight on as setKind's kind, and the mix flags stay as the material had
            // them.
            if (set != EVERY_KIND_MIXED)
            {
                setKind(material, set, namedTexture("pbsMap"), qvCalverin::THREE_CHANNEL_PACK_RGB, qvCalverin::ONE_CHANNEL_PACK_R);
                return;
            }
            // Adding the kind's number gives eight separate names, pbsMap1 to pbsMap8, where a
            // single name would make the kinds share a texture.
            for (int kind = ALBEDO_ONLY; kind <= OCCLUSION_ONLY; ++kind)
                setKind(material, kind, namedTexture("pbsMap" + std::to_string(kind)), qvCalverin::THREE_CHANNEL_PACK_RGB,
                        qvCalverin::ONE_CHANNEL_PACK_R);
            setMixes(material, true);
        }

        // An environment map or none, spherical or cube, filtered or not, with an irradiance map or none, spherical or
        // cube: every pairing.
        struct EnvironmentSetting
        {
            bool environment;
            // Read only when environment is true, as is prefiltered; irradianceCube likewise
            // depends on irradiance.
            bool environmentCube;
            bool prefiltered;
            bool irradiance;
            bool irradianceCube;
        };

        std::vector<EnvironmentSetting> everyEnvironment()
        {
            // Each pair is {present, cube}. {false, true} is left out because the cube flag is
            // ignored without a map, so it would repeat the first pair.
            const bool maps[][2] = {{false, false}, {true, false}, {true, true}};
            std::vector<EnvironmentSetting> settings;
            // Without an environment map the prefiltered flag changes nothing, so the condition
            // keeps only its false case. That gives 3 settings with no environment (1 × 3
            // irradiance choices) and 6 each for spherical and cube (2 × 3), 15 in all.
            for (const auto& environment : maps)
                for (bool prefiltered : {false, true})
                    for (const auto& irradiance : maps)
                        if (environment[0] || !prefiltered)
                            settings.push_back({environment[0], environment[1], prefiltered, irradiance[0], irradiance[1]});
            return settings;
        }

        const EnvironmentSetting NO_ENVIRONMENT = {false, false, false, false, false};
        const EnvironmentSetting FULLEST_ENVIRONMENT = {true, true, true, true, true};

        // A map that is absent gets no call at all, so NO_ENVIRONMENT leaves the material as it
        // was created.
        void setEnvironment(PbsMaterial& material, const EnvironmentSetting& setting)
        {
            if (setting.environment)
            {
                material.setEnvironmentTextureIsCubeByDefault(setting.environmentCube);
                material.setEnvironmentTexture(namedTexture("pbsEnvironment"), qvCalverin::THREE_CHANNEL_PACK_RGB,
                                               setting.prefiltered);
            }
            if (setting.irradiance)
            {
                material.setIrradianceTextureIsCubeByDefault(setting.irradianceCube);
                material.setIrradianceTexture(namedTexture("pbsIrradiance"), qvCalverin::THREE_CHANNEL_PACK_RGB);
            }
        }

        // Every sampling method, the bias of the settings and the debug colouring of unseen positions.
        const qvCalverin::ShadowMapParameters SHADOWS[] = {
            {0, -1.0f, false}, {1, -1.0f, false}, {2, -1.0f, false}, {3, -1.0f, false}, {2, 0.0025f, false}, {2, -1.0f, true},
        };

        // The camera is looked up by a fixed name, so every shadowed variant refers to the same
        // "pbsLight".
        void setShadow(PbsMaterial& material, const qvCalverin::ShadowMapParameters& parameters)
        {
            material.setShadowMapTexture(namedTexture("pbsShadow"), qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("pbsLight"),
                                         parameters);
        }

        // Counts up across all calls and is never reset. The manager retrieves by name, so a
        // repeated number could bring back a material that an earlier variant had already
        // configured.
        unsigned int made = 0;

        // A material of its own for each variant, loaded (its program compiled) then dropped.
        template <class Configure>
        void makeMaterial(Configure configure)
        {
            const std::string name = "hlslCheckPbs" + std::to_string(made++);
            qvCalverin::MaterialManager& materials = qvCalverin::MaterialManager::getInstanceRef();
            auto* material = static_cast<PbsMaterial*>(materials.createOrRetrieve(name.c_str(), qvCalverin::PBS));
            if (material == nullptr)
                return;
            // All settings must be in place before load, which makes the program from them. The
            // function runs before makeMaterial returns, so the callers' lambdas can capture loop
            // variables by reference.
            configure(*material);
            material->load();
            material->unload();
        }
    }

    void makePbsVariants()
    {
        // The first set of loops makes 2 models × 11 texture sets × 15 environments × 2 shadow
        // choices = 660 materials; the second makes 2 × 6 shadow settings × 3 texture sets × 2
        // environments = 72. A value added to any of these lists multiplies the number of
        // compiles.
        const qvCalverin::PBS_MODEL models[] = {qvCalverin::METALNESS_ROUGHNESS, qvCalverin::SPECULAR_GLOSSINESS};
        // Workflow × texture set × environment, without a shadow and with the default one.
        for (qvCalverin::PBS_MODEL model : models)
            for (int set = NO_TEXTURE; set < TEXTURE_SET_COUNT; ++set)
                for (const EnvironmentSetting& environment : everyEnvironment())
                    for (bool shadowed : {false, true})
                        makeMaterial([&](PbsMaterial& material) {
                            material.setPbsModel(model);
                            setTextures(material, set);
                            setEnvironment(material, environment);
                            if (shadowed)
                                setShadow(material, qvCalverin::ShadowMapParameters());
                        });
        // Every shadow setting, bare and with every texture and the fullest environment.
        for (qvCalverin::PBS_MODEL model : models)
            for (const qvCalverin::ShadowMapParameters& shadow : SHADOWS)
                for (int set : {int(NO_TEXTURE), int(NORMAL_MAP_ONLY), int(EVERY_KIND_MIXED)})
                    for (const EnvironmentSetting& environment : {NO_ENVIRONMENT, FULLEST_ENVIRONMENT})
                        makeMaterial([&](PbsMaterial& material) {
                            material.setPbsModel(model);
                            setTextures(material, set);
                            setEnvironment(material, environment);
                            // Unlike the loops above, a shadow is set on every material here,
                            // since its parameters are what varies.
                            setShadow(material, shadow);
                        });
        // The specular workflow over a shared specular and normal map, its binormals from the mesh.
        makeMaterial([&](PbsMaterial& material) {
            qvGraphics::Texture* shared = namedTexture("pbsFlat");
            material.setPbsModel(qvCalverin::SPECULAR_GLOSSINESS);
            material.setSpecularTexture(shared, qvCalverin::THREE_CHANNEL_PACK_RGB);
            material.setMixSpecularColorAndTexture(true);
            // Turns off the rebuilding of binormals while a normal map is in use.
            material.setReconstructBinormals(false);
            material.setNormalMapTexture(shared, qvCalverin::THREE_CHANNEL_PACK_RGB);
        });
        // Every channel pack of every kind, the kinds sharing one texture (a single packed slot), and the
        // normal map's binormals read from the mesh instead of rebuilt.
        for (unsigned int pack = 0; pack <= qvCalverin::THREE_CHANNEL_PACK_ABR; ++pack)
            makeMaterial([&](PbsMaterial& material) {
                const auto three = static_cast<qvCalverin::THREE_CHANNEL_PACK>(pack);
                // The one-channel pack wraps round every four steps while the three-channel pack
                // goes on: packs 0 to 3 give 0 to 3, and pack 4 gives 0 again.
                const auto one = static_cast<qvCalverin::ONE_CHANNEL_PACK>(pack % 4);
                qvGraphics::Texture* shared = namedTexture("pbsShared");
                for (int kind = ALBEDO_ONLY; kind <= OCCLUSION_ONLY; ++kind)
                    setKind(material, kind, shared, three, one);
                material.setEnvironmentTexture(namedTexture("pbsEnvironment"), three, true);
                material.setIrradianceTexture(namedTexture("pbsIrradiance"), three);
                // Even packs rebuild the binormals and odd ones read them from the mesh, so both
                // ways are covered without doubling the loop.
                material.setReconstructBinormals(pack % 2 == 0);
            });
        // Attribute names of the mesh's own.
        makeMaterial([&](PbsMaterial& material) {
            material.setPositionAttributeName("POSITION1");
            material.setTexCoordAttributeName("TEXCOORD1");
            material.setNormalAttributeName("NORMAL1");
            material.setTangentAttributeName("TANGENT1");
            material.setBinormalAttributeName("BINORMAL1");
            // Uses the fullest texture set, which includes a normal map, so the renamed attributes
            // are tried with more than a bare material.
            setTextures(material, EVERY_KIND_MIXED);
        });
    }
}
