#pragma once

// One frame of an effect on a real back-end under Wine: a compositor whose target operations draw into a
// target texture of a given format and size, with post-process passes over effects' shaders (or a node a
// complex effect fills), CPU-made source textures, the frame rendered through the main system, and the
// target read back from the driver and kept as a picture under artifacts/.

#include <QuenvarCalverin/ComplexEffectManager.h>
#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetDescriptor.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/ArtifactImages.h>
#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/GraphicsStart.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace qvCalverinWineTests
{
    struct BackEnd
    {
        qvGraphics::RENDERING_API api;
        // "gles", "d3d11": the prefix of the pictures and of the test names.
        const char* name;
    };

    // Whether a case's program runs on the back-end. Wine's HLSL compiler refuses user functions and the
    // intrinsics sin, frac, exp and log: only the straight-line variants are compiled on Direct3D 11 there,
    // the others on OpenGL alone.
    enum class Backs
    {
        GLES_ONLY,
        BOTH
    };

    // The target as read back, rows in the driver's memory order, tightly packed.
    struct FrameReadBack
    {
        unsigned int width = 0;
        unsigned int height = 0;
        // RGBA8 targets.
        std::vector<unsigned char> bytes;
        // RGBA32F targets.
        std::vector<float> values;

        const unsigned char* byteTexel(unsigned int index) const { return &bytes[index * 4]; }
        const float* valueTexel(unsigned int index) const { return &values[index * 4]; }
    };

    // One post-process pass of a frame: the shader it draws with, its blend state (none: replace) and the
    // camera it renders with (none: the context's).
    struct FramePass
    {
        qvGraphics::Shader* shader;
        qvGraphics::BlendState* blend = nullptr;
        qvGraphics::Camera* camera = nullptr;
    };

    class EffectFrameTest : public ::testing::TestWithParam<BackEnd>
    {
    protected:
        void SetUp() override
        {
            started = qvTestSupport::startGraphics(GetParam().api, qvWinUi::winApi::createWinApiWindowingSystem, log);
        }
        void TearDown() override
        {
            qvCalverin::ComplexEffectManager::kill();
            qvCalverin::EffectManager::kill();
            qvGraphics::MainSystem::kill();
        }

        bool runsHere(Backs backs) const { return backs == Backs::BOTH || GetParam().api == qvGraphics::GLES; }
        std::string picture(const std::string& name) const { return std::string(GetParam().name) + "_" + name; }

        template <class E>
        E* effect(const char* name, qvCalverin::EFFECT_TYPE type)
        {
            return static_cast<E*>(qvCalverin::EffectManager::getInstanceRef().createOrRetrieve(name, type));
        }

        // A texture of one level from its texels (format's own layout), read as data: no sRGB decoding.
        static qvGraphics::Texture* sourceTexture(const char* name, unsigned int width, unsigned int height,
                                                  qvGraphics::FORMAT format, const void* texels,
                                                  unsigned int texelBytes)
        {
            qvGraphics::Texture* made = _describe(name, width, height, format);
            const size_t size = size_t(width) * height * texelBytes;
            made->addCpuDataSliceCopy(
                qvMemory::BufferView<unsigned char>(static_cast<unsigned char*>(const_cast<void*>(texels)), size), 0,
                width * texelBytes, static_cast<unsigned int>(size));
            EXPECT_TRUE(made->load()) << name;
            return made;
        }
        static qvGraphics::Texture* rgba8Source(const char* name, unsigned int width, unsigned int height,
                                                const std::vector<unsigned char>& texels)
        {
            return sourceTexture(name, width, height, qvGraphics::R8G8B8A8_UNORM, texels.data(), 4);
        }
        static qvGraphics::Texture* floatSource(const char* name, unsigned int width, unsigned int height,
                                                const std::vector<float>& texels)
        {
            return sourceTexture(name, width, height, qvGraphics::R32G32B32A32_FLOAT, texels.data(), 16);
        }

        // A target the passes draw into and shaders may read.
        static qvGraphics::Texture* targetTexture(const char* name, unsigned int width, unsigned int height,
                                                  qvGraphics::FORMAT format = qvGraphics::R8G8B8A8_UNORM)
        {
            qvGraphics::Texture* made = _describe(name, width, height, format);
            made->setRenderFlag(qvGraphics::RENDER_TARGET);
            made->setBindFlags(
                static_cast<qvGraphics::BUFFER_BIND_FLAG>(qvGraphics::BIND_RENDER_TARGET | qvGraphics::BIND_SHADER_RESOURCE));
            EXPECT_TRUE(made->load()) << name;
            return made;
        }

        // One frame whose only node draws the passes in order into the target; the target read back.
        FrameReadBack drawPasses(qvGraphics::Texture* target, std::initializer_list<FramePass> passes,
                                 const std::string& artifact)
        {
            qvGraphics::TargetOperations* operations = _freshNode()->addOperations();
            operations->addColorTarget(qvGraphics::TargetDescriptor(target));
            unsigned int index = 0;
            for (const FramePass& pass : passes)
            {
                qvGraphics::PostProcessPass* post = operations->addPostProcessPass(index++);
                post->setShader(pass.shader);
                if (pass.blend != nullptr)
                    post->setBlendState(pass.blend);
                if (pass.camera != nullptr)
                    post->setCamera(pass.camera);
            }
            return drawFrame(target, artifact);
        }

        // A node for a complex effect to fill; drawFrame renders it.
        qvGraphics::CompositorNode* effectNode() { return _freshNode(); }

        // Renders the compositor through the main system on a context of the target's size, then reads the
        // target back and keeps its picture (float targets clamped to 8 bits).
        FrameReadBack drawFrame(qvGraphics::Texture* target, const std::string& artifact)
        {
            FrameReadBack frame;
            // The context's viewport is the one the operations draw with: the target's size.
            qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstanceRef().createRenderContext(
                qvGraphics::RenderContextDescriptor(target->getWidth(), target->getHeight(), true, false));
            EXPECT_NE(context, nullptr);
            if (context == nullptr)
                return frame;
            context->setCompositor(_compositor);
            EXPECT_TRUE(qvGraphics::MainSystem::getInstanceRef().frame(context));
            return readBackTexture(target, artifact);
        }

        // The texture's first level as the driver holds it, kept as a picture (float texels clamped to 8 bits).
        FrameReadBack readBackTexture(qvGraphics::Texture* target, const std::string& artifact)
        {
            FrameReadBack frame;
            const qvImages::Image image = target->convertToImage(0, 0);
            EXPECT_NE(image.getDataByteSize(), 0u) << artifact;
            if (image.getDataByteSize() == 0)
                return frame;
            frame.width = target->getWidth();
            frame.height = target->getHeight();
            const size_t texelBytes = image.getPixelByteSize();
            const size_t rowBytes = texelBytes * frame.width;
            std::vector<unsigned char> packed(rowBytes * frame.height);
            for (unsigned int row = 0; row < frame.height; ++row)
                std::memcpy(&packed[row * rowBytes], image.getDataPtr() + size_t(row) * image.getRowByteSize(0),
                            rowBytes);
            if (image.getFormat() == qvImages::RGBA32F)
            {
                frame.values.resize(packed.size() / sizeof(float));
                std::memcpy(frame.values.data(), packed.data(), packed.size());
                for (float value : frame.values)
                    frame.bytes.push_back(
                        static_cast<unsigned char>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f));
                qvTestSupport::saveArtifact(picture(artifact), frame.bytes.data(), frame.width, frame.height,
                                            _bottomUp());
                frame.bytes.clear();
            }
            else
            {
                frame.bytes = std::move(packed);
                qvTestSupport::saveArtifact(picture(artifact), frame.bytes.data(), frame.width, frame.height,
                                            _bottomUp());
            }
            return frame;
        }

        qvTestSupport::GraphicsLogCapture log;
        bool started = false;

    private:
        static qvGraphics::Texture* _describe(const char* name, unsigned int width, unsigned int height,
                                              qvGraphics::FORMAT format)
        {
            qvGraphics::Texture* made = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name);
            made->setWidth(width);
            made->setHeight(height);
            made->setTextureFormat(format);
            made->setMips(1);
            made->setGammaCorrected(false);
            return made;
        }

        // OpenGL reads rows bottom first.
        bool _bottomUp() const { return GetParam().api == qvGraphics::GLES; }

        // Each frame starts from an empty compositor of its own.
        qvGraphics::CompositorNode* _freshNode()
        {
            _compositor = qvGraphics::CompositorManager::getInstanceRef().createOrRetrieve("effectFrame");
            _compositor->clearNodes();
            return _compositor->addNode();
        }

        qvGraphics::Compositor* _compositor = nullptr;
    };

    inline const BackEnd BACK_ENDS[] = {{qvGraphics::GLES, "gles"}, {qvGraphics::D3D11, "d3d11"}};
    // For a fixture none of whose programs Wine's HLSL compiler takes: no Direct3D 11 start-up for nothing.
    inline const BackEnd GLES_BACK_END[] = {{qvGraphics::GLES, "gles"}};

    inline std::string backEndName(const ::testing::TestParamInfo<BackEnd>& info) { return info.param.name; }
}

// In each test file: the fixture of that file on both back-ends, or on OpenGL alone.
#define QV_EFFECT_FRAME_BACK_ENDS(Fixture)                                                                    \
    INSTANTIATE_TEST_SUITE_P(BackEnds, Fixture, ::testing::ValuesIn(qvCalverinWineTests::BACK_ENDS),          \
                             qvCalverinWineTests::backEndName)
#define QV_EFFECT_FRAME_GLES_ONLY(Fixture)                                                                    \
    INSTANTIATE_TEST_SUITE_P(BackEnds, Fixture, ::testing::ValuesIn(qvCalverinWineTests::GLES_BACK_END),      \
                             qvCalverinWineTests::backEndName)
