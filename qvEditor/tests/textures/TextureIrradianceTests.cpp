/*
 * Runs the texture panel's irradiance command from button press to finished texture. The window
 * takes a destination name, its button turns the selected source and that name into a Lua chunk,
 * and settling lets the chunk run and its reports reach the panels. One plain test fixes the
 * chunk's text and its quoting. The fixture tests judge a run by what it leaves behind: the
 * manager's texture, the interface record, the panel lists and the log.
 */
#include "TextureTestSupport.h"

#include <qvEditor/textures/TextureScriptReporters.h>
#include <qvEditor/scripts/EditorScriptFunctions.h>

#include <QuenvarCalverin/ScriptsEngine.h>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    using Callbacks = qvEditor::TextureInterfaceCallbacks;

    // The texture panel with the engine's script environment and the editor's texture script functions, as
    // the start-up installs them.
    class TextureIrradiance : public qvEditorTests::TexturePanelTest
    {
    protected:
        // The logger is muted just while the script functions are installed, so that lines logged
        // there stay out of the history the tests read. A failed ASSERT here skips the test body,
        // but TearDown still runs.
        void SetUp() override
        {
            TexturePanelTest::SetUp();
            ASSERT_TRUE(qvCalverin::ScriptsEngine::initialize());
            qvEditor::EditorLogger::getInstance()->setEnabled(false);
            ASSERT_TRUE(qvEditor::installEditorScriptFunctions());
            qvEditor::EditorLogger::getInstance()->setEnabled(true);
            qvEditor::installTextureScriptReporters();
        }

        // Undoes the set-up from the outside in: the reporters go back to default ones first, then
        // the panels go, and the script engine stops before the base fixture is torn down.
        void TearDown() override
        {
            qvEditor::EditorScriptReporters::get() = qvEditor::EditorScriptReporters();
            panels.clear();
            qvCalverin::ScriptsEngine::shutdown();
            TexturePanelTest::TearDown();
        }

        // The panel's Generate for the selection, as the user presses it: the command compiled here, run by
        // the graphics thread's turn, its reports brought to the panels.
        void generate(const std::string& destination, int panel = 0)
        {
            // The window is shared by the panels, so its parts are found by fixed names, while the
            // button that opens it belongs to the given panel. The ASSERT below leaves this
            // helper, not the test that called it.
            click(part("_IRR_BUTTON", panel));
            ASSERT_TRUE(component("EDITOR_TEXTURE_IRRADIANCE_WINDOW")->getVisibility());
            component("EDITOR_TEXTURE_IRRADIANCE_NAME_EDIT")->setLabel(view(destination));
            click(component("EDITOR_TEXTURE_IRRADIANCE_NAME_BUTTON"));
            settle();
        }
    };

    TEST(TextureIrradianceChunk, SixLinesOfTheSourceThenTheDestination)
    {
        // The chunk declares no local, so both temporaries are Lua globals; the two closing lines
        // drop them so that they do not keep the textures referenced after the run.
        EXPECT_EQ(Callbacks::irradianceChunk("src", "dst"),
                  "EDITOR_tmpTex0 = qvGraphics.TextureManager.createOrRetrieve('src')\n"
                  "EDITOR_tmpTex1 = qvGraphics.TextureManager.createOrRetrieve('dst')\n"
                  "qvGraphics.TextureUtils.computeIrradianceSH(EDITOR_tmpTex0, EDITOR_tmpTex1)\n"
                  "EDITOR_tmpTex1:load()\n"
                  "EDITOR_tmpTex0 = nil\n"
                  "EDITOR_tmpTex1 = nil\n");
        // The quote, backslash, carriage return and line feed each become a two-character escape,
        // so 8 characters grow to 14 with the enclosing quotes. A raw line break would end a Lua
        // quoted string with a syntax error.
        EXPECT_EQ(Callbacks::quoteLuaString("a'b\\c\r\nd"), "'a\\'b\\\\c\\r\\nd'");
    }

    TEST_F(TextureIrradiance, TheCommandFillsADestinationEveryPanelLists)
    {
        // A second panel is opened so that the list check also covers one that did not send the
        // command.
        ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_TEXTURE), nullptr);
        createAndSelect("src");
        generate("dst");
        qvGraphics::Texture* made = qvGraphics::TextureManager::getInstance()->get("dst");
        ASSERT_NE(made, nullptr);
        ASSERT_NE(record("dst"), nullptr);
        EXPECT_EQ(record("dst")->width, made->getWidth());
        for (int panel : {0, 1})
            EXPECT_TRUE(lists(labels(part("_LIST", panel)), "dst")) << panel;
        // The whole history is searched because the run logs both a creation and an update; their
        // order is not checked.
        const std::vector<std::string> lines = history();
        EXPECT_TRUE(lists(lines, "[Editor] Texture created : dst.")) << lines.back();
        EXPECT_TRUE(lists(lines, "[Editor] Texture updated : dst.")) << lines.back();
        EXPECT_EQ(text(component("EDITOR_TEXTURE_IRRADIANCE_NAME_EDIT")->getLabel()), "");
        EXPECT_FALSE(component("EDITOR_TEXTURE_IRRADIANCE_WINDOW")->getVisibility());
        // The panel stays on its selection.
        EXPECT_EQ(shownText("_NAME_EDIT"), "src");
    }

    TEST_F(TextureIrradiance, NamesArriveUnchangedWhateverTheyHold)
    {
        // One source for each character the quoting must escape. With a destination apiece, the
        // four rounds should leave 4 x 2 = 8 records.
        const std::string sources[] = {"it's", "back\\slash", "carriage\rreturn", "line\nfeed"};
        int index = 0;
        for (const std::string& source : sources)
        {
            createAndSelect(source);
            // The first round gives it's0 followed by a quote, a backslash and a line feed, so the
            // destination needs three kinds of escape whatever its source holds.
            const std::string destination = source + std::to_string(index++) + "'\\\n";
            generate(destination);
            EXPECT_NE(qvGraphics::TextureManager::getInstance()->get(view(destination)), nullptr) << source;
            EXPECT_NE(record(destination), nullptr) << source;
        }
        // Only the textures named: no texture of a name cut at a quote or a break.
        EXPECT_EQ(tracker()->getCount(), 8u);
    }

    TEST_F(TextureIrradiance, AnEmptyDestinationRunsNothing)
    {
        createAndSelect("src");
        click(part("_IRR_BUTTON"));
        // The name is left empty here. Confirming must queue no request and must keep the window
        // open, so a name can still be typed.
        click(component("EDITOR_TEXTURE_IRRADIANCE_NAME_BUTTON"));
        EXPECT_EQ(pendingRequests(), 0u);
        EXPECT_TRUE(component("EDITOR_TEXTURE_IRRADIANCE_WINDOW")->getVisibility());
    }
}
