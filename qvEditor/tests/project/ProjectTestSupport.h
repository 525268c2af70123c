/*
 * Runs the editor's engine side and UI side on the calling thread, so that a test can post a
 * request and read its results as soon as the call returns. Load, save and "New" travel as
 * messages through post, which runs turns of both sides. Tests then look at the trackers, the log
 * and the files in the working folder. Nearly all of that state sits in process-wide singletons
 * rather than in the fixture, so it is cleared both before and after a test. Log checks work in
 * steps: a mark line is written, and newLines returns what followed it.
 */
#pragma once

#include <qvEditor/tests/resourcePanels/ResourcePanelTestSupport.h>
#include <qvEditor/tests/ViewTestSupport.h>

#include <qvEditor/compositors/CompositorEngineDataTracker.h>
#include <qvEditor/compositors/CompositorKind.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/picking/AxisControl.h>
#include <qvEditor/picking/InteractionManager.h>
#include <qvEditor/picking/PickingResources.h>
#include <qvEditor/project/LoadProjectMessage.h>
#include <qvEditor/project/NewProjectMessage.h>
#include <qvEditor/project/SaveProjectMessage.h>
#include <qvEditor/states/BlendStateKind.h>
#include <qvEditor/buffers/BufferKind.h>
#include <qvEditor/cameras/CameraKind.h>
#include <qvEditor/states/DepthStencilStateKind.h>
#include <qvEditor/materials/MaterialKind.h>
#include <qvEditor/meshes/MeshEngineDataTracker.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/states/RasterStateKind.h>
#include <qvEditor/renderQueues/RenderQueueKind.h>
#include <qvEditor/states/SamplerKind.h>
#include <qvEditor/shaders/ShaderKind.h>
#include <qvEditor/shaderPrograms/ShaderProgramKind.h>
#include <qvEditor/textures/TextureEngineDataTracker.h>
#include <qvEditor/textures/TextureKind.h>
#include <qvEditor/scripts/ScriptKind.h>
#include <qvEditor/startup/EditorEngineObjects.h>
#include <qvEditor/startup/EditorStartup.h>
#include <qvEditor/viewport/EngineWindowChangeCompositorMessage.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>
#include <qvEditor/viewport/EngineWindowUiData.h>

#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarCalverin/ImageEnvironmentEffect.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/PbsProgramTracker.h>
#include <QuenvarCalverin/ScriptsEngine.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qvEditorTests
{
    // The editor as a project sees it, both threads' sides run on the test's thread: the resource panels'
    // set-up, the engine's script environment, the editor's own engine objects with the picking resources
    // and the gizmo (ids 1 to 3), the rendering-script label, and one engine view "ENGINE_WINDOW_0" on the
    // basic compositor, as its panel's set-up leaves it.
    class ProjectTest : public ResourcePanelTest
    {
    protected:
        // copyFixtureProject copies exactly these names, so a file added to the fixture project
        // has to be listed here as well or tests will run without it.
        static constexpr const char* FIXTURE_FILES[] = {
            "fixture.qvs",           "fixture_textures.json",    "fixture_shaders.json", "fixture_compositors.json",
            "fixture_meshes.json",   "fixture_nodes.json",       "fixture_renderQueues.json",
            "fixture_materials.qvm", "fixture_scripts.qvscripts", "fixture_editorSpecs.qved",
            "fixtureEnvironment.bmp", "fixtureSquare.obj"};

        void SetUp() override
        {
            // What earlier tests of the process left in the registries would name their destroyed views,
            // scene and objects.
            killEditorRegistries();
            ResourcePanelTest::SetUp();
            // A fatal failure here skips the test's body, but GoogleTest still calls TearDown,
            // which therefore has to cope with a set-up that stopped halfway.
            ASSERT_TRUE(qvCalverin::ScriptsEngine::initialize());
            qvEditor::fillTargetPopupLists();
            components()->createOrRetrieve("RENDERING_SCRIPT_LABEL", qvWinUi::STATIC)->setLabel("-");
            qvEditor::createEditorEngineObjects();
            qvEditor::createPickingResources();
            qvEditor::createAxisControl();
            // Comes after the engine objects, because it asks for the basic compositor by name and
            // runs the request at once.
            addView(0);
            // Settling before the mark keeps late set-up lines out of the first newLines of a
            // test.
            settle();
            mark();
        }

        // Takes things down from the editor towards the engine. The view records hold plain
        // pointers to windows, contexts and compositors, so they go while the engine is still up,
        // and the base set-up goes last.
        void TearDown() override
        {
            killEditorRegistries();
            qvCalverin::EffectManager::kill();
            qvCalverin::ImageEnvironmentProgramTracker::kill();
            qvCalverin::MaterialManager::kill();
            qvCalverin::PbsProgramTracker::kill();
            qvCalverin::ScriptsEngine::shutdown();
            ResourcePanelTest::TearDown();
        }

        // Runs at the end of one test and again at the start of the next, so every kill here has
        // to accept a registry that has not been used since its last kill. A new editor tracker
        // belongs in this list, or its records outlive the objects they describe.
        static void killEditorRegistries()
        {
            qvEditor::EngineWindowEngineDataTracker::kill();
            qvEditor::EngineWindowUiDataTracker::kill();
            qvEditor::CompositorEngineDataTracker::kill();
            qvEditor::TextureEngineDataTracker::kill();
            qvEditor::MeshEngineDataTracker::kill();
            qvEditor::GraphElementUiDataTracker::kill();
            qvEditor::GraphManager::kill();
            qvEditor::InteractionManager::kill();
            qvEditor::MaterialUiDataTracker::kill();
            qvEditor::CompositorUiDataTracker::kill();
            qvEditor::ShaderUiDataTracker::kill();
            qvEditor::ShaderProgramUiDataTracker::kill();
            qvEditor::SamplerUiDataTracker::kill();
            qvEditor::TextureUiDataTracker::kill();
            qvEditor::CameraUiDataTracker::kill();
            qvEditor::RenderQueueUiDataTracker::kill();
            qvEditor::MeshUiDataTracker::kill();
            qvEditor::BufferUiDataTracker::kill();
            qvEditor::BlendStateUiDataTracker::kill();
            qvEditor::DepthStencilStateUiDataTracker::kill();
            qvEditor::RasterStateUiDataTracker::kill();
            qvEditor::ScriptUiDataTracker::kill();
        }

        // Turns of both threads until neither posts anything more.
        void settle()
        {
            // The number of turns is fixed and the queues are not looked at: a chain of requests
            // and replies has to end within eight turns for the caller to see its final state.
            for (int turn = 0; turn < 8; ++turn)
                runBothSides();
        }

        // Callers pass a message made with new and do not touch or delete it afterwards. As the
        // turns run before this returns, the effects can be checked on the next line.
        void post(qvEditor::Message* request)
        {
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(request);
            settle();
        }

        // An engine view named "ENGINE_WINDOW_<n>" showing the basic compositor through its own copy.
        void addView(int n)
        {
            const std::string name = "ENGINE_WINDOW_" + std::to_string(n);
            qvWinUi::Window* window = makeTestViewWindow(name.c_str(), 64.f, 48.f);
            qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstanceRef().createRenderContext(
                qvGraphics::RenderContextDescriptor(window));
            // In a helper, ASSERT leaves only the helper: after a failure here the caller goes on
            // without the view.
            ASSERT_NE(context, nullptr);
            auto record = std::make_unique<qvEditor::EngineWindowEngineData>();
            record->windowName = name.c_str();
            record->renderWindow = window;
            record->renderContext = context;
            // For view 0 the copy is called "ENGINE_WINDOW_0_COMPOSITOR". The compositor it is
            // made from is a separate object, which the record keeps as sourceCompositor.
            record->viewCompositor = compositors()->createOrRetrieve(qvMemory::String(name.c_str()) + "_COMPOSITOR");
            record->viewCompositor->setHidden(true);
            // The tracker is keyed by render context, not by name, and takes over the record, so
            // record must not be used after this line.
            qvEditor::EngineWindowEngineDataTracker::getInstance()->insert(context, std::move(record));
            // The UI side has a record of its own, tied to the engine's by the shared name only.
            auto view = std::make_unique<qvEditor::EngineWindowUiData>();
            view->name = name.c_str();
            qvEditor::EngineWindowUiDataTracker::getInstance()->add(std::move(view));
            // Both records have to be in their trackers by now, because this post runs the
            // engine's and the UI's turns before it returns.
            post(new qvEditor::EngineWindowChangeCompositorMessage(window, qvEditor::BASIC_COMPOSITOR_NAME, name.c_str()));
        }

        static qvEditor::EngineWindowEngineData* viewRecord(int n)
        {
            const std::string name = "ENGINE_WINDOW_" + std::to_string(n);
            // The records are keyed by context while tests know only the name, hence the linear
            // search. The pointer returned still belongs to the tracker and ends with it; an
            // unknown name gives null.
            for (const auto& entry : qvEditor::EngineWindowEngineDataTracker::getInstance()->getRecords())
                if (text(entry.second->windowName) == name)
                    return entry.second.get();
            return nullptr;
        }

        // The compositor the view shows, by its source's name, on both sides.
        static std::string viewCompositor(int n)
        {
            // An empty string means either that there is no such view or that it has no source
            // compositor. The source is read because the view's own copy has a name derived from
            // the window.
            qvEditor::EngineWindowEngineData* record = viewRecord(n);
            if (record == nullptr || record->sourceCompositor == nullptr)
                return "";
            return text(record->sourceCompositor->getResourceName());
        }
        // The UI side stores the compositor's name as text, so comparing this with viewCompositor
        // shows whether both sides agree. An unknown view gives an empty string here too.
        static std::string viewUiCompositor(int n)
        {
            const std::string name = "ENGINE_WINDOW_" + std::to_string(n);
            qvEditor::EngineWindowUiData* view =
                qvEditor::EngineWindowUiDataTracker::getInstance()->find(qvMemory::StringView(name.data(), name.size()));
            return view != nullptr ? text(view->compositorName) : "";
        }

        static qvGraphics::CompositorManager* compositors() { return qvGraphics::CompositorManager::getInstance(); }

        // The project's files at the working folder's root, or below the folder given.
        void copyFixtureProject(const std::string& below = "")
        {
            // The folder is put in front as it stands, so it has to end with a slash: "sub/" gives
            // "sub/fixture.qvs", while "sub" would give "subfixture.qvs".
            for (const char* file : FIXTURE_FILES)
                copyFixture(file, below + file);
        }

        // A file of a fixture project (a folder of tests/data) copied to the working folder.
        void copyFixture(const std::string& file, const std::string& to, const std::string& project = "project")
        {
            // QV_TEST_SOURCE_DIR has to be defined by the build as a string literal. With the
            // default project, a file is read from "/data/project/" below it, in binary mode so
            // that images and line ends arrive unchanged.
            std::ifstream source(std::string(QV_TEST_SOURCE_DIR) + "/data/" + project + "/" + file, std::ios::binary);
            std::stringstream content;
            content << source.rdbuf();
            // A source that cannot be opened leaves the text empty, so this one check catches both
            // a missing and an empty fixture, before anything is written.
            ASSERT_FALSE(content.str().empty()) << file;
            folder->write(to, content.str());
        }

        // A file that is missing reads as an empty string, not as an error; use exists where that
        // difference matters. Binary mode keeps each "\r\n" as it was written.
        static std::string readFile(const std::string& relative)
        {
            std::ifstream file(std::filesystem::u8path(absolute(relative)), std::ios::binary);
            std::stringstream content;
            content << file.rdbuf();
            return content.str();
        }
        // True for folders as well as files, which the checks on "programs" rely on.
        static bool exists(const std::string& relative) { return std::filesystem::exists(std::filesystem::u8path(absolute(relative))); }

        // The view points into path, which the caller keeps alive until post has run the message's
        // turns.
        void loadProject(const std::string& path) { post(new qvEditor::LoadProjectMessage(qvMemory::StringView(path.data(), path.size()))); }
        void saveProject(const std::string& path) { post(new qvEditor::SaveProjectMessage(qvMemory::StringView(path.data(), path.size()))); }
        void newProject() { post(new qvEditor::NewProjectMessage()); }

        // The names every tracker holds, kind by kind, sorted.
        template <class Tracker>
        static std::vector<std::string> namesIn(Tracker* tracker, const std::vector<std::string>& candidates)
        {
            // The result is the part of candidates that the tracker holds, in the order of
            // candidates. If it holds "c" and "a", then {"a", "b", "c"} gives {"a", "c"}. Names
            // outside the list go unnoticed, which is why tests also compare trackedTotal.
            std::vector<std::string> found;
            for (const std::string& name : candidates)
                if (tracker->find(qvMemory::StringView(name.data(), name.size())) != nullptr)
                    found.push_back(name);
            return found;
        }

        // Adds up the trackers of project objects. The view's own tracker is left out, as views
        // are windows of the editor and not part of a project. A new kind of object has to be
        // added here, or its leftovers after "New" would go unseen.
        static size_t trackedTotal()
        {
            return qvEditor::MaterialUiDataTracker::getInstance()->getCount() +
                   qvEditor::CompositorUiDataTracker::getInstance()->getCount() +
                   qvEditor::GraphElementUiDataTracker::getInstance()->getCount() +
                   qvEditor::ShaderUiDataTracker::getInstance()->getCount() +
                   qvEditor::ShaderProgramUiDataTracker::getInstance()->getCount() +
                   qvEditor::SamplerUiDataTracker::getInstance()->getCount() +
                   qvEditor::TextureUiDataTracker::getInstance()->getCount() +
                   qvEditor::CameraUiDataTracker::getInstance()->getCount() +
                   qvEditor::RenderQueueUiDataTracker::getInstance()->getCount() +
                   qvEditor::MeshUiDataTracker::getInstance()->getCount() +
                   qvEditor::BufferUiDataTracker::getInstance()->getCount() +
                   qvEditor::BlendStateUiDataTracker::getInstance()->getCount() +
                   qvEditor::DepthStencilStateUiDataTracker::getInstance()->getCount() +
                   qvEditor::RasterStateUiDataTracker::getInstance()->getCount() +
                   qvEditor::ScriptUiDataTracker::getInstance()->getCount();
        }

        // The log keeps its last 100 lines only: a mark line tells where a step's lines begin.
        static void mark() { qvEditor::EditorLogger::getInstance()->log("mark", "Test"); }

        // What was logged since the last mark, which a new mark then follows.
        static std::vector<std::string> newLines()
        {
            std::vector<std::string> lines = history();
            // Searching from the end finds the latest mark, and base() points just past it, so the
            // mark is erased with everything before it: {"a", "[Test] mark", "b"} leaves {"b"}. If
            // more than 100 lines have pushed the mark out, nothing is erased, and all the lines
            // left are newer than it.
            auto last = std::find(lines.rbegin(), lines.rend(), "[Test] mark");
            if (last != lines.rend())
                lines.erase(lines.begin(), last.base());
            // The mark is written after the history was copied, so it is not in the result. Each
            // call thus uses up its lines: a second call straight after gives an empty list.
            mark();
            return lines;
        }

        // Where a line of the history is, or -1.
        static int lineIndex(const std::string& line)
        {
            // Finds the first line that matches in full, with its "[...]" prefix. As old lines
            // drop out of the log, indices are only comparable when nothing was logged between the
            // calls.
            const std::vector<std::string> lines = history();
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i] == line)
                    return int(i);
            return -1;
        }
    };
}
