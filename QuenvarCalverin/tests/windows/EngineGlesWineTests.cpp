// The engine started and stopped as one unit on the OpenGL back-end under Wine: a loaded physically based
// material and a loaded tone mapping effect give their programs and shaders back while the renderer's
// managers and the shared context still exist, and nothing of the renderer stays behind.

#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarCalverin/Engine.h>
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarCalverin/ToneMappingEffect.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesProgram.h>
#include <QuenvarGraphics/gles/wgl/GlesRenderContext.h>
#include <QuenvarGraphics/gles/wgl/GlesRenderer.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarScripts/EnvironmentManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/controls/BasicControls.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/CapturingLogger.h>
#include <testSupport/EngineText.h>
#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::textOf;

namespace
{
    using IsProgram = GLboolean(QV_GL_APIENTRY*)(GLuint);

    // At the renderer's step of the shut-down, while its managers and the shared context still exist: which
    // of the watched programs OpenGL and the program manager still know, whether the watched shaders are
    // still loaded, and the GL error state.
    class RendererStepProbe : public qvLog::Logger
    {
    public:
        // Runs inside Engine::shutdown for each message the engine logs there. Every line is kept
        // for the order check, but the state is sampled at a single one, and into fields, because
        // the context is gone once the shut-down returns.
        void log(const qvLog::StringView& message, const qvLog::StringView& source) override
        {
            // Built from pointer and length, so the views need no terminating zero.
            lines.push_back(std::string(source.getData(), source.getSize()) + ": " + std::string(message.getData(), message.getSize()));
            if (lines.back() != "GraphicsEngine: Destroying qvGraphics Engine...")
                return;
            reached = true;
            contextCurrent = wglGetCurrentContext() != nullptr;
            // wglGetProcAddress gives an address only while a context is current, hence the
            // look-up here and not in the constructor.
            const auto isProgram = reinterpret_cast<IsProgram>(reinterpret_cast<void*>(wglGetProcAddress("glIsProgram")));
            // Kept apart so that a failed look-up, which skips the OpenGL check below, can't pass
            // for programs that are gone.
            isProgramFound = isProgram != nullptr;
            for (const auto& program : programs)
            {
                if (isProgram != nullptr && isProgram(program.second) == GL_TRUE)
                    left.push_back("gl " + program.first);
                // Programs must have left their manager altogether, whereas a shader may still be
                // listed below as long as it is no longer loaded.
                if (ProgramManager::getInstanceRef().get(program.first.c_str()) != nullptr)
                    left.push_back("manager " + program.first);
            }
            for (const std::string& name : shaders)
                if (Shader* shader = ShaderManager::getInstanceRef().get(name.c_str()))
                    if (shader->getLoadState() == LOADED)
                        left.push_back("loaded " + name);
            // Read last, so that an error raised by the queries above counts as well.
            glError = gl().glGetError();
        }

        // Resource name and OpenGL name of each watched program, copied before the shut-down so
        // that no program object is touched afterwards.
        std::vector<std::pair<std::string, GLuint>> programs;
        std::vector<std::string> shaders;
        std::vector<std::string> lines;
        // One entry per leftover, prefixed with who still knows it, such as "gl " or "manager ";
        // empty when all was given back.
        std::vector<std::string> left;
        bool reached = false;
        bool contextCurrent = false;
        bool isProgramFound = false;
        GLenum glError = GL_NO_ERROR;
    };
}

// Loads one material and one effect, notes their names and the base window, then shuts the engine
// down with the probe as log receiver. The probe tells what held during the shut-down, the checks
// after it what remains at the end.
TEST(EngineGlesTest, StartsAndStopsWithAMaterialAndAnEffectLoaded)
{
    qvTestSupport::GraphicsLogCapture graphicsLog;
    qvTestSupport::CapturingLogger calverinLog;
    // The windowing factory and both receivers are set before the engine starts, so they already
    // serve its start-up.
    qvWinUi::MainSystem::setBackEndFactory(qvWinUi::winApi::createWinApiWindowingSystem);
    qvGraphics::LogManager::getInstanceRef().setReceiver(&graphicsLog);
    qvCalverin::LogManager::getInstanceRef().setReceiver(&calverinLog);

    qvCalverin::Configuration configuration;
    configuration.setWantedApi(GLES);
    ASSERT_TRUE(qvCalverin::Engine::initialize(configuration));
    // Also what makes the static_cast to GlesProgram below valid.
    ASSERT_NE(dynamic_cast<GlesRenderer*>(MainSystem::getInstanceRef().getRenderer()), nullptr);
    EXPECT_EQ(qvScripts::EnvironmentManager::getInstanceRef().createOrRetrieve("QV_CALVERIN_ENV_LUA")->getInterpreter(),
              qvScripts::INTERPRETER::LUA);

    auto* material = static_cast<qvCalverin::PbsMaterial*>(
        qvCalverin::MaterialManager::getInstanceRef().createOrRetrieve("engineLit", qvCalverin::PBS));
    ASSERT_TRUE(material->load());
    qvCalverin::Effect* effect = qvCalverin::EffectManager::getInstanceRef().createOrRetrieve("engineTone", qvCalverin::TONE_MAPPING);
    ASSERT_TRUE(effect->load());
    RendererStepProbe probe;
    for (Shader* shader : {material->getShader(), effect->getShader()})
    {
        auto* program = static_cast<GlesProgram*>(shader->getProgram());
        // glIsProgram answers false for name 0, so a program without a real name would look
        // deleted in the probe.
        ASSERT_NE(program->getGlName(), 0u);
        probe.programs.emplace_back(textOf(program->getResourceName()), program->getGlName());
        probe.shaders.push_back(textOf(shader->getResourceName()));
    }
    // Starting from a clear error state, an error the probe reads later comes from the shut-down
    // or its own queries.
    EXPECT_EQ(gl().glGetError(), GL_NO_ERROR);
    auto* base = static_cast<qvWinUi::Window*>(
        MainSystem::getInstanceRef().getUiSystem()->getComponentManager()->get("QV_GLES_BASE_WINDOW"));
    ASSERT_NE(base, nullptr);
    // The raw handle is taken now because the window object can't be asked for it after the
    // shut-down.
    HWND baseWindow = static_cast<HWND>(base->getHwnd());
    // Shown to be alive here, so that the same query failing later means the window was destroyed.
    ASSERT_TRUE(IsWindow(baseWindow));

    // Swapped in just before the shut-down, so the probe's lines hold none of the start-up or
    // loading messages.
    qvCalverin::LogManager::getInstanceRef().setReceiver(&probe);
    qvCalverin::Engine::shutdown();
    qvCalverin::LogManager::getInstanceRef().setReceiver(nullptr);

    // The comparison is exact: effects and materials go before the renderer they depend on, and an
    // additional message would fail it too.
    EXPECT_EQ(probe.lines, (std::vector<std::string>{"GraphicsEngine: Destroying ComplexEffectManager...",
                                                     "GraphicsEngine: Destroying EffectManager...",
                                                     "GraphicsEngine: Destroying MaterialManager...",
                                                     "GraphicsEngine: Destroying qvGraphics Engine..."}));
    // Without the renderer's step the probe's fields keep their defaults, and an empty list of
    // leftovers would mean nothing.
    ASSERT_TRUE(probe.reached);
    EXPECT_TRUE(probe.contextCurrent);
    EXPECT_TRUE(probe.isProgramFound);
    // gtest evaluates the streamed text only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(probe.left.empty()) << probe.left.front();
    EXPECT_EQ(probe.glError, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(IsWindow(baseWindow));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(GlesRenderContext::getBaseContext(), nullptr);
    EXPECT_EQ(MainSystem::getInstanceIfExisting(), nullptr);
    for (const auto& entry : graphicsLog.entries)
        EXPECT_EQ(entry.message.find("Error while"), std::string::npos) << entry.message;
    // The receiver is a local of this test and must be detached before it goes out of scope.
    qvGraphics::LogManager::getInstanceRef().setReceiver(nullptr);
}
