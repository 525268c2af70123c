/*
 * Sends texture requests through the editor's message queues and compares the two sides
 * afterwards: the engine texture with its tracker entry, and the interface record with the chooser
 * lists and the log. Requests sent with post have gone through both sides when it returns, so the
 * checks can follow directly. Replies put straight on the interface queue need runBothSides first.
 * The tests cover successful changes, refused ones, names unknown to one side, and failed loads
 * that must leave both sides as they were.
 */
#include "TextureTestSupport.h"

#include <qvEditor/log/EditorLogger.h>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    using TextureMessages = qvEditorTests::TextureDataTest;
    using qvEditor::AlterTexRenderFlagMessage;
    using qvEditor::ChangeTexBooleanParamMessage;

    // Follows one texture through its life, since the chooser items depend on what came before:
    // creation fills the general lists, the render flag moves the name between the target lists, a
    // rename must reach the lists holding it, and an erase must empty them.
    TEST_F(TextureMessages, TheChoosersFollowCreationRenderFlagsRenameAndErase)
    {
        createTexture("tex");
        EXPECT_EQ(history().back(), "[Editor] Texture created : tex.");
        EXPECT_TRUE(lists(chooser("TEXTURE_POP_UP_LIST"), "tex"));
        EXPECT_TRUE(lists(chooser("TEXTURE_BUFFER_POP_UP_LIST"), "T. tex"));
        EXPECT_FALSE(lists(chooser("RENDER_TARGET_POP_UP_LIST"), "tex"));
        // The list box inside a chooser is found by the chooser's name with LISTBOX appended. Its
        // item carries the record's own pointer, not a copy, so the item is of use just as long as
        // that record lives.
        auto* shaderChooser = static_cast<qvWinUi::ListBox*>(component("TEXTURE_BUFFER_POP_UP_LISTLISTBOX"));
        EXPECT_EQ(shaderChooser->getItemFromLabel("T. tex")->getAttachedData(), record("tex"));
        // The create request gives the texture an engine entry that does not follow the back buffer.
        ASSERT_NE(qvEditor::TextureEngineDataTracker::getInstance()->find(texture("tex")), nullptr);
        // find returns a pointer to the flag: null means no entry, while a pointer to false means
        // an entry that does not follow the back buffer. The null case must be ruled out before
        // this dereference.
        EXPECT_FALSE(*qvEditor::TextureEngineDataTracker::getInstance()->find(texture("tex")));

        // The two target lists exclude each other. Changing from colour to depth must remove the
        // name from one list as well as add it to the other, and NO_RENDER clears both but leaves
        // the general list alone.
        post(new AlterTexRenderFlagMessage("tex", qvGraphics::RENDER_TARGET));
        EXPECT_TRUE(lists(chooser("RENDER_TARGET_POP_UP_LIST"), "tex"));
        EXPECT_FALSE(lists(chooser("DEPTH_TARGET_POP_UP_LIST"), "tex"));
        post(new AlterTexRenderFlagMessage("tex", qvGraphics::DEPTH_RENDER_TARGET));
        EXPECT_FALSE(lists(chooser("RENDER_TARGET_POP_UP_LIST"), "tex"));
        EXPECT_TRUE(lists(chooser("DEPTH_TARGET_POP_UP_LIST"), "tex"));
        post(new AlterTexRenderFlagMessage("tex", qvGraphics::NO_RENDER));
        EXPECT_FALSE(lists(chooser("RENDER_TARGET_POP_UP_LIST"), "tex"));
        EXPECT_FALSE(lists(chooser("DEPTH_TARGET_POP_UP_LIST"), "tex"));
        EXPECT_TRUE(lists(chooser("TEXTURE_POP_UP_LIST"), "tex"));

        // The previous step left the texture in neither target list. It is made a render target
        // again so that the rename has an item to change there too.
        post(new AlterTexRenderFlagMessage("tex", qvGraphics::RENDER_TARGET));
        post(new qvEditor::RenameTextureMessage("tex", "renamed"));
        EXPECT_EQ(record("tex"), nullptr);
        ASSERT_NE(record("renamed"), nullptr);
        EXPECT_EQ(text(texture("renamed")->getResourceName()), "renamed");
        EXPECT_TRUE(lists(chooser("TEXTURE_POP_UP_LIST"), "renamed"));
        EXPECT_TRUE(lists(chooser("TEXTURE_BUFFER_POP_UP_LIST"), "T. renamed"));
        EXPECT_TRUE(lists(chooser("RENDER_TARGET_POP_UP_LIST"), "renamed"));
        EXPECT_FALSE(lists(chooser("RENDER_TARGET_POP_UP_LIST"), "tex"));

        // A depth target erased: every item of its name goes, the engine tracker's listeners hear it first.
        qvEditorTests::RecordingTextureEngineListener listener;
        // Registered after the creation and rename, so the listener hears just the two requests
        // that follow: the flag change gives "updated renamed" and the erase gives "erased".
        qvEditor::TextureEngineDataTracker::getInstance()->addListener(&listener);
        post(new AlterTexRenderFlagMessage("renamed", qvGraphics::DEPTH_RENDER_TARGET));
        post(new qvEditor::EraseTextureMessage("renamed"));
        EXPECT_EQ(listener.heard, (std::vector<std::string>{"updated renamed", "erased"}));
        EXPECT_EQ(qvEditor::TextureEngineDataTracker::getInstance()->getCount(), 0u);
        EXPECT_EQ(texture("renamed"), nullptr);
        EXPECT_EQ(record("renamed"), nullptr);
        for (const char* list : {"TEXTURE_POP_UP_LIST", "DEPTH_TARGET_POP_UP_LIST"})
            EXPECT_FALSE(lists(chooser(list), "renamed")) << list;
        EXPECT_FALSE(lists(chooser("TEXTURE_BUFFER_POP_UP_LIST"), "T. renamed"));
        // The listener lives on this test's stack while the tracker is a singleton that outlasts
        // it, so it must be removed before the scope ends. The checks since addListener are
        // EXPECTs, because a failed ASSERT would return before this line.
        qvEditor::TextureEngineDataTracker::getInstance()->removeListener(&listener);
    }

    // Compares a texture's format with the requested render flag. Where the two clash, the flag
    // wins and the format is replaced on both sides, with one log line to say so.
    TEST_F(TextureMessages, ARenderFlagTheFormatCannotServeGivesADefaultFormat)
    {
        struct Case
        {
            qvGraphics::FORMAT format;
            qvGraphics::TEX_RENDER_FLAG flag;
            qvGraphics::FORMAT expected;
            bool logged;
        };
        // The first two rows clash in opposite directions: a colour format asked to serve as depth
        // becomes D16_UNORM, and a depth format asked to serve as colour becomes R8G8B8A8_UNORM.
        // The third row already fits, so its format stays and no notice appears.
        const Case cases[] = {
            {qvGraphics::R8G8B8A8_UNORM, qvGraphics::DEPTH_RENDER_TARGET, qvGraphics::D16_UNORM, true},
            {qvGraphics::D16_UNORM, qvGraphics::RENDER_TARGET, qvGraphics::R8G8B8A8_UNORM, true},
            {qvGraphics::R8G8B8A8_UNORM, qvGraphics::RENDER_TARGET, qvGraphics::R8G8B8A8_UNORM, false},
        };
        // Pins the numeric values of the two default formats, so that reordering the enumeration
        // fails here. They equal the values of the same names in DXGI_FORMAT.
        EXPECT_EQ(int(qvGraphics::D16_UNORM), 55);
        EXPECT_EQ(int(qvGraphics::R8G8B8A8_UNORM), 28);
        int index = 0;
        for (const Case& test : cases)
        {
            const std::string name = "tex" + std::to_string(index++);
            createTexture(name);
            // The starting format is written straight into both sides, without a request, so that
            // no reload or log line comes before the flag change under test.
            texture(name)->format = test.format;
            record(name)->format = test.format;
            const size_t lines = history().size();
            post(new AlterTexRenderFlagMessage(view(name), test.flag));
            EXPECT_EQ(texture(name)->format, test.expected) << name;
            EXPECT_EQ(record(name)->format, test.expected) << name;
            EXPECT_EQ(record(name)->renderFlag, test.flag) << name;
            // True needs both a new line and this exact text. The size is compared first, so an
            // older line with the same text cannot count as a notice from this request.
            EXPECT_EQ(history().size() > lines && history().back() ==
                                                      "[Editor] Render flag is incompatible with current format. Setting a "
                                                      "default format compatible with it.",
                      test.logged)
                << name;
        }
    }

    TEST_F(TextureMessages, GammaMipsAndSizeRepliesReachTheDescription)
    {
        createTexture("tex");
        // New textures start gamma corrected, so asking for false first makes both rounds real
        // changes; the other order would begin with a request that changes nothing.
        for (bool gamma : {false, true})
        {
            post(new ChangeTexBooleanParamMessage("tex", ChangeTexBooleanParamMessage::GAMMA_CORRECTION, gamma));
            EXPECT_EQ(texture("tex")->isGammaCorrected(), gamma);
            EXPECT_EQ(record("tex")->gammaCorrected, gamma);
        }

        // A float format has no sRGB form: refused, and the reply unchecks the panel's box.
        createTexture("hdr");
        texture("hdr")->format = qvGraphics::R32G32B32A32_FLOAT;
        // Puts the record in the state a ticked box would leave, ahead of the engine. The refusal
        // has to clear it again, which a record already at false could not show.
        record("hdr")->gammaCorrected = true;
        // The engine's value is read instead of assumed, since the check is that the refused
        // request leaves it alone, whichever value it had.
        const bool engineGamma = texture("hdr")->isGammaCorrected();
        post(new ChangeTexBooleanParamMessage("hdr", ChangeTexBooleanParamMessage::GAMMA_CORRECTION, true));
        EXPECT_EQ(history().back(), "[Editor] Texture format detected for hdr does not have any sRGB equivalent. "
                                    "This flag cannot be activated.");
        EXPECT_EQ(texture("hdr")->isGammaCorrected(), engineGamma);
        EXPECT_FALSE(record("hdr")->gammaCorrected);

        post(new qvEditor::ChangeTextureSizeMessage("tex", 256, 256, 1));
        EXPECT_EQ(texture("tex")->width, 256u);
        EXPECT_EQ(record("tex")->height, 256u);
        post(new qvEditor::AlterTextureMipsMessage("tex", qvEditor::AlterTextureMipsMessage::GENERATE_FULL_CHAIN));
        EXPECT_TRUE(texture("tex")->getGenerateMips());
        // A full chain halves 256 down to 1: 256, 128, 64, 32, 16, 8, 4, 2, 1, which is 9 levels.
        // The record must hold that count, not the constant sent in the request.
        EXPECT_EQ(record("tex")->mips, 9u);

        // Following the back buffer, then a size set by hand: both sides stop following.
        post(new ChangeTexBooleanParamMessage("tex", ChangeTexBooleanParamMessage::FOLLOWS_BACK_BUFFER_SIZE, true));
        EXPECT_TRUE(record("tex")->followsBackBufferSize);
        EXPECT_TRUE(qvEditor::TextureEngineDataTracker::getInstance()->followsBackBufferSize(texture("tex")));
        // The width and height differ so that swapped values would show: the record is checked for
        // 512 and the engine texture for 128.
        post(new qvEditor::ChangeTextureSizeMessage("tex", 512, 128, 1));
        EXPECT_FALSE(record("tex")->followsBackBufferSize);
        EXPECT_FALSE(qvEditor::TextureEngineDataTracker::getInstance()->followsBackBufferSize(texture("tex")));
        EXPECT_EQ(record("tex")->width, 512u);
        EXPECT_EQ(texture("tex")->height, 128u);
    }

    // Covers textures known to one side or to neither. An engine entry appears when a flag has to
    // be stored, and a message for an unknown name must not create anything.
    TEST_F(TextureMessages, FollowingTheBackBufferGivesATextureWithoutAnEntryOne)
    {
        // Declared or scripted textures have no entry until one is needed.
        qvGraphics::Texture* made = qvGraphics::TextureManager::getInstance()->createOrRetrieve("scripted");
        // Made through the manager instead of a create request, so the texture has neither a
        // tracker entry nor an interface record.
        made->load();
        // A size change needs no entry, because there is no following to switch off; the null
        // check below confirms that none was added on the way.
        post(new qvEditor::ChangeTextureSizeMessage("scripted", 8, 8, 1));
        EXPECT_EQ(qvEditor::TextureEngineDataTracker::getInstance()->find(made), nullptr);
        post(new ChangeTexBooleanParamMessage("scripted", ChangeTexBooleanParamMessage::FOLLOWS_BACK_BUFFER_SIZE, true));
        EXPECT_TRUE(qvEditor::TextureEngineDataTracker::getInstance()->followsBackBufferSize(made));
        // Requests and replies for names gone on either side change nothing.
        const size_t lines = history().size();
        // The first five requests name a texture the engine does not have. The sixth names one it
        // does have but the interface does not, so its reply finds no record. None of the six may
        // log a line.
        post(new qvEditor::ChangeTextureFormatMessage("missing", qvGraphics::D16_UNORM));
        post(new qvEditor::AlterTextureMipsMessage("missing", 0));
        post(new ChangeTexBooleanParamMessage("missing", 1, true));
        post(new qvEditor::ChangeTextureSizeMessage("missing", 4, 4, 1));
        post(new AlterTexRenderFlagMessage("missing", qvGraphics::RENDER_TARGET));
        post(new qvEditor::ChangeTextureFormatMessage("scripted", qvGraphics::R16_FLOAT));
        EXPECT_EQ(history().size(), lines);
        EXPECT_EQ(qvGraphics::TextureManager::getInstance()->get("missing"), nullptr);
        // Counts interface records, not engine textures: the scripted texture exists in the
        // manager but never received a record.
        EXPECT_EQ(tracker()->getCount(), 0u);
    }

    TEST_F(TextureMessages, CreationUpdateAndLoadRepliesSayWhatHappened)
    {
        createTexture("tex");
        const size_t lines = history().size();
        // A second create request for the same name is silent, unlike the script's creation reply
        // below, which logs that the texture already exists.
        createTexture("tex");
        EXPECT_EQ(history().size(), lines);

        // Builds the description a reply would carry. Its width of 64 differs from the 1 of a
        // newly created texture, so the record shows whether the reply was applied.
        const auto describe = [](const std::string& name) {
            auto data = std::make_unique<qvEditor::TextureUiData>();
            data->name = view(name);
            data->width = 64;
            return data;
        };
        // Posted directly to the interface side, as a reply without an engine request. For a name
        // already recorded it logs a line and leaves the record alone, so the width stays 1.
        qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditor::CreateTextureScriptMessage(describe("tex")));
        runBothSides();
        EXPECT_EQ(history().back(), "[Editor] Texture already existent : tex.");
        EXPECT_EQ(record("tex")->width, 1u);
        qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditor::CreateTextureScriptMessage(describe("script")));
        runBothSides();
        EXPECT_EQ(history().back(), "[Editor] Texture created : script.");
        ASSERT_NE(record("script"), nullptr);

        // An update is the reverse of a creation reply: it overwrites a known record, here from 1
        // to 64, and for an unknown name it logs a line instead of adding a record.
        qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditor::UpdateTextureMessage(describe("tex")));
        runBothSides();
        EXPECT_EQ(history().back(), "[Editor] Texture updated : tex.");
        EXPECT_EQ(record("tex")->width, 64u);
        qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditor::UpdateTextureMessage(describe("gone")));
        runBothSides();
        EXPECT_EQ(history().back(), "[Editor] Texture non existant : gone. Cannot update it for UI.");
        EXPECT_EQ(record("gone"), nullptr);

        folder->write("decl.qvte", R"([{"name": "declared", "width": 32, "height": 16}])");
        post(new qvEditor::LoadTextureDeclMessage(view(absolute("decl.qvte"))));
        ASSERT_NE(record("declared"), nullptr);
        EXPECT_EQ(history().back(), "[Editor] Texture loaded : declared.");
        EXPECT_EQ(record("declared")->width, 32u);
        // The declaration gives no mip count. The record's 6 follows from the larger side: 32, 16,
        // 8, 4, 2, 1.
        EXPECT_EQ(record("declared")->mips, 6u);
        // A malformed declaration: the loader's text, nothing added.
        folder->write("broken.qvte", "[{\"name\": ");
        post(new qvEditor::LoadTextureDeclMessage(view(absolute("broken.qvte"))));
        EXPECT_EQ(history().back(), "[Editor] Texture Declaration import error. Parsing error.");
        // The three are tex, script and declared. Neither the update for gone nor the broken
        // declaration may have added a record.
        EXPECT_EQ(tracker()->getCount(), 3u);
    }

    // A reload that fails puts the previous settings back and sends no reply.
    TEST_F(TextureMessages, AFailedReloadRevertsTheChange)
    {
        // One kind of change and the log line its failure must leave. A null line means that the
        // request logs nothing when it fails.
        struct Case
        {
            const char* what;
            // A function instead of a message, so that a new message is made when the case runs.
            // The casts in the table give the lambdas the exact return type this pointer needs.
            qvEditor::Message* (*request)();
            const char* line;
        };
        const Case cases[] = {
            {"format", [] { return (qvEditor::Message*)new qvEditor::ChangeTextureFormatMessage("tex", qvGraphics::R16_FLOAT); },
             nullptr},
            {"mips", [] { return (qvEditor::Message*)new qvEditor::AlterTextureMipsMessage("tex", 0); },
             "[Editor] Loading for texture 'tex' failed while applying mips. Reverting."},
            {"size", [] { return (qvEditor::Message*)new qvEditor::ChangeTextureSizeMessage("tex", 64, 64, 1); },
             "[Editor] Loading for texture 'tex' failed while applying size. Reverting."},
            {"gamma", [] { return (qvEditor::Message*)new ChangeTexBooleanParamMessage("tex", 0, false); },
             "[Editor] Loading for texture 'tex' failed while applying gamma correction. Reverting."},
            {"back buffer", [] { return (qvEditor::Message*)new ChangeTexBooleanParamMessage("tex", 1, true); },
             "[Editor] Loading for texture 'tex' failed while applying back buffer size. Reverting."},
            {"render flag", [] { return (qvEditor::Message*)new AlterTexRenderFlagMessage("tex", qvGraphics::DEPTH_RENDER_TARGET); },
             "[Editor] Loading for texture 'tex' failed while applying render flag. Reverting."},
        };
        createTexture("tex");
        // Gives the texture a size of its own, 16 x 8, so that a revert is told apart both from
        // the requested 64 x 64 and from the 1 x 1 of a new texture.
        post(new qvEditor::ChangeTextureSizeMessage("tex", 16, 8, 1));
        qvTestSupport::NullTexture* made = texture("tex");
        // A copy, not a reference: the later comparisons need the values from before the failures,
        // even if the record is changed.
        const qvEditor::TextureUiData before = *record("tex");
        // New textures are gamma corrected: the gamma case asks for the other value.
        ASSERT_TRUE(before.gammaCorrected);
        // Set after the creation and the resize, which have to load successfully. It stays set for
        // the whole table, so the reload fails in all six cases.
        made->failLoad = true;
        for (const Case& test : cases)
        {
            const size_t lines = history().size();
            post(test.request());
            // The full set of settings is compared after each case, not just the one requested.
            // The depth flag shows why: on a colour format it would also replace the format, so
            // both must return. The cases share one texture, so a setting left changed would also
            // fail the cases after it.
            EXPECT_EQ(made->width, 16u) << test.what;
            EXPECT_EQ(made->format, qvGraphics::R8G8B8A8_UNORM) << test.what;
            EXPECT_EQ(made->mips, 0u) << test.what;
            EXPECT_FALSE(made->getGenerateMips()) << test.what;
            EXPECT_EQ(made->isGammaCorrected(), before.gammaCorrected) << test.what;
            EXPECT_EQ(made->getRenderFlag(), qvGraphics::NO_RENDER) << test.what;
            EXPECT_FALSE(qvEditor::TextureEngineDataTracker::getInstance()->followsBackBufferSize(made)) << test.what;
            const qvEditor::TextureUiData& after = *record("tex");
            EXPECT_EQ(after.width, before.width) << test.what;
            EXPECT_EQ(after.format, before.format) << test.what;
            EXPECT_EQ(after.mips, before.mips) << test.what;
            EXPECT_EQ(after.renderFlag, before.renderFlag) << test.what;
            EXPECT_EQ(after.gammaCorrected, before.gammaCorrected) << test.what;
            EXPECT_EQ(after.followsBackBufferSize, before.followsBackBufferSize) << test.what;
            // The silent case compares the history's length, as its last line would still be one
            // from earlier. The others compare the last line, so the revert notice must be the
            // final thing logged.
            if (test.line == nullptr)
                EXPECT_EQ(history().size(), lines) << test.what;
            else
                EXPECT_EQ(history().back(), test.line) << test.what;
        }
    }

    TEST_F(TextureMessages, ASourceFileFillsTheTextureAndABrokenOneLeavesItAsItWas)
    {
        createTexture("tex");
        post(new qvEditor::LoadTextureSourceMessage("missing", "x.bmp"));
        EXPECT_EQ(history().back(), "[Editor] Could not retrieve texture named 'missing'. Aborting.");

        // The image is 4 wide and 2 high so that swapped dimensions would show on either side.
        folder->write("image.bmp", bmpFile(4, 2));
        post(new qvEditor::LoadTextureSourceMessage("tex", view(absolute("image.bmp"))));
        EXPECT_EQ(history().back(), "[Editor] Texture updated : tex.");
        EXPECT_EQ(texture("tex")->width, 4u);
        EXPECT_EQ(texture("tex")->height, 2u);
        EXPECT_EQ(record("tex")->width, 4u);
        EXPECT_EQ(record("tex")->height, 2u);
        EXPECT_TRUE(record("tex")->fromFile);
        // The request carried an absolute path, but the record keeps the file name alone.
        EXPECT_EQ(text(record("tex")->resourcePath), "image.bmp");
        // The texels and format are kept as the reference for the broken files. The ASSERT matters
        // because two empty buffers would compare equal and prove nothing.
        const std::vector<unsigned char> texels = texture("tex")->gpuBytes(0, 0);
        const qvGraphics::FORMAT format = texture("tex")->format;
        ASSERT_FALSE(texels.empty());

        const std::string whole = bmpFile(4, 2);
        // Three ways to fail: a valid image without its last 10 bytes, text under a picture's
        // extension, and a file with no content.
        const std::pair<const char*, std::string> broken[] = {
            {"truncated.bmp", whole.substr(0, whole.size() - 10)},
            {"text.jpg", "this is no picture"},
            {"empty.bmp", ""},
        };
        for (const auto& [name, content] : broken)
        {
            folder->write(name, content);
            const std::string path = absolute(name);
            post(new qvEditor::LoadTextureSourceMessage("tex", view(path)));
            // The notice quotes the path as it was sent, in absolute form, unlike the short path
            // stored after a successful load.
            EXPECT_EQ(history().back(), "[Editor] Could not open source '" + path + "' for texture named 'tex'. Aborting.");
            EXPECT_EQ(texture("tex")->width, 4u) << name;
            EXPECT_EQ(texture("tex")->format, format) << name;
            EXPECT_EQ(texture("tex")->gpuBytes(0, 0), texels) << name;
            // The path must still name the last image that loaded, not the one that failed, so
            // that it keeps matching the texels. The texture also has to stay ready for rendering
            // with that content.
            EXPECT_EQ(text(texture("tex")->getResourcePath()), "image.bmp") << name;
            EXPECT_TRUE(texture("tex")->isReadyForRendering()) << name;
        }
    }
}
