/*
 * Gives the compositor tests a fixture that runs an edit through both the renderer and the editor
 * and then compares the two. A test posts a request with send, which runs the engine queue and
 * then the UI queue. The renderer's compositor and the description stored in the UI tracker can
 * then be dumped as text and checked for equality. A recording listener on the engine tracker
 * shows which graphics-side notifications the edit caused. The two trackers are singletons, so
 * setup and teardown must run in pairs for each test to start with new ones.
 */
#pragma once

#include <qvEditor/tests/resourcePanels/ResourcePanelTestSupport.h>

#include <qvEditor/compositors/CompositorEngineDataTracker.h>
#include <qvEditor/compositors/CompositorKind.h>
#include <qvEditor/compositors/CompositorStructureMessages.h>
#include <qvEditor/compositors/passes/PassParameterMessages.h>

#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qvEditorTests
{
    // What the graphics-side listeners heard, in order: "updated", "erased" or "cleared" with the compositor.
    class RecordingCompositorListener : public qvEditor::CompositorEngineListener
    {
    public:
        void onErased(qvGraphics::Compositor* compositor) override { calls.emplace_back("erased", compositor); }
        void onUpdated(qvGraphics::Compositor* compositor) override { calls.emplace_back("updated", compositor); }
        // Stores a null compositor, as an erase notification for null does, so tests tell the two
        // apart by the text and not by the pointer.
        void onCleared() override { calls.emplace_back("cleared", nullptr); }

        // Matches the whole text, so a misspelt kind gives 0 and does not fail by itself.
        size_t count(const std::string& kind) const
        {
            size_t found = 0;
            for (const auto& call : calls)
                found += call.first == kind ? 1 : 0;
            return found;
        }

        std::vector<std::pair<std::string, qvGraphics::Compositor*>> calls;
    };

    // Every field of a compositor description as one text, so that two descriptions compare with a readable
    // difference.
    inline std::string compositorDump(const qvEditor::CompositorUiData& compositor)
    {
        std::ostringstream out;
        // Each value is followed by a space, so calls can be chained without separators. Numbers
        // written straight to the stream bring no such space.
        auto names = [&out](const char* label, const qvMemory::String& value) {
            out << label << "=" << text(value) << " ";
        };
        out << "compositor " << text(compositor.name) << "\n";
        for (const auto& node : compositor.nodes)
        {
            // Nodes, operations and passes are written in stored order with deeper indentation at
            // each level. Two descriptions with the same content in another order therefore give
            // different texts.
            out << " node " << text(node->name) << " active=" << node->active << "\n";
            for (const auto& operations : node->operations)
            {
                out << "  operations " << text(operations->name) << " depth=" << text(operations->depthTarget)
                    << " viewport=" << text(operations->viewport) << " targets=";
                for (const auto& target : operations->colorTargets)
                    out << text(target) << ",";
                out << "\n";
                for (const auto& pass : operations->passes)
                {
                    // The type is written beside the settings because the two are separate fields.
                    // A pass whose settings hold std::monostate matches none of the branches below
                    // and shows its name and type alone.
                    out << "   pass '" << text(pass->name) << "' type=" << pass->type << " ";
                    std::visit(
                        [&](const auto& settings) {
                            using S = std::decay_t<decltype(settings)>;
                            // The branches are independent tests and not an else chain, because
                            // one settings type may need two of them. A settings type that gets no
                            // branch here still compiles but leaves its values out of the dump, so
                            // differences in it would go unnoticed.
                            if constexpr (std::is_same_v<S, qvEditor::ClearTargetsSettings>)
                                out << "color=" << settings.clearColor.x << "," << settings.clearColor.y << ","
                                    << settings.clearColor.z << "," << settings.clearColor.w
                                    << " index=" << settings.colorTargetIndex << " depth=" << settings.shouldClearDepth
                                    << " clearColor=" << settings.shouldClearColor;
                            if constexpr (std::is_same_v<S, qvEditor::ComputeSettings>)
                            {
                                names("shader", settings.shader);
                                out << "xyz=" << settings.x << "," << settings.y << "," << settings.z;
                            }
                            if constexpr (std::is_same_v<S, qvEditor::InstancingSettings>)
                            {
                                names("mesh", settings.mesh);
                                names("shader", settings.shader);
                                names("camera", settings.camera);
                                names("blend", settings.blendState);
                                names("raster", settings.rasterState);
                                names("depth", settings.depthStencilState);
                                out << "number=" << settings.instanceNumber;
                            }
                            // The base test also holds for the class itself, so plain render scene
                            // settings come through here together with settings derived from them.
                            if constexpr (std::is_base_of_v<qvEditor::RenderSceneSettings, S>)
                            {
                                names("queue", settings.renderQueue);
                                names("camera", settings.camera);
                                names("blend", settings.blendState);
                                names("raster", settings.rasterState);
                                names("depth", settings.depthStencilState);
                                out << "transparent=" << settings.transparent;
                            }
                            // The label starts with a space because the scene fields, when written
                            // first, end in the transparent flag with nothing after it.
                            if constexpr (std::is_same_v<S, qvEditor::MonoMaterialSettings>)
                                names(" shader", settings.shader);
                            if constexpr (std::is_same_v<S, qvEditor::PostProcessSettings>)
                            {
                                names("shader", settings.shader);
                                names("camera", settings.camera);
                                names("blend", settings.blendState);
                                out << "back=" << settings.backProcess;
                            }
                            if constexpr (std::is_same_v<S, qvEditor::RaytracingSettings>)
                            {
                                names("queue", settings.renderQueue);
                                names("shader", settings.raygenMissShader);
                                out << "dims=" << settings.width << "," << settings.height << "," << settings.depth
                                    << "," << settings.maxTraceRecursionDepth;
                            }
                        },
                        pass->settings);
                    out << "\n";
                }
            }
        }
        return out.str();
    }

    // The compositor messages over the resource panel fixture: a compositor of the renderer, its description
    // in the tracker, and a recording listener on the engine tracker.
    class CompositorMessagesTest : public ResourcePanelTest
    {
    protected:
        // Default name for the helpers below, so a test with a single compositor need not pass
        // one.
        static constexpr const char* NAME = "edited";

        void SetUp() override
        {
            // The base fixture comes first, since the lines after it already use the render
            // context and the message orchestrator.
            ResourcePanelTest::SetUp();
            // The back and depth buffers the targets name come from the active (default) context.
            ASSERT_NE(qvGraphics::RenderContextManager::getInstance()->getActiveRenderContext(), nullptr);
            // The tracker is given the address of a fixture member. Nothing removes it one by one;
            // killing the tracker in TearDown ends the registration.
            qvEditor::CompositorEngineDataTracker::getInstance()->addListener(&listener);
            // The count rises by one per wake-up call, and send takes differences of it. The
            // callback captures this, so it may run only while the fixture exists.
            qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([this] { ++uiPosts; });
        }

        void TearDown() override
        {
            // Both trackers go before the base teardown, while what the base fixture set up is
            // still there. The next getInstance call then starts without this test's listener and
            // descriptions.
            qvEditor::CompositorEngineDataTracker::kill();
            qvEditor::CompositorUiDataTracker::kill();
            ResourcePanelTest::TearDown();
        }

        // The instances are looked up at each call and not kept in members, because TearDown kills
        // the UI tracker and a kept pointer would outlive it.
        static qvGraphics::CompositorManager* compositors() { return qvGraphics::CompositorManager::getInstance(); }
        static qvEditor::CompositorUiDataTracker* tracker() { return qvEditor::CompositorUiDataTracker::getInstance(); }

        // The renderer's compositor, empty, with its description filed in the tracker.
        qvGraphics::Compositor* makeCompositor(const char* name = NAME)
        {
            qvGraphics::Compositor* compositor = compositors()->createOrRetrieve(name);
            // The compositor must exist first, as the description is filled from it. The tracker
            // takes over ownership of the description, and later edits reach it by name.
            tracker()->add(fresh(*compositor));
            return compositor;
        }

        // Reads the renderer's present state into a new description that is not filed anywhere, so
        // taking a dump of the engine side leaves the stored description untouched.
        static std::unique_ptr<qvEditor::CompositorUiData> fresh(const qvGraphics::Compositor& compositor)
        {
            auto description = std::make_unique<qvEditor::CompositorUiData>();
            description->fillFromEngine(compositor);
            return description;
        }

        // The stored description as a load would give it: operations the UI side made then show "NULL" and
        // "DEFAULT" for a missing depth target and viewport, as the renderer's fill does.
        static void refillStored(const char* name = NAME)
        {
            *tracker()->find(name) = std::move(*fresh(*compositors()->get(name)));
        }

        static std::string storedDump(const char* name = NAME)
        {
            // A name without a description gives "none", the same text engineDump gives for a name
            // without a compositor. After an erase on both sides the two dumps are therefore still
            // equal.
            qvEditor::CompositorUiData* stored = tracker()->find(name);
            return stored != nullptr ? compositorDump(*stored) : std::string("none");
        }
        static std::string engineDump(const char* name = NAME)
        {
            qvGraphics::Compositor* compositor = compositors()->get(name);
            return compositor != nullptr ? compositorDump(*fresh(*compositor)) : std::string("none");
        }

        // Posts the request and runs both sides; how many replies the graphics side posted.
        size_t send(qvEditor::Message* request)
        {
            qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
            orchestrator->postToEngine(request);
            // Read after posting the request and before running it, so that only posts made while
            // the engine queue runs are counted. With 5 posts before and 6 after, the result is 1.
            const size_t before = uiPosts;
            orchestrator->executeEngineMessages();
            const size_t replies = uiPosts - before;
            // Runs after the count is taken, so anything posted by the UI handlers stays out of
            // the result. The stored description is up to date only once this has run.
            orchestrator->executeUiMessages();
            return replies;
        }

        // A shader whose loaded program is a raytracing program (or, with pixel, a scene program).
        static qvGraphics::Shader* shaderWithProgram(const char* name, bool raytracing = true)
        {
            // The program gets its own name derived from the shader's: "tracer" gives "tracer
            // program". Tests use that name to fetch the program again.
            qvGraphics::Program* program = qvGraphics::ProgramManager::getInstanceRef().createOrRetrieve(
                std::string(name).append(" program").c_str());
            qvGraphics::ProgramSourcesHolder sources;
            sources.setVertexMemory("void main() {}");
            // The vertex source is set in both cases; the second source alone decides which kind
            // of program results.
            if (raytracing)
                sources.setRaytracingMemory("void main() {}");
            else
                sources.setPixelMemory("void main() {}");
            program->setFromMemory(sources);
            qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve(name);
            shader->setProgram(program);
            // The load comes after the sources are set. EXPECT is used because ASSERT needs a
            // function returning void, so a failed load is reported and the test goes on.
            EXPECT_TRUE(program->load());
            return shader;
        }

        RecordingCompositorListener listener;
        // Every message posted to the UI queue: replies and log lines.
        size_t uiPosts = 0;
    };
}
