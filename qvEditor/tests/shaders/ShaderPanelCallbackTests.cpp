/*
 * Plays the user's part on the shader panel: selects list items, clicks buttons and answers the
 * chooser windows, then checks what each step caused. A click can open a chooser, ask a question,
 * write a log line or leave a pending request, and the tests count pending requests before
 * runBothSides applies them to the shader's record. Only after that call are the record and the
 * list labels compared with the expected values. Buttons act on the current selection, so the
 * tests select an item before a click that needs one and take the selection away to check
 * refusals.
 */
#include "ShaderPanelTestSupport.h"

#include <qvEditor/panels/PopupList.h>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    using ShaderPanelCallbacks = qvEditorTests::ShaderPanelTest;

    // One binding tab as the user drives it: the chooser's text for its object and what the description
    // then names.
    struct ShaderCallbackBindingRow
    {
        int tab;
        const char* prefix;
        const char* chooser;
        const char* chosen;
        const char* boundName;
    };

    // The chooser's item text and the bound name are separate columns because they differ for
    // textures: choosing "T. tex" binds "tex".
    const ShaderCallbackBindingRow SHADER_CALLBACK_BINDINGS[] = {
        {0, "_TEX", "TEXTURE_BUFFER_POP_UP_LIST", "T. tex", "tex"},
        {1, "_SAMPLERS", "SAMPLER_POP_UP_LIST", "samp", "samp"},
        {2, "_UAV", "UAV_POP_UP_LIST", "buf", "buf"},
    };

    // The cast is unchecked, so pass only the window of a pop-up list. A null window gives null,
    // which lets a caller stop at an ASSERT instead of crashing.
    qvEditor::PopupListManipulator* shaderCallbackChooser(qvWinUi::Component* window)
    {
        return window != nullptr ? static_cast<qvEditor::PopupListManipulator*>(window->getData()) : nullptr;
    }

    TEST_F(ShaderPanelCallbacks, EachBindingTabAddsRebindsSourcesAndDeletesThroughItsButtons)
    {
        // These names are the ones the table's rows choose later, so a rename here has to be made
        // there too.
        makeTexture("tex");
        makeBuffer("buf");
        qvGraphics::SamplerManager::getInstance()->createOrRetrieve(view("samp"))->load();
        createAndSelect("S");
        for (const ShaderCallbackBindingRow& row : SHADER_CALLBACK_BINDINGS)
        {
            SCOPED_TRACE(row.prefix);
            const std::string prefix = row.prefix;
            switchTab(row.tab);
            auto* chooser = shaderCallbackChooser(component(row.chooser));
            ASSERT_NE(chooser, nullptr);
            click(part(prefix + "_ADD"));
            if (row.tab == 2)
            {
                // UAV buffers have no default: the add goes through the chooser.
                EXPECT_TRUE(chooser->window->getVisibility());
                EXPECT_EQ(pendingRequests(), 0u);
                // An empty choice sends nothing, yet the chooser still takes the valid choice that
                // follows without being opened again.
                chooser->onChoice("");
                EXPECT_EQ(pendingRequests(), 0u);
                chooser->onChoice("buf");
            }
            ASSERT_EQ(pendingRequests(), 1u);
            runBothSides();
            // All three branches are vectors of the same type, so the reference binds to the
            // record's own vector and not to a copy. That is why the checks further down see each
            // update without fetching the record again.
            const std::vector<qvEditor::ShaderBindingUiData>& records =
                row.tab == 0 ? record("S")->textures : row.tab == 1 ? record("S")->samplers : record("S")->uavBuffers;
            ASSERT_EQ(records.size(), 1u);
            ASSERT_EQ(labels(part(prefix + "_LIST")).size(), 1u);
            // The item is taken by position, so the test need not know which name a freshly added
            // binding starts with.
            select(part(prefix + "_LIST"), labels(part(prefix + "_LIST"))[0]);

            // An empty space edit reads as 0.
            part(prefix + "_SPACE_EDIT")->setLabel("");
            part(prefix + "_SLOT_EDIT")->setLabel("3");
            click(part(prefix + "_UPDATE"));
            runBothSides();
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].space, 0u);
            EXPECT_EQ(records[0].slot, 3u);

            // The update changed the label's numbers, so the label is read from the list again.
            // The source button needs a selected binding to act on.
            select(part(prefix + "_LIST"), labels(part(prefix + "_LIST"))[0]);
            click(part(prefix + "_SRC_BUTTON"));
            EXPECT_TRUE(chooser->window->getVisibility());
            chooser->onChoice(row.chosen);
            runBothSides();
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(text(records[0].resourceName), row.boundName);
            // Labels are space, slot and name joined by underscores: space 0, slot 3 and "tex"
            // give "0_3_tex".
            EXPECT_EQ(labels(part(prefix + "_LIST")), (std::vector<std::string>{std::string("0_3_") + row.boundName}));

            select(part(prefix + "_LIST"), labels(part(prefix + "_LIST"))[0]);
            click(part(prefix + "_DEL"));
            runBothSides();
            EXPECT_TRUE(records.empty());
            EXPECT_TRUE(labels(part(prefix + "_LIST")).empty());
        }
    }

    TEST_F(ShaderPanelCallbacks, AMissingSelectionPostsAndLogsNothing)
    {
        const size_t logged = history().size();
        const char* const shaderButtons[] = {"_TEX_ADD", "_SAMPLERS_ADD", "_UAV_ADD", "_PROGRAM_BUTTON", "_SAVE", "_DEL"};
        const char* const bindingButtons[] = {"_TEX_DEL",      "_TEX_UPDATE",      "_TEX_SRC_BUTTON",
                                              "_SAMPLERS_DEL", "_SAMPLERS_UPDATE", "_SAMPLERS_SRC_BUTTON",
                                              "_UAV_DEL",      "_UAV_UPDATE",      "_UAV_SRC_BUTTON"};
        // No shader is selected in this round, so even the add buttons have nothing to act on.
        for (const char* button : shaderButtons)
            click(part(button));
        for (const char* button : bindingButtons)
            click(part(button));
        createAndSelect("S");
        // Creating a shader may log lines of its own, so the count is taken again before the
        // second round, where a shader is selected but no binding is.
        const size_t afterCreation = history().size();
        EXPECT_GE(afterCreation, logged);
        for (const char* button : bindingButtons)
            click(part(button));
        EXPECT_EQ(pendingRequests(), 0u);
        EXPECT_EQ(history().size(), afterCreation);
        // The list of questions is not emptied between the rounds, so this also covers the "_DEL"
        // click made without a shader.
        EXPECT_TRUE(questions.empty());
        for (const char* chooser : {"TEXTURE_BUFFER_POP_UP_LIST", "SAMPLER_POP_UP_LIST", "UAV_POP_UP_LIST"})
            EXPECT_FALSE(shaderCallbackChooser(component(chooser))->window->getVisibility()) << chooser;
    }

    TEST_F(ShaderPanelCallbacks, TheProgramChoiceIsCheckedWhenItIsMade)
    {
        makeProgram("P", 1);
        createAndSelect("S");
        auto* chooser = shaderCallbackChooser(component("SHADER_PROGRAM_POP_UP_LIST"));
        ASSERT_NE(chooser, nullptr);
        click(part("_PROGRAM_BUTTON"));
        EXPECT_TRUE(chooser->window->getVisibility());
        freshLog();
        chooser->onChoice("");
        EXPECT_EQ(history(), (std::vector<std::string>{"[Editor] Unexpected behavior : selected Program invalid. Aborting."}));
        // Emptying the shader list drops the selection while the program chooser is still waiting.
        // "P" is now a good choice with no shader to receive it, which leads to the second
        // message.
        listOf("_LIST")->clearItems();
        chooser->onChoice("P");
        EXPECT_EQ(history().back(), "[Editor] Unexpected behavior : selected Shader receiving Program invalid. Aborting.");
        EXPECT_EQ(pendingRequests(), 0u);

        tracker()->clear();
        createAndSelect("T");
        click(part("_PROGRAM_BUTTON"));
        // The same chooser pointer serves again after the tracker was emptied; only the receiving
        // shader is new.
        chooser->onChoice("P");
        runBothSides();
        EXPECT_EQ(text(record("T")->programName), "P");
        EXPECT_EQ(label("_PROGRAM_LABEL"), "P");
    }

    TEST_F(ShaderPanelCallbacks, TheLastOpenerOfASharedChooserActs)
    {
        makeBuffer("buf");
        makeBuffer("other");
        createAndSelect("S");
        switchTab(2);
        auto* chooser = shaderCallbackChooser(component("UAV_POP_UP_LIST"));
        click(part("_UAV_ADD"));
        chooser->onChoice("buf");
        runBothSides();
        select(part("_UAV_LIST"), "0_0_buf");
        click(part("_UAV_ADD"));
        // Both buttons open the same chooser, and this click replaces the pending add. The choice
        // therefore renames the existing binding to "0:0:other"; had the add still been in force,
        // the record would hold two bindings.
        click(part("_UAV_SRC_BUTTON"));
        chooser->onChoice("other");
        runBothSides();
        EXPECT_EQ(qvEditorTests::shaderBindingLabels(record("S")->uavBuffers), (std::vector<std::string>{"0:0:other"}));

        // Chosen after the binding's selection was lost, or after the panel closed: nothing is sent.
        click(part("_UAV_SRC_BUTTON"));
        listOf("_UAV_LIST")->clearItems();
        chooser->onChoice("buf");
        click(part("_UAV_ADD"));
        // The add is still waiting for its choice when the panels go away. The chooser is called
        // once more afterwards, so it must outlive them and must not reach into a closed panel.
        panels.clear();
        chooser->onChoice("buf");
        EXPECT_EQ(pendingRequests(), 0u);
    }

    TEST_F(ShaderPanelCallbacks, DeletingAsksAboveTheButtonAndSavingAddsTheExtension)
    {
        createAndSelect("S");
        answerYes = false;
        click(part("_DEL"));
        ASSERT_EQ(questions, (std::vector<std::string>{"Deleting Shader 'S'.\nAre you sure ?"}));
        // Joining the question's bottom left corner to the button's top left corner puts the
        // question above the button.
        EXPECT_EQ(positions[0].popupAnchor, qvWinUi::BOTTOM_LEFT);
        EXPECT_EQ(positions[0].targetAnchor, qvWinUi::TOP_LEFT);
        EXPECT_EQ(pendingRequests(), 0u);

        // The extension is added unless the name already ends with it. "a.qvsh.bak" contains it
        // but ends otherwise, so it becomes "a.qvsh.bak.qvsh".
        const std::pair<std::string, std::string> paths[] = {{absolute("a"), absolute("a.qvsh")},
                                                             {absolute("a.qvsh"), absolute("a.qvsh")},
                                                             {absolute("a.qvsh.bak"), absolute("a.qvsh.bak.qvsh")}};
        for (const auto& path : paths)
        {
            // The answer is queued before the click because the file dialog takes it while the
            // click is handled.
            qvTestSupport::UiJournal::instance().fileDialogAnswers.push_back(path.first);
            click(part("_SAVE"));
            EXPECT_EQ(history().back(), "[Save] Saving Shader file : " + path.second);
            runBothSides();
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(path.second))) << path.second;
        }
    }
}
