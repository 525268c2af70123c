/*
 * Draws into a texture supplied by the caller, either the six faces of a cube map or a flat
 * projection of one. Both ways check their input, reload the destination as a render target,
 * prepare a compositor that draws into it, run one frame and then generate the mips. The
 * compositor, cameras, shader, program and sampler are looked up by fixed names and reused, so
 * whatever depends on the call, such as the target or the source texture, is set again each time.
 */
#include <QuenvarCalverin/EnvironmentRenderer.h>

#include <QuenvarCalverin/GeometryLib.h>
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/OffscreenFrame.h>
#include <QuenvarCalverin/PostProcessingLib.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetDescriptor.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include <string>

namespace qvCalverin
{
    namespace
    {
        const char* const ENVIRONMENT_LOG_SOURCE = "EnvironmentRenderer";
        // The shader, program and sampler share this name without clashing, since each is looked
        // up in its own manager; the full-screen compositor is given it too.
        const char* const SPHERICAL_NAME = "QV_SPHERICAL_MAP_RENDERER";

        // Faces +X, −X, +Y, −Y, +Z, −Z: look-at targets and up vectors.
        const float FACE_AIMS[6][2][3] = {{{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
                                          {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};

        // Unload, describe as a render target with a full chain of mips to generate, load.
        bool prepareTarget(qvGraphics::Texture& texture, unsigned int width, unsigned int height,
                           qvGraphics::FORMAT format, bool gammaCorrected, bool cube)
        {
            // The settings are changed on an unloaded texture and take effect with the load at the
            // end, so the caller's earlier contents are gone even when that load fails.
            texture.unload();
            texture.setWidth(width);
            texture.setHeight(height);
            // Zero stands for the whole chain: a 256 × 256 target gets 9 levels, from 256 down to
            // 1.
            texture.setMips(0);
            texture.setGenerateMips(false);
            texture.setTextureFormat(format);
            texture.setGammaCorrected(gammaCorrected);
            texture.setRenderFlag(qvGraphics::RENDER_TARGET);
            if (cube)
                texture.prepareAsCubemap();
            else
                texture.prepareAsTexture2d();
            // At load time nothing has been drawn yet, so automatic generation is off and this
            // flag allows renderInto to make the mips after the frame.
            texture.setMightManuallyGenerateMip(true);
            return texture.load();
        }

        // One frame of the compositor into the texture, then its mips from the first level.
        void renderInto(qvGraphics::Texture& texture, qvGraphics::Compositor* compositor)
        {
            renderFrameInto(texture, compositor);
            // Has to follow the frame, because the smaller levels are filtered from what was just
            // drawn into level 0. All six faces of a cube are drawn in that one frame, so one call
            // is enough.
            texture.generateMips(0);
        }

        // Builds one node with six target operations, each holding a post-process pass with its
        // own camera, then points them at this call's shader and cube map. The building happens
        // once; the pointing happens on every call.
        qvGraphics::Compositor* prepareCubemapRendererCompositor(qvGraphics::Shader* shader, qvGraphics::Texture* cubemap)
        {
            qvGraphics::Compositor* compositor =
                qvGraphics::CompositorManager::getInstanceRef().createOrRetrieve("QV_CUBEMAP_RENDERER");
            compositor->setHidden(true);
            // The compositor is found by name, so an empty one means this is the first call.
            // Without the test each call would add another node with six more passes.
            if (compositor->getNodeCount() == 0)
            {
                qvGraphics::CompositorNode* node = compositor->addNode();
                for (unsigned int face = 0; face < 6; ++face)
                {
                    qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve(
                        ("QV_CUBEMAP_RENDERER_" + std::to_string(face)).c_str());
                    camera->setHidden(true);
                    // Faces 2 and 3 look along Y, so their up vectors lie on Z: an up vector
                    // parallel to the view direction would leave the camera's roll undefined.
                    const auto& aim = FACE_AIMS[face];
                    camera->lookAt(qvMaths::Vector(aim[0][0], aim[0][1], aim[0][2]),
                                   qvMaths::Vector(aim[1][0], aim[1][1], aim[1][2], 0.0f));
                    // A right angle in radians. Each view then reaches 45° to either side of its
                    // axis, so neighbouring square faces meet at the cube's edges without gap or
                    // overlap.
                    camera->setFov(3.14159265f / 2.0f);
                    qvGraphics::PostProcessPass* pass = node->addOperations()->addPostProcessPass(0);
                    pass->setBackProcess(false);
                    pass->setCamera(camera);
                }
            }
            // From here on the code runs on every call: the compositor still refers to the cube
            // map and shader of the previous one, which may be gone by now.
            qvGraphics::CompositorNode* node = compositor->getNode(0);
            for (unsigned int face = 0; face < 6; ++face)
            {
                qvGraphics::TargetOperations* operations = node->getOperations(face);
                // The face number selects the operations, the camera set up above and the cube's
                // face alike, so the order of FACE_AIMS must stay that of the cube's faces.
                operations->setColorTarget(qvGraphics::TargetDescriptor(cubemap, face, 0), 0);
                // The cast holds because pass 0 of each of these operations is the post-process
                // pass added when the node was built.
                auto* pass = static_cast<qvGraphics::PostProcessPass*>(operations->getPass(0));
                pass->setShader(shader);
                pass->setBackProcess(false);
            }
            return compositor;
        }

        qvMemory::StringView sphericalMapPixel()
        {
            // Static because the returned view points into this string; a local one would leave
            // the view dangling. The function text goes between the declarations and the main
            // part, since shader code must declare a function before using it.
            static const std::string text = std::string(shaderSources::SPHERICAL_MAP_DECLARATIONS.text) +
                                            std::string(GeometryLib::qvUvToDirection().getData(),
                                                        GeometryLib::qvUvToDirection().getSize()) +
                                            shaderSources::SPHERICAL_MAP_MAIN.text;
            return qvMemory::StringView(text.data(), text.size());
        }

        qvGraphics::Shader* prepareSphericalMapRendererShader(qvGraphics::Texture* cubemap)
        {
            qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve(SPHERICAL_NAME);
            // Set before the early return, because the shader outlives the call and the next
            // conversion may bring another cube map. The rest is prepared only while the shader is
            // unloaded.
            shader->setTexture(cubemap, 0, 0);
            if (!shader->isUnloaded())
                return shader;
            qvGraphics::ProgramSourcesHolder sources;
            sources.setVertexMemory(PostProcessingLib::qvPostProcessDefaultVertex());
            sources.setPixelMemory(sphericalMapPixel());
            qvGraphics::Program* program = qvGraphics::ProgramManager::getInstanceRef().createOrRetrieve(SPHERICAL_NAME);
            program->setHidden(true);
            program->setFromMemory(sources);
            program->setActivateCrossCompilerDefines(true);
            program->load();
            shader->setHidden(true);
            shader->setProgram(program);
            qvGraphics::Sampler* sampler = qvGraphics::SamplerManager::getInstanceRef().createOrRetrieve(SPHERICAL_NAME);
            // The sampler has its own test, as it can already be loaded when the shader is not.
            if (sampler->isUnloaded())
            {
                sampler->setHidden(true);
                sampler->load();
            }
            shader->setSampler(sampler, 0, 0);
            // Loaded last, when program, texture and sampler are all in place.
            shader->load();
            return shader;
        }
    }

    // Reports failure only through the log, as it returns nothing. The cube map need not be loaded
    // beforehand, and it stays untouched when an argument is null.
    void EnvironmentRenderer::renderCubemap(qvGraphics::Texture* cubemap, qvGraphics::Shader* shader, unsigned int size,
                                            qvGraphics::FORMAT format)
    {
        // A null texture or shader would be dereferenced or drawn with nothing.
        if (cubemap == nullptr || shader == nullptr)
        {
            logMessage("No cubemap texture or no shader given to render the cubemap. Aborting generation.",
                       ENVIRONMENT_LOG_SOURCE);
            return;
        }
        // True when the format's sRGB equivalent is a different format; a format that maps to
        // itself is rendered without gamma correction.
        const bool gamma = format != qvGraphics::TextureUtils::getFormatSrgbEquivalent(format);
        if (!prepareTarget(*cubemap, size, size, format, gamma, true))
        {
            logMessage("Error while loading the cubemap to render the effect in. Aborting generation.",
                       ENVIRONMENT_LOG_SOURCE);
            return;
        }
        // The faces are attached only after the cube map has been reloaded, so the passes refer to
        // the texture in its new size and format.
        renderInto(*cubemap, prepareCubemapRendererCompositor(shader, cubemap));
    }

    void EnvironmentRenderer::cubemapToSphericalMap(qvGraphics::Texture* sphericalMap, qvGraphics::Texture* cubemap,
                                                    unsigned int width, unsigned int height)
    {
        if (sphericalMap == nullptr)
        {
            logMessage("No spherical map texture given to render the cubemap in. Aborting generation.",
                       ENVIRONMENT_LOG_SOURCE);
            return;
        }
        // The order matters: null is ruled out before the calls on the texture. Unlike the
        // destination, the cube map must be loaded already, since the shader samples it.
        if (cubemap == nullptr || cubemap->isUnloaded() ||
            cubemap->getTexType() != qvGraphics::TEX_CUBEMAP)
        {
            logMessage("The input texture for spherical map conversion is either not loaded, either not a cubemap. "
                       "Aborting.",
                       ENVIRONMENT_LOG_SOURCE);
            return;
        }
        // Block-compressed formats cannot be render targets, so such a cube map is drawn into
        // plain 8-bit RGBA; otherwise its own format is kept. The gamma flag is copied from the
        // cube map in both cases.
        const qvGraphics::FORMAT format = qvGraphics::TextureUtils::isFormatCompressed(cubemap->getTextureFormat())
                                              ? qvGraphics::R8G8B8A8_UNORM
                                              : cubemap->getTextureFormat();
        if (!prepareTarget(*sphericalMap, width, height, format, cubemap->isGammaCorrected(), false))
        {
            logMessage("Error while loading the spherical map to render the cubemap in. Aborting generation.",
                       ENVIRONMENT_LOG_SOURCE);
            return;
        }
        renderInto(*sphericalMap, prepareFullScreenCompositor(SPHERICAL_NAME, sphericalMap,
                                                              prepareSphericalMapRendererShader(cubemap)));
    }
}
