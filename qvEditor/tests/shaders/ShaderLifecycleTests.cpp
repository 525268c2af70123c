/*
 * Follows shaders through creation, loading, saving, erasing and script reports, and checks that
 * the renderer's managers, the editor's tracker and the log tell the same story. Requests go
 * through the message queues, while announcements and script reports only reach the UI side, so a
 * name can be in the tracker without a shader on the renderer. Log comparisons mostly cover the
 * whole history since freshLog, which makes the order and number of lines part of the checks.
 * Loading again and repeated announcements must keep the description object already held, since
 * other parts of the editor may point to it.
 */
#include "ShaderTestSupport.h"

#include <qvEditor/shaders/ShaderScriptReporters.h>
#include <qvEditor/scripts/EditorScriptFunctions.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    using ShaderLifecycle = qvEditorTests::ShaderDataTest;
    using qvEditor::EditorTextureSizeSlot;

    // What the shader tracker's listeners heard, one line per call.
    class RecordingShaderListener : public qvEditor::ShaderUiListener
    {
    public:
        // Takes the name as text during the call, so the recorded line stays valid after the
        // description is changed or erased.
        void onAdded(qvEditor::ShaderUiData* data) override { heard.push_back("added " + text(data->name)); }
        void onErased(qvEditor::ShaderUiData* data) override { heard.push_back("erased " + text(data->name)); }
        void onRenamed(const qvMemory::StringView& oldName, qvEditor::ShaderUiData* data) override
        {
            heard.push_back("renamed " + text(oldName) + " " + text(data->name));
        }
        void onUpdated(qvEditor::ShaderUiData* data) override { heard.push_back("updated " + text(data->name)); }
        void onCleared() override { heard.push_back("cleared"); }

        std::vector<std::string> heard;
    };

    // Separates three ways a name can arrive: a creation request, an announcement with a
    // description, and a script's announcement. A held name is ignored silently by the first and
    // refused with a log line by the other two.
    TEST_F(ShaderLifecycle, CreationAnnouncementsAndScriptsAreLoggedOnce)
    {
        createShader("made");
        EXPECT_EQ(history().back(), "[Editor] Shader created : made.");
        ASSERT_NE(record("made"), nullptr);
        EXPECT_EQ(record("made")->programKind, 0);
        EXPECT_TRUE(shader("made")->isReadyForRendering());

        // A second request for the name is not answered at all.
        freshLog();
        post(new qvEditor::CreateShaderMessage("made"));
        EXPECT_EQ(history(), std::vector<std::string>());

        // A compositor's announcement and a script's of a held name are refused; the description stays.
        qvEditor::ShaderUiData* held = record("made");
        // A description with only a name is enough, because the refusal depends on the name alone.
        auto announcement = std::make_unique<qvEditor::ShaderUiData>();
        announcement->name = "made";
        qvEditor::MessageOrchestrator::getInstance()->postToUi(
            new qvEditor::CreateShaderMessage(std::move(announcement)));
        auto scripted = std::make_unique<qvEditor::ShaderUiData>();
        scripted->name = "made";
        auto* script = new qvEditor::CreateShaderScriptMessage(std::move(scripted));
        // A script's announcement has no graphics-thread side.
        script->executeForEngine();
        // Posted only after the direct call above, while the test still holds the message itself.
        qvEditor::MessageOrchestrator::getInstance()->postToUi(script);
        auto fresh = std::make_unique<qvEditor::ShaderUiData>();
        fresh->name = "byScript";
        qvEditor::MessageOrchestrator::getInstance()->postToUi(
            new qvEditor::CreateShaderScriptMessage(std::move(fresh)));
        qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        // Lines come in posting order: two refusals, then the one new name.
        EXPECT_EQ(history(), (std::vector<std::string>{"[Editor] Shader already existant : made.",
                                                       "[Editor] Shader already existant : made.",
                                                       "[Editor] Shader created : byScript."}));
        // The same pointer as before, so neither refused description replaced the held one.
        EXPECT_EQ(record("made"), held);
        // The announcement only fills the tracker; it does not make a shader on the renderer.
        EXPECT_EQ(shader("byScript"), nullptr);
    }

    // data/twoShaders.qvsh holds two shaders: the first uses a program, a texture, a texture-size slot and a
    // sampler, the second a buffer in a texture slot. The renderer reads texture-size slots before the
    // texture bindings, looking their texture up only, so the test's texture exists beforehand.
    TEST_F(ShaderLifecycle, ADeclarationAnnouncesEachShadersResourcesBeforeItAndReloadsInPlace)
    {
        // Kept in a local string because the views passed to both load messages point into it.
        const std::string twoShaders = fixture("twoShaders.qvsh");
        makeTexture("albedo");
        RecordingShaderListener listener;
        // The listener lives on the test's stack, so it has to be removed before the test ends.
        tracker()->addListener(&listener);
        freshLog();
        post(new qvEditor::LoadShaderDeclMessage(qvMemory::StringView(twoShaders.c_str())));
        // Each shader's own resources are announced before its loaded line, and the second
        // shader's come after the first is complete. The texture is announced although the test
        // made it beforehand, because that was done on the renderer only.
        EXPECT_EQ(history(), (std::vector<std::string>{
                                 "[Editor] Shader program created : litProgram.",
                                 "[Editor] Texture created : albedo.",
                                 "[Editor] Sampler created : linear.",
                                 "[Editor] Shader loaded : lit.",
                                 "[Editor] Shader program created : postProgram.",
                                 "[Editor] Buffer created : lights.",
                                 "[Editor] Shader loaded : post.",
                             }));
        ASSERT_NE(record("lit"), nullptr);
        EXPECT_EQ(text(record("lit")->programName), "litProgram");
        // The renderer's texture-size slot became the editor's hook on the same texture.
        EditorTextureSizeSlot* hook = EditorTextureSizeSlot::of(passSlot(shader("lit"), 0, 0, 0));
        // The null check stops the test before the hook is used; a slot without the editor's hook
        // would give null here.
        ASSERT_NE(hook, nullptr);
        EXPECT_EQ(text(hook->getTexture()->getResourceName()), "albedo");
        EXPECT_EQ(record("lit")->constantBuffers.at(0).slots.at(0).type, 7);
        EXPECT_EQ(text(record("lit")->constantBuffers[0].slots[0].resourceName), "albedo");

        // Loaded again: the held descriptions take the new content, and the listeners hear of it.
        qvEditor::ShaderUiData* held = record("lit");
        // Drops what the first load reported, leaving only the calls caused by the second.
        listener.heard.clear();
        post(new qvEditor::LoadShaderDeclMessage(qvMemory::StringView(twoShaders.c_str())));
        EXPECT_EQ(record("lit"), held);
        // Only updates, with no erase and add pair, so listeners can keep their entries and
        // pointers.
        EXPECT_EQ(listener.heard, (std::vector<std::string>{"updated lit", "updated post"}));
        EXPECT_EQ(tracker()->getCount(), 2u);
        const std::vector<std::string> chosen = labels(component("SHADER_POP_UP_LISTLISTBOX"));
        // Each name must appear exactly once in the list box; a second load that added entries
        // again would give 2.
        for (const char* name : {"lit", "post"})
            EXPECT_EQ(std::count(chosen.begin(), chosen.end(), name), 1) << name;
        tracker()->removeListener(&listener);
    }

    TEST_F(ShaderLifecycle, ASavedShaderKeepsItsTextureSizeSlotAndAnUnknownNameIsNotSaved)
    {
        makeTexture("sized", 16, 8, 5, 1);
        createShader("saved");
        makeProgram("savedProgram", 1);
        // The requests build on each other: the buffer goes to 0:0, the pass slot becomes its
        // index 0, kind 7 turns that slot into a hook, and only then can a texture be set on it.
        post(new qvEditor::ChangeShaderProgramMessage("saved", "savedProgram"));
        post(new qvEditor::ChangeShaderAddConstantBufferMessage("saved", 0));
        post(new qvEditor::ChangeShaderAddPassSlotMessage("saved", 0, 0));
        post(new qvEditor::ChangeShaderPassSlotTypeMessage("saved", 0, 0, 0, 7));
        post(new qvEditor::ChangeShaderUpdateTextureSlotMessage("saved", 0, 0, 0, "sized"));
        // The directory is made before saving, so the path is ready for the file.
        std::filesystem::create_directories(std::filesystem::u8path(absolute("decls")));

        freshLog();
        post(new qvEditor::SaveShaderDeclMessage("saved", qvMemory::StringView(absolute("decls/s.qvsh").c_str())));
        // The path is passed in absolute form but logged relative, as decls/s.qvsh.
        EXPECT_EQ(history(), (std::vector<std::string>{"[Editor] Saved shader 'saved' to decls/s.qvsh."}));
        std::stringstream written;
        written << std::ifstream(absolute("decls/s.qvsh")).rdbuf();
        // The file must use the renderer's own word for the slot and not the editor's hook name,
        // which is what lets loading turn it into a hook again.
        EXPECT_NE(written.str().find("\"textureSize\""), std::string::npos) << written.str();
        EXPECT_EQ(written.str().find("EDITOR_TEXTURE_SIZE"), std::string::npos) << written.str();

        // Gone and loaded back from the file: the hook is there again, on the same texture.
        post(new qvEditor::EraseShaderMessage("saved"));
        // Confirms that the shader is really gone, so what is found after loading can only come
        // from the file. The texture is not erased and can be looked up by name.
        ASSERT_EQ(shader("saved"), nullptr);
        post(new qvEditor::LoadShaderDeclMessage(qvMemory::StringView(absolute("decls/s.qvsh").c_str())));
        ASSERT_NE(shader("saved"), nullptr);
        EditorTextureSizeSlot* hook = EditorTextureSizeSlot::of(passSlot(shader("saved"), 0, 0, 0));
        ASSERT_NE(hook, nullptr);
        EXPECT_EQ(text(hook->getTexture()->getResourceName()), "sized");
        EXPECT_EQ(text(record("saved")->constantBuffers.at(0).slots.at(0).resourceName), "sized");

        freshLog();
        // The failure line quotes the full path as given, so the same string serves the request
        // and the expected text.
        const std::string unknownPath = absolute("decls/ghost.qvsh");
        post(new qvEditor::SaveShaderDeclMessage("ghost", qvMemory::StringView(unknownPath.c_str())));
        EXPECT_EQ(history(), (std::vector<std::string>{"[Editor] Could not save shader 'ghost' to file '" +
                                                       unknownPath + "'. Aborting."}));
        // Looking up the unknown name must not create a shader, and no empty file may be left
        // behind.
        EXPECT_EQ(shader("ghost"), nullptr);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(unknownPath)));
    }

    // Calls the reporters directly, as a script function would, and checks what each report does
    // to the tracker once the UI queue has run.
    TEST_F(ShaderLifecycle, WhatAScriptDidToAShaderReachesTheTracker)
    {
        qvEditor::installShaderScriptReporters();
        qvEditor::EditorScriptReporters& reporters = qvEditor::EditorScriptReporters::get();
        // Made directly in the manager, so the tracker knows nothing until the report below. The
        // limit is set first, and the value 12 in the description shows that it was filled from
        // the renderer's shader.
        qvGraphics::Shader* scripted = qvGraphics::ShaderManager::getInstance()->createOrRetrieve("scripted");
        scripted->setMaxInstancePerBuffer(12);
        freshLog();
        reporters.shaderCreated("scripted");
        qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        ASSERT_NE(record("scripted"), nullptr);
        EXPECT_EQ(record("scripted")->maxInstancePerBuffer, 12u);
        // A second report of a held name is refused with a log line, like other announcements.
        reporters.shaderCreated("scripted");
        qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        EXPECT_EQ(history(), (std::vector<std::string>{"[Editor] Shader created : scripted.",
                                                       "[Editor] Shader already existant : scripted."}));

        // Only the report is made; the renderer's shader is still called scripted. The tracker
        // follows the report and moves the description to the new name.
        reporters.shaderRenamed("scripted", "renamed");
        qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        EXPECT_EQ(record("scripted"), nullptr);
        ASSERT_NE(record("renamed"), nullptr);
        reporters.shaderErased("renamed");
        qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        EXPECT_EQ(record("renamed"), nullptr);
        // The reporters are shared by the whole process, so they are put back to their default
        // state for the tests that run afterwards.
        qvEditor::EditorScriptReporters::get() = qvEditor::EditorScriptReporters();
    }
}
