/*
 * Renders an environment map into the mips of a cube map, each mip blurred for a higher roughness.
 * The request checks its input, then reshapes and loads the destination, whose width and mip count
 * drive everything after. The compositor gets one node per mip, with six target operations, one
 * per cube face; a node's passes share the shader and viewport of that mip and differ by camera.
 * Cameras, viewports, sampler, shaders, programs and compositor are found by name in their
 * managers and kept, so later calls only re-aim them. The active camera and the source's upload
 * setting are put back after the draw.
 */
#include <QuenvarCalverin/PbsEnvMapFilter.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetDescriptor.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarGraphics/scene/ViewportManager.h>

#include <algorithm>
#include <string>

namespace qvCalverin
{
    namespace
    {
        const char* const PREFILTER_LOG_SOURCE = "PbsEnvMapFilter";

        // Faces in the order of the destination's slices: camera, look-at target, up (zero: world +Y).
        struct FaceCamera
        {
            const char* name;
            float target[3];
            float up[4];
        };
        // The index in this table is the slice drawn into, so the order must stay. The two
        // vertical faces need an up vector of their own, along Z: world +Y would be parallel to
        // their view direction and leave the camera's roll undefined.
        const FaceCamera FACE_CAMERAS[6] = {
            {"CALVERIN_POSX_CAM", {1, 0, 0}, {0, 0, 0, 0}},  {"CALVERIN_NEGX_CAM", {-1, 0, 0}, {0, 0, 0, 0}},
            {"CALVERIN_POSY_CAM", {0, 1, 0}, {0, 0, -1, 0}}, {"CALVERIN_NEGY_CAM", {0, -1, 0}, {0, 0, 1, 0}},
            {"CALVERIN_POSZ_CAM", {0, 0, 1}, {0, 0, 0, 0}},  {"CALVERIN_NEGZ_CAM", {0, 0, -1}, {0, 0, 0, 0}}};

        // The two kinds of source need differently compiled programs. Separate names for the
        // program and shaders let both sets stay registered, so switching between kinds does not
        // rebuild anything.
        struct FilterKind
        {
            const char* program;
            // The shaders are this followed by the mip index.
            const char* shaderPrefix;
            bool cube;
        };
        const FilterKind SPHERICAL_KIND = {"CALVERIN_SPHERICAL_FILTER_PBS", "CALVERIN_SPHERICAL_FILTER_PBS_", false};
        const FilterKind CUBE_KIND = {"CALVERIN_CUBE_FILTER_PBS", "CALVERIN_CUBE_FILTER_PBS_", true};

        void prepareFilterCameras(qvGraphics::Camera* (&cameras)[6])
        {
            for (unsigned int face = 0; face < 6; ++face)
            {
                const FaceCamera& entry = FACE_CAMERAS[face];
                qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve(entry.name);
                camera->setHidden(true);
                camera->lookAt(qvMaths::Vector(entry.target[0], entry.target[1], entry.target[2]),
                               qvMaths::Vector(entry.up[0], entry.up[1], entry.up[2], entry.up[3]));
                // A field of view of π/2 with an aspect ratio of 1 makes each camera see exactly
                // one cube face, so the six together cover all directions without gap or overlap.
                camera->setFov(3.14159265f / 2.0f);
                camera->setAspectRatio(1.0f);
                // Square faces whatever context is active.
                camera->setAutoUpdateOnContextSwitch(false);
                cameras[face] = camera;
            }
        }

        qvGraphics::Viewport* prepareFilterViewport(unsigned int side)
        {
            // Named by size, so that mips of equal size share a viewport across calls: side 64
            // gives "CALVERIN_64x64_VIEWPORT", used by mip 1 of a 128 map and mip 2 of a 256 one.
            const std::string name = "CALVERIN_" + std::to_string(side) + "x" + std::to_string(side) + "_VIEWPORT";
            qvGraphics::Viewport* viewport = qvGraphics::ViewportManager::getInstanceRef().createOrRetrieve(name.c_str());
            viewport->setWidth(static_cast<float>(side));
            viewport->setHeight(static_cast<float>(side));
            return viewport;
        }

        qvGraphics::Sampler* getEnvironmentSampler()
        {
            qvGraphics::Sampler* sampler = qvGraphics::SamplerManager::getInstanceRef().createOrRetrieve("CALVERIN_ENV_SAMPLER");
            // The states are set once, before the load that makes the sampler; later calls get the
            // loaded one back.
            if (sampler->isUnloaded())
            {
                sampler->setHidden(true);
                sampler->setFilter(qvGraphics::FILTER_MIN_MAG_MIP_LINEAR);
                // Wrapping across U lets the filter join the left and right edges of a spherical
                // map, which are neighbours on the sphere.
                sampler->setAddressModeU(qvGraphics::TEXTURE_ADDRESS_WRAP);
                sampler->setAddressModeV(qvGraphics::TEXTURE_ADDRESS_WRAP);
                sampler->setAddressModeW(qvGraphics::TEXTURE_ADDRESS_WRAP);
                sampler->load();
            }
            return sampler;
        }

        // The shader of one mip for one kind of source, built the first time that index is asked for.
        qvGraphics::Shader* prepareFilterShader(const FilterKind& kind, unsigned int mip)
        {
            qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve(
                (kind.shaderPrefix + std::to_string(mip)).c_str());
            // A loaded shader already has its program, buffer slots and sampler. What varies
            // between calls is set by prepareFilterShaders.
            if (!shader->isUnloaded())
                return shader;
            shader->setHidden(true);
            qvGraphics::Program* program = qvGraphics::ProgramManager::getInstanceRef().createOrRetrieve(kind.program);
            // The shaders of a kind share one program, so the first of them to be built compiles
            // it and the others find it loaded.
            if (program->isUnloaded())
            {
                program->setHidden(true);
                program->setActivateCrossCompilerDefines(true);
                qvGraphics::ProgramSourcesHolder sources;
                sources.setVertexMemory(shaderSources::ENV_FILTER_VERTEX.view());
                sources.setPixelMemory(shaderSources::ENV_FILTER_PIXEL.view());
                if (kind.cube)
                {
                    // Both stages get the define, and before the sources are handed to the
                    // program, so that it is compiled for a cube source.
                    sources.addDefineMacroVertex("CUBE_ENV", "");
                    sources.addDefineMacroPixel("CUBE_ENV", "");
                }
                program->setFromMemory(sources);
                program->load();
            }
            shader->setProgram(program);
            // The order of the slots is the layout of the buffer: camera corners, then texture
            // size, then roughness. The last two are left empty here and filled by index, 1 and 2,
            // in prepareFilterShaders.
            qvGraphics::ConstantBuffer* buffer = shader->addConstantBuffer(0, 0);
            buffer->addPassMemorySlot()->setAsCamCornersWorld(nullptr);
            buffer->addPassMemorySlot();
            buffer->addPassMemorySlot();
            shader->setSampler(getEnvironmentSampler(), 0, 0);
            shader->load();
            return shader;
        }

        void prepareFilterShaders(qvGraphics::Texture* source, unsigned int mips, qvGraphics::Shader** shaders)
        {
            // Anything that is not a plain 2D texture is handled as a cube map.
            const FilterKind& kind = source->getTexType() != qvGraphics::TEX_2D ? CUBE_KIND : SPHERICAL_KIND;
            for (unsigned int mip = 0; mip < mips; ++mip)
            {
                qvGraphics::Shader* shader = prepareFilterShader(kind, mip);
                shader->setTexture(source, 0, 0);
                qvGraphics::ConstantBuffer* buffer = shader->getConstantBuffer(0, 0);
                buffer->getPassMemorySlot(1)->setAsTextureSize(source);
                // Roughness rises evenly over the mips: with six of them it is 0, 0.2, 0.4, 0.6,
                // 0.8 and 1. With a single mip the divisor is held at 1, which gives roughness 0
                // instead of 0 / 0.
                const float roughness =
                    std::min(1.0f, static_cast<float>(mip) / static_cast<float>(std::max(mips - 1, 1u)));
                buffer->getPassMemorySlot(2)->setFromVector(qvMaths::Vector(roughness, 0.0f, 0.0f, 1.0f));
                shaders[mip] = shader;
            }
        }

        // Expects a destination that already has its final width and mip count, since nodes,
        // viewports and shaders are counted from them.
        qvGraphics::Compositor* prepareFilterCompositor(qvGraphics::Texture* source, qvGraphics::Texture* destination)
        {
            qvGraphics::Compositor* compositor =
                qvGraphics::CompositorManager::getInstanceRef().createOrRetrieve("CALVERIN_PBS_FILTER_ENV");
            compositor->setHidden(true);
            const unsigned int mips = destination->getMips();
            const unsigned int side = destination->getWidth();
            qvGraphics::Camera* cameras[6];
            prepareFilterCameras(cameras);
            std::vector<qvGraphics::Viewport*> viewports;
            // The side halves per mip, as the texture's own levels do: 128 gives 128, 64, 32, 16,
            // 8 and 4.
            for (unsigned int mip = 0; mip < mips; ++mip)
                viewports.push_back(prepareFilterViewport(side >> mip));
            // Nodes left from a call with more mips are switched off, not removed. After a 256 map
            // (7 mips), a 64 map (5 mips) leaves nodes 5 and 6 idle; left active, they would still
            // draw to their old targets.
            for (unsigned int node = mips; node < compositor->getNodeCount(); ++node)
                compositor->getNode(node)->setActive(false);
            for (unsigned int mip = 0; mip < mips; ++mip)
            {
                qvGraphics::CompositorNode* node = compositor->getNode(mip);
                // No node for this mip yet: it is added with its six faces. An existing node is
                // only switched on again if a smaller map had put it to sleep.
                if (node == nullptr)
                {
                    node = compositor->addNode();
                    for (unsigned int face = 0; face < 6; ++face)
                    {
                        qvGraphics::TargetOperations* operations = node->addOperations();
                        operations->addColorTarget(qvGraphics::TargetDescriptor(destination, face, mip));
                        operations->addPostProcessPass(0)->setCamera(cameras[face]);
                    }
                }
                else if (!node->getActive())
                    node->setActive(true);
            }
            std::vector<qvGraphics::Shader*> shaders(mips);
            prepareFilterShaders(source, mips, shaders.data());
            // Runs for reused nodes as well as new ones, because the destination, the side and the
            // kind of source may all differ from the last call.
            for (unsigned int mip = 0; mip < mips; ++mip)
                for (unsigned int face = 0; face < 6; ++face)
                {
                    qvGraphics::TargetOperations* operations = compositor->getNode(mip)->getOperations(face);
                    operations->setColorTarget(qvGraphics::TargetDescriptor(destination, face, mip), 0);
                    operations->setOverloadedViewport(viewports[mip]);
                    static_cast<qvGraphics::PostProcessPass*>(operations->getPass(0))->setShader(shaders[mip]);
                }
            return compositor;
        }

        // The length of the full mip chain down to 1 × 1, counted as the bits of the size: 4 gives
        // 3, 128 gives 8 and 0 gives 0.
        unsigned int mipsNeeded(unsigned int size)
        {
            unsigned int count = 0;
            while (size > 0)
            {
                ++count;
                size >>= 1;
            }
            return count;
        }
    }

    void PbsEnvMapFilter::requestEnvMapFiltering(qvGraphics::Texture* source, qvGraphics::Texture* destination,
                                                 unsigned int size)
    {
        // A null texture would be dereferenced; below 4 the mip count would wrap.
        if (source == nullptr || destination == nullptr || size < 4)
        {
            logMessage("Environment map filtering needs a source, a destination and a size of at least 4. Aborting.",
                       PREFILTER_LOG_SOURCE);
            return;
        }
        if (source->isUnloaded())
        {
            logMessage(qvMemory::String("Environment map provided is unloaded, cannot proceed with the filtering. [") +
                           source->getResourceName() + "]",
                       PREFILTER_LOG_SOURCE);
            return;
        }
        using qvGraphics::TextureUtils;
        // The output is drawn into, and a compressed format cannot be a render target. The
        // uncompressed equivalent is taken first, then its variant with alpha.
        const qvGraphics::FORMAT format = TextureUtils::getFormatWithAlphaEquivalent(
            TextureUtils::getFormatUncompressedEquivalent(source->getTextureFormat()));
        destination->unload();
        destination->prepareAsCubemap();
        destination->setGammaCorrected(source->isGammaCorrected() &&
                                       format != TextureUtils::getFormatSrgbEquivalent(format));
        destination->setTextureFormat(format);
        destination->setWidth(size);
        destination->setHeight(size);
        destination->setDepthOrArraySize(6);
        // Two levels fewer than the full chain, which drops 2 × 2 and 1 × 1: a size of 128 keeps 8
        // - 2 = 6 mips. The smallest size let through, 4, keeps one.
        destination->setMips(mipsNeeded(size) - 2);
        // Each level is rendered with its own roughness; generated mips would replace that with
        // plain downscaling of the first.
        destination->setGenerateMips(false);
        destination->setRenderFlag(qvGraphics::RENDER_TARGET);
        // CPU data from an earlier use would not match the new shape, so it is dropped before the
        // load can take it up.
        destination->freeCpuData();
        if (!destination->load())
        {
            logMessage(qvMemory::String("Filter output texture cannot be loaded using given parameters. Problem is "
                                        "within the engine and needs to be fixed there, please give a notice about "
                                        "this. [") +
                           source->getResourceName() + "]",
                       PREFILTER_LOG_SOURCE);
            return;
        }
        qvGraphics::CameraManager& cameras = qvGraphics::CameraManager::getInstanceRef();
        // The face passes draw with their own cameras, so the caller's active one is remembered
        // and set again at the end.
        qvGraphics::Camera* activeCamera = cameras.getActiveRenderCam();
        const bool deferred = source->getGpuUploadCanBeDeferred();
        // The chain is drawn immediately, so the source has to be on the GPU by then. Its own
        // setting comes back right after the draw.
        source->setGpuUploadCanBeDeferred(false);
        prepareFilterCompositor(source, destination)->renderChain();
        source->setGpuUploadCanBeDeferred(deferred);
        cameras.setActiveRenderCam(activeCamera);
    }
}
