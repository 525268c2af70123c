/*
 * Drives the texture panel on a null graphics back-end: controls are pressed through the fixture's
 * helpers, then both the engine's texture and the text shown by the panel are compared. The
 * fixture opens panel 0 before a test begins, with no texture selected, so tests that need a
 * selection create one first. A press queues requests, which pendingRequests() counts, and
 * settle() carries them to the engine and the answers back to the controls. The size, format and
 * file windows are shared between panels, so they are found by full name, while a panel's own
 * controls are found by suffix and panel number.
 */
#include <qvEditor/tests/resourcePanels/PanelTemplateChecker.h>
#include "TextureTestSupport.h"

#include <qvEditor/textures/TexturePreview.h>
#include <qvEditor/textures/TexturePreviewMessages.h>

#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <testSupport/nullGraphics/NullGraphicsJournal.h>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    using TexturePanel = qvEditorTests::TexturePanelTest;

    // Takes the full component name, because the shared windows carry no panel number; part()
    // would put "EDITOR_TEX_0" or another panel's prefix in front.
    qvWinUi::Component* texturePanelShared(const char* name)
    {
        return qvWinUi::MainSystem::getInstance()->getComponentManager()->get(name);
    }

    // "Open File..." acts on the completed click.
    void clickOpenFile(qvWinUi::Component* button)
    {
        // The stored callback is called directly, with the button as its argument. A failed
        // assertion leaves this helper alone: the calling test carries on with the failure
        // recorded.
        auto* file = static_cast<qvWinUi::Button*>(button);
        ASSERT_TRUE(file->getButtonClickCallback());
        file->getButtonClickCallback()(file);
    }

    // Compares the first panel with literal tables, then opens a second one to see that the shared
    // windows are reused. A change in the layout has to be repeated in these tables.
    TEST_F(TexturePanel, ThePanelAndItsSharedWindowsAreBuiltAsDescribed)
    {
        using Row = qvEditorTests::TemplateComponentRow;
        EXPECT_EQ(text(panels[0]->getTitle()), "Textures");
        // The empty suffix names the panel's root, "EDITOR_TEX_0", so this checks that the list
        // carries a pointer to the panel it belongs to.
        EXPECT_EQ(part("_LIST")->getData(), part(""));
        // The last four numbers are column, row, column span and row span in the parent's grid.
        // The tools group at 2, 0, 1, 2 therefore fills the third column over both rows of the
        // three by two grid checked below.
        qvEditorTests::checkTemplateComponents("EDITOR_TEX_0", std::vector<Row>{
            {"_LIST_GROUP", qvWinUi::GROUP_BOX, "Existing Resources", "", 0, 0, 1, 2},
            {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
            {"_ADD", qvWinUi::BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
            {"_DEL", qvWinUi::BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
            {"_PREV_GROUP", qvWinUi::GROUP_BOX, "Preview", "", 1, 0, 1, 1},
            {"_PREV_MIP_STATIC", qvWinUi::STATIC, "Mip :", "_PREV_GROUP", 0, 0, 1, 1},
            {"_PREV_MIP_COMBO", qvWinUi::COMBO_BOX, "", "_PREV_GROUP", 1, 0, 1, 1},
            {"_PREV_WIN", qvWinUi::WINDOW, "", "", 1, 1, 1, 1},
            {"_TOOLS_GROUP", qvWinUi::GROUP_BOX, "Tools", "", 2, 0, 1, 2},
            {"_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", nullptr, 0, 0, 0, 0},
            {"_GAMMA_CHECK", qvWinUi::CHECK_BOX, "Gamma Correct", nullptr, 0, 0, 0, 0},
            {"_MIPS_INFO", qvWinUi::STATIC, "- / -", nullptr, 0, 0, 0, 0},
            {"_FILE_BUTTON", qvWinUi::BUTTON, "Open File...", nullptr, 0, 0, 0, 0}});
        // After the grid's column and row counts and two spacings come the sized columns and the
        // sized rows, as index and size. In the panel's own grid columns 0 and 2 are 200 and 220
        // and row 0 is 65, while column 1 and row 1, where the preview window sits, have no entry.
        qvEditorTests::checkTemplateGrids("EDITOR_TEX_0", {
            {"", 3, 2, 2.f, 2.f, {{0, 200.f}, {2, 220.f}}, {{0, 65.f}}},
            {"_LIST_GROUP", 2, 2, 2.f, 2.f, {}, {{1, 30.f}}},
            {"_PREV_GROUP", 2, 1, 2.f, 2.f, {{0, 100.f}, {1, 100.f}}, {}}});
        qvEditorTests::checkTemplateRelative("EDITOR_TEX_0", {
            {"_NAME_STATIC", "_TOOLS_GROUP", nullptr, qvWinUi::NO_RELATION, 0, 0, 100, 24},
            {"_NAME_BUTTON", "_TOOLS_GROUP", "_NAME_EDIT", qvWinUi::RIGHT, 2, 2, 50, 24},
            {"_TYPE_STATIC", "_TOOLS_GROUP", "_NAME_EDIT", qvWinUi::BOTTOM, -8, 20, 100, 24},
            {"_SIZE_BUTTON", "_TOOLS_GROUP", "_IRR_BUTTON", qvWinUi::BOTTOM, 0, 8, 100, 24}});
        // No panel number in this prefix: the two groups belong to the shared size and format
        // windows.
        qvEditorTests::checkTemplateGrids("EDITOR_TEXTURE_", {
            {"RESIZE_GROUP", 5, 3, 2.f, 2.f, {{1, 16.f}, {3, 16.f}}, {{0, 24.f}, {1, 24.f}, {2, 24.f}}},
            {"FORMAT_GROUP", 2, 2, 2.f, 2.f, {{1, 72.f}}, {{0, 32.f}, {1, 24.f}}}});

        // The combos: values as the renderer numbers them, every format but the unknown one.
        EXPECT_EQ(entryValue(part("_TYPE_COMBO"), "TEX_CUBEMAP"), 2);
        // Zero is a real value here, so entryValue() reports a missing label as -1 and a lost
        // entry cannot pass for TEX_2D.
        EXPECT_EQ(entryValue(part("_TYPE_COMBO"), "TEX_2D"), 0);
        EXPECT_EQ(entryValue(part("_TYPE_COMBO"), "TEX_3D"), 1);
        EXPECT_EQ(entryValue(part("_RENDER_FLAG_COMBO"), "NO_RENDER"), 0);
        EXPECT_EQ(entryValue(part("_RENDER_FLAG_COMBO"), "RENDER_FLAG"), 1);
        EXPECT_EQ(entryValue(part("_RENDER_FLAG_COMBO"), "DEPTH_RENDER_FLAG"), 2);
        qvWinUi::Component* formats = texturePanelShared("EDITOR_TEXTURE_FORMAT_COMBO");
        // A count of 88 with 1 and 88 as the values at the two ends leaves 0 as the value without
        // an entry. A format added to the combo changes this count, here and after the second
        // panel is opened.
        EXPECT_EQ(entryCount(formats), 88u);
        EXPECT_EQ(entryValue(formats, "R32G32B32A32_TYPELESS"), 1);
        EXPECT_EQ(entryValue(formats, "B8G8R8X8_UNORM"), 88);

        // A second panel shares the windows the first one built.
        qvWinUi::Component* resize = texturePanelShared("EDITOR_TEXTURE_RESIZE_WINDOW");
        // Both pointers are kept from before the second panel opens, so that the comparisons at
        // the end tell reuse from a rebuild under the same name.
        qvWinUi::Component* creation = texturePanelShared("EDITOR_VALIDATION_TEXTURE_CREATION");
        ASSERT_NE(resize, nullptr);
        ASSERT_NE(creation, nullptr);
        for (const char* name : {"EDITOR_TEXTURE_IRRADIANCE_WINDOW", "EDITOR_TEXTURE_FORMAT_WINDOW",
                                 "EDITOR_TEXTURE_EXPLO", "EDITOR_TEXTURE_FROM_FILE_EXPLO"})
            EXPECT_NE(texturePanelShared(name), nullptr) << name;
        // The window exists from the start but stays hidden until a panel's size button is
        // pressed.
        EXPECT_FALSE(resize->getVisibility());
        ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_TEXTURE), nullptr);
        EXPECT_NE(part("", 1), nullptr);
        EXPECT_EQ(texturePanelShared("EDITOR_TEXTURE_RESIZE_WINDOW"), resize);
        EXPECT_EQ(texturePanelShared("EDITOR_VALIDATION_TEXTURE_CREATION"), creation);
        // Had the second panel filled the shared combo again, the count would have grown past 88.
        EXPECT_EQ(entryCount(formats), 88u);
    }

    // Follows one texture through a size, a mip, a flag and an erase request, reading the panel
    // after each. The panel is never refreshed by hand: post() runs both sides, and the refresh
    // comes with that.
    TEST_F(TexturePanel, TheRefreshShowsTheSelectedTextureOrNothing)
    {
        createAndSelect("tex");
        post(new qvEditor::ChangeTextureSizeMessage("tex", 2048, 256, 1));
        // A mip request of 0 ends as the full chain. The longer side, 2048, halves eleven times
        // before it reaches 1, which makes 12 levels: "12 / 12" in the text and twelve entries in
        // the preview's combo.
        post(new qvEditor::AlterTextureMipsMessage("tex", 0));
        EXPECT_EQ(shownText("_NAME_EDIT"), "tex");
        EXPECT_EQ(shownText("_DIMS_INFO"), "2048x256x1");
        EXPECT_EQ(shownText("_FORMAT_INFO"), "R8G8B8A8_UNORM");
        EXPECT_EQ(shownText("_MIPS_INFO"), "12 / 12");
        EXPECT_EQ(shownEntry(part("_TYPE_COMBO")), "TEX_2D");
        EXPECT_TRUE(static_cast<qvWinUi::CheckBox*>(part("_GAMMA_CHECK"))->isChecked());
        EXPECT_TRUE(part("_PREV_WIN")->getVisibility());
        EXPECT_EQ(entryCount(part("_PREV_MIP_COMBO")), 12u);
        // Labels are padded to two digits and start at 00, so twelve levels end at 11. The samples
        // cover both ends and the step from 09 to 10.
        for (const char* label : {"00", "01", "09", "10", "11"})
            EXPECT_NE(entryValue(part("_PREV_MIP_COMBO"), label), -1) << label;

        // With this parameter on, the size line reads "Auto" and no longer gives numbers, although
        // the texture still has a size.
        post(new qvEditor::ChangeTexBooleanParamMessage("tex", 1, true));
        EXPECT_EQ(shownText("_DIMS_INFO"), "Auto");
        post(new qvEditor::AlterTexRenderFlagMessage("tex", qvGraphics::RENDER_TARGET));
        EXPECT_EQ(shownEntry(part("_RENDER_FLAG_COMBO")), "RENDER_FLAG");

        // Another texture's update leaves the panel on its selection.
        createThroughPanel("other");
        // "other" was created without being selected, so the selection is still "tex" while this
        // update arrives.
        post(new qvEditor::ChangeTextureSizeMessage("other", 4, 4, 1));
        EXPECT_EQ(shownText("_NAME_EDIT"), "tex");

        // The selection erased: the panel shows nothing.
        post(new qvEditor::EraseTextureMessage("tex"));
        EXPECT_EQ(shownText("_NAME_EDIT"), "");
        EXPECT_FALSE(part("_PREV_WIN")->getVisibility());
        // The two combos fall back to the entries with value 0 and are not left blank, whereas the
        // texts turn to dashes.
        EXPECT_EQ(shownEntry(part("_TYPE_COMBO")), "TEX_2D");
        EXPECT_EQ(shownEntry(part("_RENDER_FLAG_COMBO")), "NO_RENDER");
        EXPECT_FALSE(static_cast<qvWinUi::CheckBox*>(part("_GAMMA_CHECK"))->isChecked());
        EXPECT_EQ(shownText("_DIMS_INFO"), "-");
        EXPECT_EQ(shownText("_FORMAT_INFO"), "-");
        EXPECT_EQ(shownText("_MIPS_INFO"), "- / -");
        // The mip list is emptied as well, so no level of the erased texture can be chosen.
        EXPECT_EQ(entryCount(part("_PREV_MIP_COMBO")), 0u);
        EXPECT_EQ(labels(part("_LIST")), std::vector<std::string>{"other"});
    }

    // Takes the shared size window through typed sizes, the back buffer option and a change of
    // panel. The steps build on one another: the size left by the first loop is checked again at
    // the very end.
    TEST_F(TexturePanel, TheResizeWindowSendsPositiveSizesForTheOpeningPanel)
    {
        createAndSelect("tex");
        // Makes the later choice of NO_RENDER a real change, since the texture must be a render
        // target before it can leave rendering.
        post(new qvEditor::AlterTexRenderFlagMessage("tex", qvGraphics::RENDER_TARGET));
        qvWinUi::Component* window = texturePanelShared("EDITOR_TEXTURE_RESIZE_WINDOW");
        // Typed text and the size expected from it. Text without a positive number ends as 1, so
        // "-4" does not wrap into a huge unsigned size, and "512" passes unchanged. Keep 512 last:
        // the final check of this test expects that width.
        const std::pair<const char*, uint32_t> typed[] = {{"0", 1}, {"-4", 1}, {"abc", 1}, {"512", 512}};
        for (const auto& [entry, sent] : typed)
        {
            click(part("_SIZE_BUTTON"));
            ASSERT_TRUE(window->getVisibility()) << entry;
            // Two sides typed, the third kept at 1 so that the texture stays small.
            texturePanelShared("EDITOR_TEXTURE_RESIZE_WIDTH_EDIT")->setLabel(entry);
            texturePanelShared("EDITOR_TEXTURE_RESIZE_HEIGHT_EDIT")->setLabel("1");
            texturePanelShared("EDITOR_TEXTURE_RESIZE_DEPTH_EDIT")->setLabel(entry);
            click(texturePanelShared("EDITOR_TEXTURE_RESIZE_OK_BUTTON"));
            // The press itself hides the window, before either side has run; the texture has its
            // new size after settle().
            EXPECT_FALSE(window->getVisibility());
            settle();
            EXPECT_EQ(texture("tex")->width, sent) << entry;
            EXPECT_EQ(texture("tex")->height, 1u) << entry;
            EXPECT_EQ(texture("tex")->depthOrArraySize, sent) << entry;
        }
        // Pressed twice: shown, then hidden.
        click(part("_SIZE_BUTTON"));
        click(part("_SIZE_BUTTON"));
        EXPECT_FALSE(window->getVisibility());

        // Following the back buffer: the window shows it and offers no size.
        auto* check = static_cast<qvWinUi::CheckBox*>(texturePanelShared("EDITOR_TEXTURE_RESIZE_BACK_BUFFER_CHECK"));
        click(part("_SIZE_BUTTON"));
        tick(check, true);
        click(texturePanelShared("EDITOR_TEXTURE_RESIZE_OK_BUTTON"));
        settle();
        // Whether a texture follows the back buffer is asked of the engine tracker, since it is
        // the tracker that answers for it and not the texture.
        EXPECT_TRUE(qvEditor::TextureEngineDataTracker::getInstance()->followsBackBufferSize(texture("tex")));
        click(part("_SIZE_BUTTON"));
        EXPECT_TRUE(check->isChecked());
        for (const char* edit : {"EDITOR_TEXTURE_RESIZE_WIDTH_EDIT", "EDITOR_TEXTURE_RESIZE_HEIGHT_EDIT",
                                 "EDITOR_TEXTURE_RESIZE_DEPTH_EDIT"})
        {
            // The edits show 32, depth included, in place of the 512, 1 and 512 sent by the last
            // round of the loop, and they are disabled so that nothing can be typed over it.
            EXPECT_EQ(text(texturePanelShared(edit)->getLabel()), "32") << edit;
            EXPECT_FALSE(texturePanelShared(edit)->isEnabled()) << edit;
        }
        // A second press hides the window again, so that the next press, from the second panel,
        // shows it.
        click(part("_SIZE_BUTTON"));

        // Leaving rendering stops the following first, then changes the flag.
        choose(part("_RENDER_FLAG_COMBO"), "NO_RENDER");
        // Two requests for a single choice, because the texture follows the back buffer at this
        // point: one ends the following and the other changes the flag.
        EXPECT_EQ(pendingRequests(), 2u);
        settle();
        EXPECT_FALSE(qvEditor::TextureEngineDataTracker::getInstance()->followsBackBufferSize(texture("tex")));
        EXPECT_EQ(texture("tex")->getRenderFlag(), qvGraphics::NO_RENDER);
        choose(part("_RENDER_FLAG_COMBO"), "RENDER_FLAG");
        // The following has already ended, so the way back into rendering needs the flag request
        // alone.
        EXPECT_EQ(pendingRequests(), 1u);
        settle();

        // A second panel's press rebinds the shared window to its own selection.
        createThroughPanel("second");
        // This is panel 1. Panel 0 stays open with "tex" selected, which gives the shared window
        // two panels it could answer to.
        ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_TEXTURE), nullptr);
        select(part("_LIST", 1), "second");
        settle();
        click(part("_SIZE_BUTTON", 1));
        // Height and depth keep what the window filled in for "second"; the width alone is typed.
        texturePanelShared("EDITOR_TEXTURE_RESIZE_WIDTH_EDIT")->setLabel("64");
        click(texturePanelShared("EDITOR_TEXTURE_RESIZE_OK_BUTTON"));
        settle();
        EXPECT_EQ(texture("second")->width, 64u);
        // The first texture has the last typed width, 512, and neither the 64 meant for the second
        // texture nor the 32 shown while it followed the back buffer.
        EXPECT_EQ(texture("tex")->width, 512u);
    }

    // Tries a depth format on a colour render target, then one that fits, in the same opened
    // window.
    TEST_F(TexturePanel, TheFormatWindowRefusesAFormatTheRenderFlagCannotUse)
    {
        createAndSelect("tex");
        post(new qvEditor::AlterTexRenderFlagMessage("tex", qvGraphics::RENDER_TARGET));
        click(part("_FORMAT_BUTTON"));
        qvWinUi::Component* window = texturePanelShared("EDITOR_TEXTURE_FORMAT_WINDOW");
        qvWinUi::Component* combo = texturePanelShared("EDITOR_TEXTURE_FORMAT_COMBO");
        ASSERT_TRUE(window->getVisibility());
        // On opening, the combo is set to the texture's current format, which is also what a
        // refusal has to bring back.
        EXPECT_EQ(shownEntry(combo), "R8G8B8A8_UNORM");
        static_cast<qvWinUi::ComboBox*>(combo)->setSelectedEntryPerLabel("D16_UNORM");
        click(texturePanelShared("EDITOR_TEXTURE_FORMAT_OK_BUTTON"));
        // The whole message is compared, prefix included, so rewording it in the panel means
        // changing it here too.
        EXPECT_EQ(history().back(), "[UiThread] Texture format incompatible with render flag currently set on texture, "
                                    "preventing change from happening.");
        EXPECT_TRUE(window->getVisibility());
        EXPECT_EQ(shownEntry(combo), "R8G8B8A8_UNORM");
        // The refusal takes place on the UI side: no request is queued, and the engine never sees
        // the format.
        EXPECT_EQ(pendingRequests(), 0u);

        // The window is still open after the refusal, so the second try needs no new press on the
        // panel's format button.
        static_cast<qvWinUi::ComboBox*>(combo)->setSelectedEntryPerLabel("R16G16B16A16_FLOAT");
        click(texturePanelShared("EDITOR_TEXTURE_FORMAT_OK_BUTTON"));
        EXPECT_FALSE(window->getVisibility());
        settle();
        EXPECT_EQ(texture("tex")->format, qvGraphics::R16G16B16A16_FLOAT);
        EXPECT_EQ(shownText("_FORMAT_INFO"), "R16G16B16A16_FLOAT");
    }

    // Presses the panel's controls without a selection first, then with one, and ends by deleting
    // the texture.
    TEST_F(TexturePanel, TheListControlsPostForTheSelectionOnly)
    {
        // Without a selection nothing is posted.
        for (const char* button : {"_MIPS_BUTTON", "_IRR_BUTTON", "_SIZE_BUTTON", "_FORMAT_BUTTON"})
            click(part(button));
        clickOpenFile(part("_FILE_BUTTON"));
        tick(part("_GAMMA_CHECK"), false);
        choose(part("_RENDER_FLAG_COMBO"), "RENDER_FLAG");
        // One count after all the presses covers them together; any of them posting would leave
        // the queue non-empty.
        EXPECT_EQ(pendingRequests(), 0u);
        // The size button has nothing to show without a selection, so it does not open its window
        // either.
        EXPECT_FALSE(texturePanelShared("EDITOR_TEXTURE_RESIZE_WINDOW")->getVisibility());

        createAndSelect("tex");
        tick(part("_GAMMA_CHECK"), false);
        settle();
        EXPECT_FALSE(texture("tex")->isGammaCorrected());
        click(part("_DEL"));
        // The question is asked during the press and the fixture records its text. The texture
        // itself goes when the sides run, which is why settle() stands between the question and
        // the check for null.
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Deleting Texture 'tex'.\nAre you sure ?");
        settle();
        EXPECT_EQ(texture("tex"), nullptr);
        EXPECT_TRUE(labels(part("_LIST")).empty());
    }

    TEST_F(TexturePanel, OpenFileLoadsTheChosenImage)
    {
        createAndSelect("tex");
        folder->write("picture.bmp", bmpFile(8, 4));
        // The answer is queued before the press because the dialog takes it while the callback
        // runs.
        qvTestSupport::UiJournal::instance().fileDialogAnswers.push_back(absolute("picture.bmp"));
        clickOpenFile(part("_FILE_BUTTON"));
        // The file dialog is shared too: on the press it is attached to the button that opened it.
        EXPECT_EQ(texturePanelShared("EDITOR_TEXTURE_FROM_FILE_EXPLO")->getParentComponent(), part("_FILE_BUTTON"));
        settle();
        EXPECT_EQ(texture("tex")->width, 8u);
        EXPECT_EQ(shownText("_DIMS_INFO"), "8x4x1");
        // An empty answer (the dialog cancelled) posts nothing.
        qvTestSupport::UiJournal::instance().fileDialogAnswers.push_back("");
        clickOpenFile(part("_FILE_BUTTON"));
        EXPECT_EQ(pendingRequests(), 0u);
    }

    // Counts the journal's calls that end in "preRenderRoutine", which is 16 characters long. The
    // size must exceed 16, so an entry needs something in front of that name to count. The result
    // is a running total, so callers compare it with an earlier one.
    size_t previewFrames()
    {
        size_t frames = 0;
        for (const std::string& call : qvTestSupport::NullGraphicsJournal::instance().calls)
            frames += call.size() > 16 && call.compare(call.size() - 16, 16, "preRenderRoutine") == 0 ? 1 : 0;
        return frames;
    }

    // Reads the mip the preview last drew with from the x of the first slot in the shader's
    // constant buffer. The shader must already exist, which selecting a texture brings about.
    float previewMip()
    {
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstance()->get(qvEditor::TexturePreviewNames::SHADER);
        return shader->getConstantBuffer(0, 0)->getPassMemorySlot(0)->getDataAsVector()->x;
    }

    // Checks that the preview's shader appears with the first selection and is then kept, and that
    // textures the preview cannot show cause no frame.
    TEST_F(TexturePanel, ThePreviewIsMadeOnceAndDrawsOnlyPlainTextures)
    {
        EXPECT_EQ(qvGraphics::ShaderManager::getInstance()->get(qvEditor::TexturePreviewNames::SHADER), nullptr);
        createAndSelect("tex");
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstance()->get(qvEditor::TexturePreviewNames::SHADER);
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(shader->getHidden());
        EXPECT_NE(qvGraphics::CompositorManager::getInstance()->get(qvEditor::TexturePreviewNames::COMPOSITOR), nullptr);
        auto* window = static_cast<qvWinUi::Window*>(part("_PREV_WIN"));
        EXPECT_NE(qvGraphics::RenderContextManager::getInstance()->getRenderContextOf(window), nullptr);
        // The frames drawn by the selection alone; the later draw is measured against this number.
        const size_t frames = previewFrames();
        EXPECT_GE(frames, 1u);

        post(new qvEditor::ChangeTextureSizeMessage("tex", 64, 64, 1));
        post(new qvEditor::AlterTextureMipsMessage("tex", 0));
        // At 64 by 64 the full chain has seven levels, 00 to 06, so 05 is a valid choice.
        choose(part("_PREV_MIP_COMBO"), "05");
        EXPECT_EQ(pendingRequests(), 2u);
        settle();
        EXPECT_EQ(previewMip(), 5.f);
        EXPECT_GT(previewFrames(), frames);
        // The same pointer as after the first selection: further draws reuse the shader.
        EXPECT_EQ(qvGraphics::ShaderManager::getInstance()->get(qvEditor::TexturePreviewNames::SHADER), shader);

        // A cube map, a 3-D texture and one no shader reads draw nothing new.
        const auto prepare = [](qvTestSupport::NullTexture* made, int kind) {
            // The texture is unloaded before its description changes and loaded again afterwards,
            // so that the resource is rebuilt with the new kind or binding.
            made->unload();
            if (kind == 0)
                made->prepareAsCubemap();
            else if (kind == 1)
                made->prepareAsTexture3d();
            else
                made->bind = qvGraphics::BIND_RENDER_TARGET;
            made->load();
        };
        for (int kind = 0; kind < 3; ++kind)
        {
            const std::string name = "plain" + std::to_string(kind);
            createThroughPanel(name);
            prepare(texture(name), kind);
            // Counted after the creation and the change of kind, so that whatever these drew is
            // not charged to the preview request.
            const size_t before = previewFrames();
            // These textures are never selected; the request is posted directly, aimed at the
            // panel's own preview window.
            post(new qvEditor::UpdateTexPreviewMessage(view(name), window));
            EXPECT_EQ(previewFrames(), before) << name;
        }
    }

    // Closes the panel while preview requests are still queued, the order in which a request could
    // meet a window that is going away.
    TEST_F(TexturePanel, AClosedPanelTakesItsPreviewContextWithIt)
    {
        createAndSelect("tex");
        // Kept from before the close. Afterwards the pointer serves purely as a key for looking up
        // the context and must not be dereferenced, as the component is gone by then.
        auto* window = static_cast<qvWinUi::Window*>(part("_PREV_WIN"));
        ASSERT_NE(qvGraphics::RenderContextManager::getInstance()->getRenderContextOf(window), nullptr);
        post(new qvEditor::AlterTextureMipsMessage("tex", 0));
        // A mip chosen, then the panel closed before the graphics thread's turn.
        choose(part("_PREV_MIP_COMBO"), "00");
        ASSERT_EQ(pendingRequests(), 2u);
        close(panels[0].get());
        // The root disappears with the close itself, while the two requests are still waiting to
        // run.
        EXPECT_EQ(part(""), nullptr);
        runBothSides();
        EXPECT_EQ(qvGraphics::RenderContextManager::getInstance()->getRenderContextOf(window), nullptr);
        EXPECT_EQ(component("EDITOR_TEX_0_PREV_WIN"), nullptr);
    }
}
