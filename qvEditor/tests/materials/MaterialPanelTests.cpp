/*
 * Drives the material panel through its own components and checks what each action sends. A test
 * sets a label, a combo entry or a slider, fires the matching key, click or release, and looks at
 * pendingRequests to see whether a request was queued. After settleMaterials it compares the
 * engine's material, read with pbs, with the editor's record, read with materialRecord. Checks
 * placed before settleMaterials therefore concern what the panel does by itself, and checks after
 * it what came back. The clock, the answers to questions and the selected material are state of
 * the test fixture, so the order of steps inside a test matters.
 */
#include "MaterialTestSupport.h"
#include <qvEditor/tests/resourcePanels/PanelTemplateChecker.h>

#include <qvEditor/panels/PopupList.h>

using qvEditorTests::text;

namespace
{
    using MaterialPanel = qvEditorTests::MaterialPanelTest;
    using namespace std::chrono_literals;

    // The model keeps a combo's entries by label: their count and each label.
    bool materialComboHolds(qvWinUi::Component* combo, const std::vector<std::string>& labels)
    {
        // The caller must pass an existing combo box, as neither null nor the type is checked
        // here. The counts are compared first, so with distinct labels an extra entry fails as
        // surely as a missing one. The order of the entries is not looked at.
        auto* box = static_cast<qvWinUi::ComboBox*>(combo);
        if (box->getEntryCount() != labels.size())
            return false;
        for (const std::string& label : labels)
            if (box->getEntryPerLabel(qvMemory::StringView(label.data(), label.size())) == nullptr)
                return false;
        return true;
    }

    TEST_F(MaterialPanel, PanelsAreNumberedAndBuiltFromTheTemplateWithTheirCombos)
    {
        // The fixture has already opened one panel when a test starts, and that one carries the
        // number 0.
        EXPECT_EQ(text(panels.front()->getTitle()), "Materials");
        EXPECT_EQ(text(panels.front()->getRoot()->getComponentName()), "EDITOR_MATERIAL_0");
        // The creation window's name has no panel number. Its pointer is kept so that it can be
        // compared after a second panel is opened: the same pointer then shows that the panels
        // share one window.
        qvWinUi::Component* creation = component("EDITOR_VALIDATION_MATERIAL_CREATION");
        ASSERT_NE(creation, nullptr);
        EXPECT_EQ(text(creation->getLabel()), "Material Creation");
        ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_MATERIAL), nullptr);
        EXPECT_EQ(text(panels.back()->getRoot()->getComponentName()), "EDITOR_MATERIAL_1");
        EXPECT_EQ(component("EDITOR_VALIDATION_MATERIAL_CREATION"), creation);

        using qvWinUi::BUTTON;
        using qvWinUi::COMBO_BOX;
        using qvWinUi::EDIT_BOX;
        using qvWinUi::GROUP_BOX;
        using qvWinUi::SLIDER;
        using qvWinUi::STATIC;
        // From here on panel 0 alone is examined. The suffixes in the tables are appended to this
        // name, so "_ADD" stands for EDITOR_MATERIAL_0_ADD.
        const std::string root = "EDITOR_MATERIAL_0";
        qvEditorTests::checkTemplateComponents(root, {
            {"_LIST_GROUP", GROUP_BOX, "Existing Resources", "", 0, 0, 1, 3},
            {"_NAME_GROUP", GROUP_BOX, "Naming", "", 1, 0, 2, 1},
            {"_SAVE_GROUP", GROUP_BOX, "Saving", "", 3, 0, 1, 1},
            {"_TYPE_GROUP", GROUP_BOX, "Type", "", 1, 1, 1, 1},
            {"_PBS_GROUP", GROUP_BOX, "PBS", "", 1, 2, 1, 1},
            {"_PREVIEW_GROUP", GROUP_BOX, "Preview", "", 2, 1, 2, 2},
            {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
            {"_ADD", BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
            {"_DEL", BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
            {"_NAME_EDIT", EDIT_BOX, "Name", "_NAME_GROUP", 0, 0, 1, 1},
            {"_NAME_BUTTON", BUTTON, "Change", "_NAME_GROUP", 1, 0, 1, 1},
            {"_SAVE_BUTTON", BUTTON, "Save", "_SAVE_GROUP", 0, 0, 1, 1},
            {"_TYPE_COMBO", COMBO_BOX, "", "_TYPE_GROUP", 0, 0, 1, 1},
            {"_PREVIEW_WINDOW", qvWinUi::WINDOW, "", "_PREVIEW_GROUP", 0, 0, 1, 1},
        });
        qvEditorTests::checkTemplateGrids(root, {
            {"", 4, 3, 2.f, 2.f, {{0, 200.f}, {1, 530.f}, {3, 100.f}}, {{0, 65.f}, {1, 65.f}}},
            {"_NAME_GROUP", 2, 1, 2.f, 2.f, {{1, 100.f}}, {}},
            {"_SAVE_GROUP", 1, 1, 2.f, 2.f, {}, {}},
            {"_TYPE_GROUP", 1, 1, 2.f, 2.f, {}, {}},
            {"_PREVIEW_GROUP", 1, 1, 2.f, 2.f, {}, {}},
        });
        // One texture slot of the PBS group. The type of its value component decides which branch
        // of the loop below checks it, and also which set of channels its combo must offer.
        struct SlotGroup
        {
            // Goes into the middle of the component names: "ALBEDO" gives
            // EDITOR_MATERIAL_0_ALBEDO_GROUP, EDITOR_MATERIAL_0_ALBEDO_VALUE and so on.
            const char* slot;
            const char* label;
            // COMPONENT_TYPE(0) marks a slot without a value component. The loop relies on it
            // being neither SLIDER nor EDIT_BOX, so that such a row reaches the last branch.
            qvWinUi::COMPONENT_TYPE value;
            // Read for EDIT_BOX rows and null in the others, so a new edit box row needs a text
            // here.
            const char* placeholder;
        };
        const SlotGroup groups[] = {
            {"ALBEDO", "Albedo", EDIT_BOX, "Albedo Color (r, g, b) [0, 1]"},
            {"SPECULAR", "Specular", EDIT_BOX, "Specular Color (r, g, b) [0, 1]"},
            {"EMISSIVE", "Emissive", EDIT_BOX, "Emissive Color (r, g, b) [0, 1]"},
            {"METALNESS", "Metalness", SLIDER, nullptr},
            {"ROUGHNESS", "Roughness", SLIDER, nullptr},
            {"ENVIRONMENT", "Environment", EDIT_BOX, "Environment Color (r, g, b) [0, 1]"},
            {"NORMAL", "Normal Map", qvWinUi::COMPONENT_TYPE(0), nullptr},
        };
        // The first label in each list is also the one a new panel must show, as the end of the
        // loop checks.
        const std::vector<std::string> three{"RGB", "RGA", "RBA", "GBA", "BGR", "BGA", "BRA"};
        const std::vector<std::string> one{"R", "G", "B", "A"};
        for (const SlotGroup& group : groups)
        {
            // Adds the slot's name to a failure message, which would otherwise not tell the seven
            // rounds apart.
            SCOPED_TRACE(group.slot);
            const std::string slot = root + "_" + group.slot;
            qvWinUi::Component* box = component(slot + "_GROUP");
            // Asserted rather than expected because the next lines dereference the box.
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(text(box->getLabel()), group.label);
            EXPECT_EQ(box->getParentComponent(), component(root + "_PBS_GROUP"));
            EXPECT_EQ(text(component(slot + "_TEXTURE_NAME")->getLabel()), "-");
            EXPECT_EQ(text(component(slot + "_TEXTURE_SEARCH")->getLabel()), "...");
            EXPECT_EQ(component(slot + "_TEXTURE_CHANNELS")->getParentComponent(), box);
            if (group.value == SLIDER)
            {
                auto* slider = as<qvWinUi::Slider>(slot + "_VALUE");
                // The type is asserted before the slider's range is read, so a component of
                // another kind ends the test here.
                ASSERT_EQ(slider->getComponentType(), SLIDER);
                EXPECT_EQ(slider->getMin(), 0.f);
                EXPECT_EQ(slider->getMax(), 1.f);
                EXPECT_EQ(slider->getCurrent(), 0.5f);
            }
            else if (group.value == EDIT_BOX)
            {
                auto* edit = as<qvWinUi::EditBox>(slot + "_VALUE");
                ASSERT_EQ(edit->getComponentType(), EDIT_BOX);
                EXPECT_EQ(text(edit->getPlaceHolder()), group.placeholder);
            }
            else
            {
                // A normal map has no plain value to type, so neither the value nor the "_OR"
                // component beside it may exist.
                EXPECT_EQ(component(slot + "_VALUE"), nullptr);
                EXPECT_EQ(component(slot + "_OR"), nullptr);
            }
            // A slider holds one number, so its texture supplies one channel. The normal map has
            // no value component but still takes three channels, which is why the test is for
            // SLIDER and not for EDIT_BOX.
            const bool single = group.value == SLIDER;
            EXPECT_TRUE(materialComboHolds(component(slot + "_TEXTURE_CHANNELS"), single ? one : three));
            EXPECT_EQ(shownEntry(component(slot + "_TEXTURE_CHANNELS")), single ? "R" : "RGB");
        }
        EXPECT_TRUE(materialComboHolds(materialPart("_TYPE_COMBO"), {"PBS"}));
        EXPECT_EQ(shownEntry(materialPart("_TYPE_COMBO")), "PBS");
    }

    // The panel has no save of its own (materials are saved with the project): its button is greyed, while
    // the other buttons of the panel stay usable.
    TEST_F(MaterialPanel, TheSaveButtonThatCannotSaveIsDisabled)
    {
        for (const char* root : {"EDITOR_MATERIAL_0", "EDITOR_MATERIAL_1"})
        {
            // Panel 0 is there from the fixture, so in the first round nothing is opened. The
            // second round finds no EDITOR_MATERIAL_1 and opens it, which shows that the greyed
            // button does not depend on the panel's number.
            if (component(root) == nullptr)
                ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_MATERIAL), nullptr);
            const std::string base(root);
            // Loading comes before the checks, so they see the state the button has once its
            // component is loaded and not just the one set while the panel was built.
            component(base)->loadWithChildren();
            ASSERT_NE(component(base + "_SAVE_BUTTON"), nullptr) << root;
            EXPECT_FALSE(component(base + "_SAVE_BUTTON")->isEnabled()) << root;
            EXPECT_TRUE(component(base + "_ADD")->isEnabled()) << root;
            EXPECT_TRUE(component(base + "_NAME_BUTTON")->isEnabled()) << root;
        }
    }

    TEST_F(MaterialPanel, ColourEditsSendTheTypedColourAndTheRefreshReadsBack)
    {
        createAndSelectMaterial("mat");
        EXPECT_EQ(materialText("_NAME_EDIT"), "mat");
        // A new material has 0.5 in each component, written with six decimals and a comma and
        // space between the numbers. The third case below types this same text back.
        EXPECT_EQ(materialText("_ALBEDO_VALUE"), "0.500000, 0.500000, 0.500000");
        EXPECT_EQ(materialText("_ALBEDO_TEXTURE_NAME"), "-");
        struct Typed
        {
            const char* text;
            float x, y, z;
        };
        // Spaces separate the numbers, with or without a comma before them. A comma with no space
        // after it ends the reading: "0.2,0.4" gives 0.2, 0, 0. The panel's own format reads back
        // unchanged, and a text with no number gives black.
        for (const Typed& typed : {Typed{"0.2 0.4 0.6", 0.2f, 0.4f, 0.6f}, Typed{"0.2,0.4", 0.2f, 0.f, 0.f},
                                   Typed{"0.500000, 0.500000, 0.500000", 0.5f, 0.5f, 0.5f}, Typed{"none", 0.f, 0.f, 0.f}})
        {
            SCOPED_TRACE(typed.text);
            materialPart("_ALBEDO_VALUE")->setLabel(typed.text);
            // Setting the label only changes the text; key 13 is what sends it. The request then
            // waits until settleMaterials, so reading the engine's material earlier would show the
            // previous colour.
            key(materialPart("_ALBEDO_VALUE"), 13);
            settleMaterials();
            // The first check reads the engine's material and the second the editor's record, so a
            // colour that arrives but is not reported back fails on "shown" alone.
            expectVector(pbs("mat")->getAlbedoColor(), typed.x, typed.y, typed.z, 0.f, "sent");
            expectVector(materialRecord("mat")->pbs.albedoColor, typed.x, typed.y, typed.z, 0.f, "shown");
        }
        // Other keys send nothing.
        materialPart("_SPECULAR_VALUE")->setLabel("1 1 1");
        key(materialPart("_SPECULAR_VALUE"), 65);
        EXPECT_EQ(pendingRequests(), 0u);

        // A textured slot shows its texture's name and no colour.
        materialRecord("mat")->pbs.emissiveTextureName = "tex";
        qvEditor::MaterialUiDataTracker::getInstance()->notifyUpdated("mat");
        EXPECT_EQ(materialText("_EMISSIVE_VALUE"), "");
        EXPECT_EQ(materialText("_EMISSIVE_TEXTURE_NAME"), "tex");
        settleMaterials();
        // Typing a colour there drops the name at once.
        materialPart("_EMISSIVE_VALUE")->setLabel("1 0 0");
        key(materialPart("_EMISSIVE_VALUE"), 13);
        // Checked before settleMaterials, so it is the panel itself that resets the name, not a
        // refresh coming back from the engine.
        EXPECT_EQ(materialText("_EMISSIVE_TEXTURE_NAME"), "-");
        settleMaterials();
        expectVector(pbs("mat")->getEmissiveColor(), 1.f, 0.f, 0.f, 0.f, "emissive");
    }

    TEST_F(MaterialPanel, ChannelCombosSendTheirValuesAndTheDescriptionKeepsThem)
    {
        createAndSelectMaterial("mat");
        struct Choice
        {
            const char* slot;
            const char* label;
            // The getters are each cast to uint32_t, which gives the lambdas one common signature.
            // As they capture nothing, they convert to this plain function pointer.
            uint32_t (*engine)(const qvCalverin::PbsMaterial&);
            int expected;
        };
        // Albedo is chosen twice on purpose: the second choice has to replace the first, so the
        // record read after the loop holds 10 and not 14.
        const Choice choices[] = {
            {"_ALBEDO", "BRA", [](const qvCalverin::PbsMaterial& m) { return uint32_t(m.getAlbedoTextureChannels()); }, 14},
            {"_ALBEDO", "GBA", [](const qvCalverin::PbsMaterial& m) { return uint32_t(m.getAlbedoTextureChannels()); }, 10},
            {"_METALNESS", "A", [](const qvCalverin::PbsMaterial& m) { return uint32_t(m.getMetalnessTextureChannels()); }, 3},
            {"_ROUGHNESS", "G", [](const qvCalverin::PbsMaterial& m) { return uint32_t(m.getRoughnessGlossinessTextureChannels()); }, 1},
            {"_NORMAL", "BGA", [](const qvCalverin::PbsMaterial& m) { return uint32_t(m.getNormalMapTextureChannels()); }, 16},
        };
        for (const Choice& choice : choices)
        {
            SCOPED_TRACE(std::string(choice.slot) + " " + choice.label);
            choose(materialPart(std::string(choice.slot) + "_TEXTURE_CHANNELS"), choice.label);
            settleMaterials();
            EXPECT_EQ(int(choice.engine(*pbs("mat"))), choice.expected);
        }
        EXPECT_EQ(materialRecord("mat")->pbs.albedoChannels, 10);
        EXPECT_EQ(materialRecord("mat")->pbs.roughnessGlossinessChannel, 1);
        // An unknown label takes the value of the last entry of its list. With true that is the
        // three-channel list, whose last label BRA is 14 as in the table above; with false it is
        // the single list, whose last label A is 3.
        EXPECT_EQ(qvEditor::channelsFromLabel("XYZ", true), 14);
        EXPECT_EQ(qvEditor::channelsFromLabel("X", false), 3);
        // A refresh shows each channel by its upper-case name.
        select(materialPart("_LIST"), "mat");
        EXPECT_EQ(shownEntry(materialPart("_ALBEDO_TEXTURE_CHANNELS")), "GBA");
        EXPECT_EQ(shownEntry(materialPart("_METALNESS_TEXTURE_CHANNELS")), "A");
    }

    TEST_F(MaterialPanel, TheSliderThrottleHoldsFastMovesAndSendsTheDragsLastValue)
    {
        // The times below are set by hand through the fixture's clock, so the result does not
        // depend on how fast the test runs.
        createAndSelectMaterial("mat");
        qvWinUi::Component* slider = materialPart("_METALNESS_VALUE");
        slide(slider, 0.1f);
        settleMaterials();
        EXPECT_FLOAT_EQ(pbs("mat")->getMetalness(), 0.1f);
        now = 50ms;
        // Too soon after the first move, so 0.2 is held back. The move at 150 ms passes and
        // carries 0.3, and 0.2 is dropped.
        slide(slider, 0.2f);
        EXPECT_EQ(pendingRequests(), 0u);
        now = 150ms;
        slide(slider, 0.3f);
        settleMaterials();
        EXPECT_FLOAT_EQ(pbs("mat")->getMetalness(), 0.3f);
        EXPECT_FLOAT_EQ(materialRecord("mat")->pbs.metalness, 0.3f);
        // Held back, then sent when the left button lets the slider go.
        now = 170ms;
        // This is the first move of the roughness slider, yet it is held, since 150 ms was the
        // time of the last send and only 20 ms have gone by. The sliders share one throttle.
        slide(materialPart("_ROUGHNESS_VALUE"), 0.9f);
        EXPECT_EQ(pendingRequests(), 0u);
        // Letting go of button 2 must leave the held value where it is.
        releaseOn(slider, 2);
        EXPECT_EQ(pendingRequests(), 0u);
        // The release arrives on the metalness slider while the held value belongs to roughness.
        // What is sent is the change the throttle holds, whichever slider reports the release.
        releaseOn(slider);
        settleMaterials();
        EXPECT_FLOAT_EQ(pbs("mat")->getRoughnessGlossiness(), 0.9f);
        EXPECT_FALSE(throttle().isHolding());
        // A held change superseded by a later one that passes: only the later value counts.
        now = 200ms;
        slide(slider, 0.4f);
        now = 400ms;
        slide(slider, 0.6f);
        settleMaterials();
        EXPECT_FLOAT_EQ(pbs("mat")->getMetalness(), 0.6f);
        // Sending 0.6 must also clear the held 0.4, or a later release would bring the older value
        // back.
        EXPECT_FALSE(throttle().isHolding());
    }

    TEST_F(MaterialPanel, DeleteRenameAndErasureOfTheSelection)
    {
        // With nothing selected the button does not even ask.
        click(materialPart("_DEL"));
        EXPECT_TRUE(questions.empty());
        createAndSelectMaterial("mat");
        // The answer is set before the click, because the question is put and answered during it.
        // A refusal still records the question but sends no request.
        answerYes = false;
        click(materialPart("_DEL"));
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions.back(), "Deleting material mat.\nAre you sure ?");
        EXPECT_EQ(pendingRequests(), 0u);

        // Rename: an empty name sends nothing, a free one renames, a held one is refused here.
        materialPart("_NAME_EDIT")->setLabel("");
        click(materialPart("_NAME_BUTTON"));
        EXPECT_EQ(pendingRequests(), 0u);
        materialPart("_NAME_EDIT")->setLabel("mat2");
        click(materialPart("_NAME_BUTTON"));
        settleMaterials();
        // The whole list is compared, so the old name must be gone as well as the new one present.
        EXPECT_EQ(labels(materialPart("_LIST")), std::vector<std::string>{"mat2"});
        EXPECT_NE(pbs("mat2"), nullptr);
        EXPECT_EQ(materialText("_NAME_EDIT"), "mat2");

        // Typed but not sent, since no key follows. This leaves a text in the field that is not a
        // default, so the check after the deletion can tell a kept field from a refilled one.
        materialPart("_ALBEDO_VALUE")->setLabel("0.1 0.1 0.1");
        answerYes = true;
        click(materialPart("_DEL"));
        EXPECT_EQ(questions.back(), "Deleting material mat2.\nAre you sure ?");
        settleMaterials();
        EXPECT_EQ(pbs("mat2"), nullptr);
        EXPECT_TRUE(labels(materialPart("_LIST")).empty());
        EXPECT_EQ(materialText("_NAME_EDIT"), "");
        // The other fields keep what they showed.
        EXPECT_EQ(materialText("_ALBEDO_VALUE"), "0.1 0.1 0.1");
        // Nothing selected: the edits send nothing.
        key(materialPart("_ALBEDO_VALUE"), 13);
        slide(materialPart("_METALNESS_VALUE"), 0.9f);
        EXPECT_EQ(pendingRequests(), 0u);
    }

    TEST_F(MaterialPanel, TheTextureChooserAppliesToTheMaterialItWasOpenedFor)
    {
        createAndSelectMaterial("mat");
        loadedTexture("tex");
        // The chooser hangs on its component as plain data. Its name has no panel number, so it
        // has to remember which material and slot it was opened for. The test calls onChoice
        // directly in place of a pick in the list.
        auto* chooser = static_cast<qvEditor::PopupListManipulator*>(component("TEXTURE_POP_UP_LIST")->getData());
        ASSERT_NE(chooser, nullptr);
        click(materialPart("_ALBEDO_TEXTURE_SEARCH"));
        EXPECT_TRUE(chooser->window->getVisibility());
        // An empty choice sends nothing and does not end the choosing: the next call still applies
        // to the albedo slot.
        chooser->onChoice("");
        EXPECT_EQ(pendingRequests(), 0u);
        chooser->onChoice("tex");
        // The name and the emptied colour are checked before settleMaterials, so the panel shows
        // the choice at once and the engine's texture follows later.
        EXPECT_EQ(materialText("_ALBEDO_TEXTURE_NAME"), "tex");
        EXPECT_EQ(materialText("_ALBEDO_VALUE"), "");
        settleMaterials();
        EXPECT_EQ(pbs("mat")->getAlbedoTexture(), qvGraphics::TextureManager::getInstance()->get("tex"));

        // Opened, then the material erased, or the panel closed: the choice does nothing.
        click(materialPart("_NORMAL_TEXTURE_SEARCH"));
        postMaterialRequest(new qvEditor::EraseMaterialMessage("mat"));
        chooser->onChoice("tex");
        EXPECT_EQ(pendingRequests(), 0u);
        // The material exists again under the same name, so this time only the closed panel can be
        // what stops the choice.
        createAndSelectMaterial("mat");
        click(materialPart("_NORMAL_TEXTURE_SEARCH"));
        close(panels.front().get());
        settleMaterials();
        chooser->onChoice("tex");
        EXPECT_EQ(pendingRequests(), 0u);
        EXPECT_EQ(pbs("mat")->getNormalMapTexture(), nullptr);
    }
}
