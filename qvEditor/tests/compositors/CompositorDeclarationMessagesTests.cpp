/*
 * Sends the messages that create, erase, rename, load and save whole compositors, then checks what
 * each left behind on both sides. On the engine side that is the renderer's compositors, the
 * CompositorEngineDataTracker and its listeners; on the UI side, the CompositorUiDataTracker, its
 * listeners, the pop-up list and the log. The send helper handles a message and gives the number
 * of posts made to the UI, a log line sent from the engine included. Loading also reaches the
 * trackers of textures, shaders, meshes and states, which is why the fixture has to clear those
 * too.
 */
#include "CompositorTestSupport.h"

#include <qvEditor/compositors/CompositorKind.h>
#include <qvEditor/compositors/CompositorMessageInternals.h>
#include <qvEditor/states/BlendStateKind.h>
#include <qvEditor/states/DepthStencilStateKind.h>
#include <qvEditor/meshes/MeshEngineDataTracker.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/states/RasterStateKind.h>
#include <qvEditor/shaders/ShaderKind.h>
#include <qvEditor/shaderPrograms/ShaderProgramKind.h>
#include <qvEditor/textures/TextureEngineDataTracker.h>
#include <qvEditor/textures/TextureKind.h>
#include <qvEditor/startup/EditorEngineObjects.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qvEditorTests
{
    namespace
    {
        using namespace qvEditor;

        // What the UI tracker's listeners heard, one line per call.
        class RecordingCompositorUiListener : public CompositorUiListener
        {
        public:
            // The name is copied into the line, so the record stays readable after the description
            // itself has been erased.
            void onAdded(CompositorUiData* data) override { heard.push_back("added " + text(data->name)); }
            void onErased(CompositorUiData* data) override { heard.push_back("erased " + text(data->name)); }
            // The description already carries its new name when this is called, which is why the
            // old one is passed separately: renaming "old" to "new" gives "renamed old new".
            void onRenamed(const qvMemory::StringView& oldName, CompositorUiData* data) override
            {
                heard.push_back("renamed " + text(oldName) + " " + text(data->name));
            }
            void onUpdated(CompositorUiData* data) override { heard.push_back("updated " + text(data->name)); }
            void onCleared() override { heard.push_back("cleared"); }

            // Grows through a whole test and is not cleared between steps, so tests compare the
            // full list or look at its last line.
            std::vector<std::string> heard;
        };

        // One compositor of every pass kind over two colour targets (one of them the back buffer) and a
        // depth texture; the post-process and compute passes share one shader.
        const char* const USING_COMPOSITOR = R"({
    "name": "loaded",
    "nodes": [
        {"name": "first", "operations": [
            {"name": "gbuffer", "colorTargets": ["QUENVAR_BACK_BUFFER", {"name": "albedoTarget"}],
             "depthTarget": "depthTarget",
             "passes": [
                {"type": "clearTargets"},
                {"type": "compute", "shader": "shared"},
                {"type": "instancing", "renderable": "cube", "shader": "instanced", "blendState": "blend",
                 "rasterState": "raster", "depthState": "depth"},
                {"type": "monoMaterial", "blendState": "monoBlend", "shader": "mono"},
                {"type": "postProcess", "shader": "shared", "blendState": "blend"},
                {"type": "renderScene", "rasterState": "sceneRaster"},
                {"type": "raytracing"}]}]},
        {"name": "second", "operations": [{"name": "empty", "passes": []}]}]
})";

        // Adds to the base fixture a recorder of UI events and helpers for declaration files and
        // for the log.
        class CompositorDeclarationMessages : public CompositorMessagesTest
        {
        protected:
            void SetUp() override
            {
                CompositorMessagesTest::SetUp();
                // Comes after the base's setup and before any message, so the recorder hears of
                // the first compositor a test creates.
                tracker()->addListener(&uiListener);
            }

            void TearDown() override
            {
                // The recorder is a member of this fixture and must be taken off before it is
                // destroyed, or the tracker would keep a dangling pointer. Asking for an existing
                // instance avoids creating a tracker merely to remove a listener from it.
                if (CompositorUiDataTracker* held = CompositorUiDataTracker::getInstanceIfExisting())
                    held->removeListener(&uiListener);
                // Announcing a compositor's resources fills these process-wide trackers. Left
                // alive, they would turn a later test's "created" lines into "already existant"
                // ones.
                TextureUiDataTracker::kill();
                TextureEngineDataTracker::kill();
                ShaderUiDataTracker::kill();
                ShaderProgramUiDataTracker::kill();
                MeshUiDataTracker::kill();
                MeshEngineDataTracker::kill();
                BlendStateUiDataTracker::kill();
                RasterStateUiDataTracker::kill();
                DepthStencilStateUiDataTracker::kill();
                CompositorMessagesTest::TearDown();
            }

            // Detaching and attaching the loggers again makes history() start empty. Tests that
            // compare the whole log call this after their preparation and right before the message
            // they examine.
            static void freshLog()
            {
                EditorLogger::getInstance()->detachLoggers();
                EditorLogger::getInstance()->attachLoggers();
            }

            std::string written(const std::string& name, const char* content) const
            {
                // The stream is a temporary, closed at the end of this statement, so the content
                // is on disk before the path is handed to a loader.
                std::ofstream(absolute(name)) << content;
                return absolute(name);
            }

            // The view points into the given string, which must outlive its use. A temporary such
            // as absolute(...) inside a send call is fine: it lives until the full expression, the
            // send included, has ended.
            static qvMemory::StringView view(const std::string& value) { return {value.data(), value.size()}; }

            RecordingCompositorUiListener uiListener;
        };

        TEST_F(CompositorDeclarationMessages, CreateRegistersTheCompositorOnceAndAKnownReplyIsOnlyLogged)
        {
            freshLog();
            // One post comes back: the reply that adds the compositor on the UI side.
            EXPECT_EQ(send(new CreateCompositorMessage("made")), 1u);
            qvGraphics::Compositor* made = compositors()->get("made");
            ASSERT_NE(made, nullptr);
            // The engine tracker holds the compositors made by the editor, by address. A loaded
            // one does not enter it, as the load test shows.
            EXPECT_EQ(CompositorEngineDataTracker::getInstance()->getCompositors().count(made), 1u);
            ASSERT_NE(tracker()->find("made"), nullptr);
            EXPECT_TRUE(tracker()->find("made")->nodes.empty());
            EXPECT_EQ(uiListener.heard, std::vector<std::string>{"added made"});
            const std::vector<std::string> chosen = labels(component("COMPOSITOR_POP_UP_LISTLISTBOX"));
            // Counting the name rather than comparing the whole list leaves room for other entries
            // in the pop-up.
            EXPECT_EQ(std::count(chosen.begin(), chosen.end(), "made"), 1);

            // The name is taken: no reply, no line.
            EXPECT_EQ(send(new CreateCompositorMessage("made")), 0u);
            // A reply carrying a listed name (project loading's, say) is logged and dropped.
            auto known = std::make_unique<CompositorUiData>();
            known->name = "made";
            // The listed "made" has no nodes, so this one would give the reply away if it were
            // merged instead of dropped.
            known->nodes.push_back(std::make_unique<CompositorNodeUiData>());
            MessageOrchestrator::getInstance()->postToUi(new CreateCompositorMessage(std::move(known)));
            // The reply was posted straight to the UI queue, so just that side has to run; the
            // engine takes no part.
            MessageOrchestrator::getInstance()->executeUiMessages();
            EXPECT_TRUE(tracker()->find("made")->nodes.empty());
            EXPECT_EQ(history(), (std::vector<std::string>{"[Editor] Compositor created : made.",
                                                           "[Editor] Compositor already existant : made."}));
            // Still the single "added" from the creation: the dropped reply reaches no listener.
            EXPECT_EQ(uiListener.heard.size(), 1u);
        }

        TEST_F(CompositorDeclarationMessages, EraseWarnsTheEngineListenersBeforeTheCompositorGoes)
        {
            send(new CreateCompositorMessage("doomed"));
            qvGraphics::Compositor* doomed = compositors()->get("doomed");
            // Drops what the creation may have recorded, so the comparison below sees the erase
            // alone.
            listener.calls.clear();
            EXPECT_EQ(send(new EraseCompositorMessage("doomed")), 1u);
            // The address is compared, not read: by now the compositor is gone, and the listener
            // had it while it still existed.
            EXPECT_EQ(listener.calls, (std::vector<std::pair<std::string, qvGraphics::Compositor*>>{{"erased", doomed}}));
            EXPECT_EQ(compositors()->get("doomed"), nullptr);
            EXPECT_EQ(CompositorEngineDataTracker::getInstance()->getCompositors().count(doomed), 0u);
            EXPECT_EQ(tracker()->find("doomed"), nullptr);
            EXPECT_EQ(uiListener.heard.back(), "erased doomed");

            // A name nobody holds is answered all the same; the listeners hear of no compositor.
            listener.calls.clear();
            // Listeners are called with a null compositor in this case, so an implementation must
            // accept null in its erase handler. The reply is still posted, which lets the UI drop
            // a description the engine no longer has.
            EXPECT_EQ(send(new EraseCompositorMessage("nobody")), 1u);
            EXPECT_EQ(listener.calls, (std::vector<std::pair<std::string, qvGraphics::Compositor*>>{{"erased", nullptr}}));
        }

        TEST_F(CompositorDeclarationMessages, TheCompositorsTheViewsDrawWithAreNotErased)
        {
            // Has to run before the loop, since the first name checked belongs to the objects the
            // editor makes for its own views.
            createEditorEngineObjects();
            for (const char* kept : {BASIC_COMPOSITOR_NAME, "QUENVAR_DEFAULT_COMPOSITOR"})
            {
                SCOPED_TRACE(kept);
                qvGraphics::Compositor* compositor = compositors()->createOrRetrieve(kept);
                // Gives the UI a description of the compositor, so the check that it is still
                // listed can fail if an erase reply slips through.
                tracker()->add(fresh(*compositor));
                listener.calls.clear();
                freshLog();
                // The refusal travels as a log line, the only thing posted.
                EXPECT_EQ(send(new EraseCompositorMessage(kept)), 1u);
                // A successful erase also makes one post, so the count above cannot tell a refusal
                // from a success. The silent listeners, the surviving compositor and the log line
                // do.
                EXPECT_TRUE(listener.calls.empty());
                EXPECT_EQ(compositors()->get(kept), compositor);
                EXPECT_NE(tracker()->find(kept), nullptr);
                EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Could not erase compositor '" +
                                                              std::string(kept) +
                                                              "': the editor's views draw with it. Aborting."});
            }
        }

        TEST_F(CompositorDeclarationMessages, RenameFollowsTheRendererAndATakenNameIsRefused)
        {
            send(new CreateCompositorMessage("old"));
            send(new CreateCompositorMessage("taken"));
            qvGraphics::Compositor* renamed = compositors()->get("old");
            // Address of the description before the rename, which must move to the new name as the
            // same object, just as the renderer's compositor does.
            CompositorUiData* description = tracker()->find("old");
            listener.calls.clear();
            EXPECT_EQ(send(new RenameCompositorMessage("old", "new")), 1u);
            EXPECT_EQ(compositors()->get("new"), renamed);
            EXPECT_EQ(tracker()->find("new"), description);
            EXPECT_EQ(tracker()->find("old"), nullptr);
            // A rename keeps the compositor's address, so engine listeners, which are told of
            // compositors by pointer, have nothing to hear.
            EXPECT_TRUE(listener.calls.empty());
            EXPECT_EQ(uiListener.heard.back(), "renamed old new");

            // The renderer refuses it (its log line is all that comes back) and the panels keep both.
            CompositorUiData* taken = tracker()->find("taken");
            send(new RenameCompositorMessage("new", "taken"));
            EXPECT_EQ(compositors()->get("new"), renamed);
            EXPECT_EQ(tracker()->find("new"), description);
            EXPECT_EQ(tracker()->find("taken"), taken);
            // The last event is still the first rename, so the refused one raised none.
            EXPECT_EQ(uiListener.heard.back(), "renamed old new");
        }

        TEST_F(CompositorDeclarationMessages, ALoadAnnouncesEveryUseBeforeTheCompositorAndRefillsAListedOneInPlace)
        {
            const std::string path = written("using.qvco", USING_COMPOSITOR);
            freshLog();
            send(new LoadCompositorDeclMessage(view(path)));
            // The order follows the file: an operation's colour targets, its depth target, then
            // its passes in turn. Within the instancing pass the mesh precedes the shader and the
            // three states, while monoMaterial gives its blend state before its shader. The back
            // buffer, clearTargets and raytracing add no line. A resource used twice is announced
            // twice, hence "already existant" for shared and blend in the postProcess pass. That
            // makes 13 lines for uses, and the compositor comes last, when all it refers to is
            // known.
            const std::vector<std::string> expected = {
                "[Editor] Texture created : albedoTarget.",
                "[Editor] Texture created : depthTarget.",
                "[Editor] Shader created : shared.",
                "[Editor] Mesh created : cube.",
                "[Editor] Shader created : instanced.",
                "[Editor] Blend state created : blend.",
                "[Editor] Raster state created : raster.",
                "[Editor] Depth stencil state created : depth.",
                "[Editor] Blend state created : monoBlend.",
                "[Editor] Shader created : mono.",
                "[Editor] Shader already existant : shared.",
                "[Editor] Blend state already existant : blend.",
                "[Editor] Raster state created : sceneRaster.",
                "[Editor] Compositor loaded : loaded.",
            };
            EXPECT_EQ(history(), expected);
            CompositorUiData* stored = tracker()->find("loaded");
            ASSERT_NE(stored, nullptr);
            // Compares the UI's description with one taken from the engine's compositor, so a
            // field lost in the reply shows up without listing the fields here.
            EXPECT_EQ(compositorDump(*stored), engineDump("loaded"));
            // A compositor new to the panels only joins them, and the loaded one is no editor-made one.
            EXPECT_EQ(uiListener.heard, std::vector<std::string>{"added loaded"});
            EXPECT_TRUE(CompositorEngineDataTracker::getInstance()->getCompositors().empty());
            EXPECT_TRUE(listener.calls.empty());

            // The listed description keeps its address and takes the file's nodes; its panels hear of it.
            ASSERT_TRUE(std::filesystem::remove(std::filesystem::u8path(path)));
            // Same path and same compositor name with a single node and no passes, so the second
            // load must replace the two nodes of the first rather than add to them.
            written("using.qvco", R"({"name": "loaded", "nodes": [{"name": "only", "operations": []}]})");
            freshLog();
            send(new LoadCompositorDeclMessage(view(path)));
            EXPECT_EQ(tracker()->find("loaded"), stored);
            ASSERT_EQ(stored->nodes.size(), 1u);
            EXPECT_EQ(text(stored->nodes[0]->name), "only");
            // The second load raises "updated" and not another "added", so a panel refreshes its
            // entry instead of listing it twice.
            EXPECT_EQ(uiListener.heard, (std::vector<std::string>{"added loaded", "updated loaded"}));
            // One line is enough this time: the new content uses no texture, shader, mesh or
            // state.
            EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Compositor loaded : loaded."});
            const std::vector<std::string> chosen = labels(component("COMPOSITOR_POP_UP_LISTLISTBOX"));
            EXPECT_EQ(std::count(chosen.begin(), chosen.end(), "loaded"), 1);
        }

        TEST_F(CompositorDeclarationMessages, AFileTheLoaderRefusesGivesItsErrorsAndNoCompositor)
        {
            // The JSON stops after a key, so the parser fails before there is any compositor to
            // report.
            const std::string path = written("broken.qvco", "{\"name\": ");
            freshLog();
            send(new LoadCompositorDeclMessage(view(path)));
            // Makes sure the loop below has lines to look at; with an empty log it would pass
            // without checking anything.
            ASSERT_FALSE(history().empty());
            for (const std::string& line : history())
                EXPECT_EQ(line.find("Compositor loaded"), std::string::npos) << line;
            EXPECT_TRUE(uiListener.heard.empty());
        }

        TEST_F(CompositorDeclarationMessages, SaveWritesAHeldCompositorAndRefusesAnUnknownName)
        {
            send(new CreateCompositorMessage("kept"));
            send(new CompositorAddNodeMessage("kept"));
            // The folder is created beforehand, because opening a file for writing does not create
            // its directories.
            std::filesystem::create_directories(std::filesystem::u8path(absolute("decls")));
            freshLog();
            EXPECT_EQ(send(new SaveCompositorDeclMessage("kept", view(absolute("decls/kept.qvco")))), 1u);
            // The success line shows the path relative to the working folder although an absolute
            // one was sent; the refusal further down quotes the path as it was requested.
            EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Saved compositor 'kept' to decls/kept.qvco."});
            std::stringstream content;
            // Reads the whole file in one go, so the content can also be printed when a check
            // fails. The checks look for the name and the nodes key and leave the layout free.
            content << std::ifstream(absolute("decls/kept.qvco")).rdbuf();
            EXPECT_NE(content.str().find("\"kept\""), std::string::npos) << content.str();
            EXPECT_NE(content.str().find("\"nodes\""), std::string::npos) << content.str();

            // Saving would have made a compositor no panel lists.
            freshLog();
            const std::string requested = absolute("decls/ghost.qvco");
            send(new SaveCompositorDeclMessage("ghost", view(requested)));
            EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Could not save compositor 'ghost' to file '" +
                                                          requested + "'. Aborting."});
            // Saving must look the name up without creating it, or a failed save would leave a
            // compositor in the renderer that the UI does not know of.
            EXPECT_EQ(compositors()->get("ghost"), nullptr);
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(requested)));
        }

        TEST_F(CompositorDeclarationMessages, UsedResourcesOfACompositorWithoutPassesAreItsTargetsOnly)
        {
            qvGraphics::Compositor* compositor = makeCompositor();
            send(new CompositorAddNodeMessage(NAME));
            send(new CompositorAddOpMessage(NAME, 0));
            send(new CompositorAddTargetMessage(NAME, "QUENVAR_BACK_BUFFER", 0, 0));
            freshLog();
            // Taken after the preparation, whose own messages post to the UI as well.
            const size_t before = uiPosts;
            // Called directly rather than through a load, so posts are counted as they are made
            // and no queue has to run. The second call shows that a null compositor is accepted
            // and posts nothing.
            CompositorMessageInternals::postUsedResourcesToUi(compositor);
            CompositorMessageInternals::postUsedResourcesToUi(nullptr);
            // The back buffer belongs to no panel; nothing else is used.
            EXPECT_EQ(uiPosts, before);
        }
    }
}

namespace qvEditorTests
{
    namespace
    {
        TEST_F(CompositorDeclarationMessages, AFileOfTwoCompositorsAnnouncesBothInTheFilesOrder)
        {
            const std::string path = fixture("twoCompositors.qvco");
            freshLog();
            send(new qvEditor::LoadCompositorDeclMessage(view(path)));
            std::vector<std::string> loaded;
            // The log also holds a line for each resource announced, so the compositors' own lines
            // are picked out; their relative order is kept.
            for (const std::string& line : history())
                if (line.find("Compositor loaded") != std::string::npos)
                    loaded.push_back(line);
            EXPECT_EQ(loaded, (std::vector<std::string>{"[Editor] Compositor loaded : deferred.",
                                                        "[Editor] Compositor loaded : forward."}));
            for (const char* name : {"deferred", "forward"})
            {
                // A fatal check, because the next line dereferences the result.
                ASSERT_NE(tracker()->find(name), nullptr) << name;
                EXPECT_EQ(compositorDump(*tracker()->find(name)), engineDump(name));
            }
            // The file's inactive flag has to survive the trip to the UI. at() throws if the node
            // is missing instead of reading past the end.
            EXPECT_FALSE(tracker()->find("forward")->nodes.at(0)->active);
            // Every texture, shader, mesh and state the passes and targets name reached its tracker.
            EXPECT_NE(qvEditor::TextureUiDataTracker::getInstance()->find("normalBuffer"), nullptr);
            // One name from each kind of tracker is looked up here, a sample that shows the uses
            // were sent to the right ones.
            EXPECT_NE(qvEditor::ShaderUiDataTracker::getInstance()->find("grassShader"), nullptr);
            EXPECT_NE(qvEditor::MeshUiDataTracker::getInstance()->find("grass"), nullptr);
            EXPECT_NE(qvEditor::DepthStencilStateUiDataTracker::getInstance()->find("lessEqual"), nullptr);
            EXPECT_NE(qvEditor::RasterStateUiDataTracker::getInstance()->find("wire"), nullptr);
        }
    }
}
