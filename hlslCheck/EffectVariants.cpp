/*
 * Creates effects through the engine's managers, one for each combination of settings, so that
 * loading them compiles the programs those settings select. The make functions loop over the
 * settings and pass a lambda to makeEffect or makeComplexEffect, which creates the effect, lets
 * the lambda configure it, loads it and unloads it. Sources and cameras are looked up by name and
 * shared between variants, while each effect gets a new name from one counter.
 */
#include <hlslCheck/EngineVariants.h>

#include <QuenvarCalverin/AtmosphereEffect.h>
#include <QuenvarCalverin/BlurComplexEffect.h>
#include <QuenvarCalverin/ComplexEffectManager.h>
#include <QuenvarCalverin/DofComplexEffect.h>
#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarCalverin/FilmGrainEffect.h>
#include <QuenvarCalverin/FxaaEffect.h>
#include <QuenvarCalverin/HablesCurve.h>
#include <QuenvarCalverin/ImageEnvironmentEffect.h>
#include <QuenvarCalverin/SsaoEffect.h>
#include <QuenvarCalverin/TextureCopyEffect.h>
#include <QuenvarCalverin/ToneMappingEffect.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include <string>

namespace qvHlslCheck
{
    namespace
    {
        // A name is loaded once and then returned as it is, so the cube flag counts only on the
        // first request for that name. A cube source therefore needs a name that no flat source
        // uses.
        qvGraphics::Texture* source(const char* name, bool cube = false) { return loadedTexture(name, 64, cube); }

        // Repeated calls with one name give the same camera, so the variants share "eye" and
        // "light".
        qvGraphics::Camera* camera(const char* name) { return qvGraphics::CameraManager::getInstanceRef().createOrRetrieve(name); }

        // Shared by both templates and never reset. The managers return the existing object for a
        // known name, so a repeated number within one kind of effect would bring back an effect
        // that still carries the settings of an earlier variant.
        unsigned int made = 0;

        // An effect of its own for each variant, loaded (its programs compiled) then dropped.
        template <class Kind, class Configure>
        void makeEffect(qvCalverin::EFFECT_TYPE type, Configure configure)
        {
            const std::string name = "hlslCheckEffect" + std::to_string(made++);
            // The cast is not checked at run time: the type argument must be the one for which the
            // manager creates a Kind.
            auto* effect = static_cast<Kind*>(qvCalverin::EffectManager::getInstanceRef().createOrRetrieve(name.c_str(), type));
            if (effect == nullptr)
                return;
            // The settings must be in place before load, since that is when the programs are
            // compiled; a setting made afterwards would miss the variant. The lambda runs here,
            // before the caller's loops move on, so its references to the loop variables still
            // read this variant's values.
            configure(*effect);
            effect->load();
            effect->unload();
        }

        // Works as makeEffect does, with the other manager and one more step: the effect needs a
        // compositor node before it loads.
        template <class Kind, class Configure>
        void makeComplexEffect(qvCalverin::COMPLEX_EFFECT_TYPE type, Configure configure)
        {
            const std::string name = "hlslCheckComplexEffect" + std::to_string(made++);
            auto* effect =
                static_cast<Kind*>(qvCalverin::ComplexEffectManager::getInstanceRef().createOrRetrieve(name.c_str(), type));
            if (effect == nullptr)
                return;
            // A multi-pass effect loads into a node of the compositor it draws in.
            static qvGraphics::CompositorNode* node =
                qvGraphics::CompositorManager::getInstanceRef().createOrRetrieve("hlslCheckEffects")->addNode();
            // The node is created on the first call that gets this far and kept for the later
            // ones. It is static inside a template, so each pair of Kind and Configure has its own
            // node, all added to the one compositor "hlslCheckEffects".
            effect->setCompositorNode(node);
            configure(*effect);
            effect->load();
            effect->unload();
        }

        // Makes 28 variants: 4 source choices by 3 step counts give 12, and 4 shadow methods by 2
        // biases by 2 debug states give 16.
        void makeAtmospheres()
        {
            using qvCalverin::AtmosphereEffect;
            // Each source or none, at the default step counts (0) and two others.
            for (int sources = 0; sources < 4; ++sources)
                for (uint32_t steps : {0u, 8u, 32u})
                    makeEffect<AtmosphereEffect>(qvCalverin::ATMOSPHERE, [&](AtmosphereEffect& effect) {
                        // The two low bits of sources choose the textures: 0 sets none, 1 the
                        // colour, 2 the depth and 3 both.
                        if (sources & 1)
                            effect.setSourceColorTexture(source("colour"));
                        if (sources & 2)
                            effect.setSourceDepthTexture(source("depth"));
                        // Returning here leaves the step counts the effect was created with;
                        // passing 0 to the setters would be a different request.
                        if (steps == 0)
                            return;
                        effect.setRaymarchSampleCount(steps);
                        effect.setSunTransmittanceLutSampleCount(steps);
                        // The multiple scattering counts follow from steps: 8 gives 2 sphere
                        // samples and 4 march samples, 32 gives 8 and 16. With the values in the
                        // loop both divisions are exact and neither result is 0.
                        effect.setMultiScatteringLutSphereSampleCount(steps / 4);
                        effect.setMultiScatteringLutMarchSampleCount(steps / 2);
                    });
            // Every shadow method, with the shader's bias or one of the settings, with or without the debug
            // colouring.
            for (auto method : {qvCalverin::SHADOW_MAP_PCF_NONE, qvCalverin::SHADOW_MAP_PCF_4_TAP, qvCalverin::SHADOW_MAP_PCF_9_TAP,
                                qvCalverin::SHADOW_MAP_PCF_16_TAP})
                for (float bias : {-1.0f, 0.001f})
                    for (bool debug : {false, true})
                        makeEffect<AtmosphereEffect>(qvCalverin::ATMOSPHERE, [&](AtmosphereEffect& effect) {
                            // Colour and depth are both set in each shadow variant, so these 16
                            // differ in their shadow settings alone.
                            effect.setSourceColorTexture(source("colour"));
                            effect.setSourceDepthTexture(source("depth"));
                            effect.setShadowSource(source("shadow"), camera("light"));
                            effect.setShadowSamplingMethod(method);
                            effect.setShadowDepthBias(bias);
                            effect.setShadowDebug(debug);
                        });
        }

        void makeSimpleEffects()
        {
            // Both flags are varied independently, which makes 4 film grain variants.
            for (bool rgb : {false, true})
                for (bool blend : {false, true})
                    makeEffect<qvCalverin::FilmGrainEffect>(qvCalverin::FILM_GRAIN, [&](qvCalverin::FilmGrainEffect& effect) {
                        effect.setSourceTexture(source("colour"));
                        effect.setRgbNoise(rgb);
                        effect.setBlendGrainInTarget(blend);
                    });
            // The loop counts through the numeric values from the first preset to the last, both
            // included. A preset added between them is picked up without a change here; one added
            // outside that range is not.
            for (uint32_t preset = qvCalverin::FXAA_PRESET_10; preset <= qvCalverin::FXAA_PRESET_39; ++preset)
                for (bool green : {false, true})
                    makeEffect<qvCalverin::FxaaEffect>(qvCalverin::FXAA, [&](qvCalverin::FxaaEffect& effect) {
                        effect.setSourceTexture(source("colour"));
                        effect.setPreset(static_cast<qvCalverin::FXAA_PRESET>(preset));
                        effect.setLuminanceAsGreenChannelOnly(green);
                    });
            for (auto projection : {qvCalverin::PROJECTION_FLAT, qvCalverin::PROJECTION_CUBE, qvCalverin::PROJECTION_EQUIRECTANGULAR})
                makeEffect<qvCalverin::ImageEnvironmentEffect>(
                    qvCalverin::IMAGE_ENVIRONMENT, [&](qvCalverin::ImageEnvironmentEffect& effect) {
                        // The cube projection reads a cube map and the other two a flat texture.
                        // The names must differ as well: "colour" is already loaded as a flat
                        // texture by then, and asking for it as a cube would return the flat one.
                        effect.setSourceTexture(source(projection == qvCalverin::PROJECTION_CUBE ? "sky" : "colour",
                                                       projection == qvCalverin::PROJECTION_CUBE));
                        effect.setSourceCamera(camera("eye"));
                        effect.setSourceProjection(projection);
                    });
            // The G-buffer with and without normals, and depth, linear or not; each with occlusion as alpha
            // or not, at the default kernel and bias and at others.
            for (int input = 0; input < 4; ++input)
                for (bool alpha : {false, true})
                    for (bool defaults : {true, false})
                        makeEffect<qvCalverin::SsaoEffect>(qvCalverin::SSAO, [&](qvCalverin::SsaoEffect& effect) {
                            // Inputs 0 and 1 use the G-buffer, without and with normals; 2 and 3
                            // use depth, and only 3 passes true for linear depth. With the two
                            // flags this makes 16 variants.
                            if (input == 0)
                                effect.setEffectFromGBufferInfo(source("positions"), nullptr);
                            else if (input == 1)
                                effect.setEffectFromGBufferInfo(source("positions"), source("normals"));
                            else
                                effect.setEffectFromDepthInfo(source("depth"), input == 3);
                            effect.setCamera(camera("eye"));
                            effect.setOcclusionDrivesAlpha(alpha);
                            // The early return keeps the effect's own kernel size and bias, so the
                            // default case follows the engine if those values change.
                            if (defaults)
                                return;
                            effect.setKernelSampleCount(8);
                            effect.setDepthBias(0.025f);
                        });
            makeEffect<qvCalverin::TextureCopyEffect>(qvCalverin::TEXTURE_COPY, [&](qvCalverin::TextureCopyEffect& effect) {
                effect.setSourceTexture(source("colour"));
            });
            for (int curve = 0; curve < 4; ++curve)
                for (bool luminance : {false, true})
                    makeEffect<qvCalverin::ToneMappingEffect>(qvCalverin::TONE_MAPPING, [&](qvCalverin::ToneMappingEffect& effect) {
                        effect.setSourceTexture(source("colour"));
                        // Curve 0 matches no branch and so keeps the curve a new effect starts
                        // with. The four curves, each with and without luminance, make 8 variants.
                        if (curve == 1)
                            effect.setAsReinhard(qvMaths::Vector(4.0f, 4.0f, 4.0f, 1.0f));
                        else if (curve == 2)
                            effect.setAsHables(qvCalverin::ToneMappingHablesCurveDescriptor());
                        else if (curve == 3)
                            effect.setAsAces(qvMaths::Matrix());
                        effect.setUseLuminance(luminance);
                    });
        }

        void makeComplexEffects()
        {
            // Ten radii by four alpha modes make 40 blur variants, the largest group here. Each
            // small radius from 1 to 8 is covered, then only 16 and 31.
            for (uint32_t radius : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 16u, 31u})
                for (int alpha = 0; alpha < 4; ++alpha)
                    makeComplexEffect<qvCalverin::BlurComplexEffect>(qvCalverin::BLUR, [&](qvCalverin::BlurComplexEffect& effect) {
                        effect.setSourceTexture(source("colour"));
                        effect.setKernelRadius(radius);
                        // The bits of alpha become two independent flags. For alpha 2 the first
                        // test gives 0, so false, and the second gives 2, which converts to true.
                        effect.setAlphaEncodesBlurPlanes(alpha & 1);
                        effect.setPreserveAlpha(alpha & 2);
                    });
            // Linear or non-linear depth at strengths 1 and 4 makes 4 variants.
            for (bool linear : {false, true})
                for (uint32_t strength : {1u, 4u})
                    makeComplexEffect<qvCalverin::DofComplexEffect>(qvCalverin::DOF, [&](qvCalverin::DofComplexEffect& effect) {
                        effect.setSourceTexture(source("colour"));
                        effect.setSourceDepth(source("depth"));
                        effect.setCamera(camera("eye"));
                        effect.setBlurStrength(strength);
                        effect.setLinearDepth(linear);
                    });
        }
    }

    void makeEffectVariants()
    {
        // The groups share the effect counter and the named sources. Changing their order changes
        // the numbers in the effect names, but not the settings that are covered.
        makeAtmospheres();
        makeSimpleEffects();
        makeComplexEffects();
    }
}
