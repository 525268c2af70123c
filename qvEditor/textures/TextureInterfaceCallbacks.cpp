/*
 * Connects the controls of a texture panel to the graphics side. A handler looks up the texture
 * selected under its panel's root name, checks the controls it needs and posts a message; the held
 * description then changes mainly through the engine's replies. The resize, format and irradiance
 * windows are found by fixed names and shared between panels, so opening one binds its apply
 * button to the panel that asked, and applying reads the selection again. Irradiance generation
 * goes through the script interpreter instead of a message. In the other direction,
 * refreshInterface writes a description, or placeholders when there is none, into the panel's
 * controls.
 */
#include <qvEditor/textures/TextureInterface.h>

#include <qvEditor/panels/LeadingInteger.h>
#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/textures/TextureMessages.h>
#include <qvEditor/textures/TexturePreviewMessages.h>
#include <qvEditor/scripts/CommandLineInterpreter.h>

#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarWinUi/layouts/Layout.h>

#include <algorithm>
#include <string>

namespace qvEditor
{
    namespace
    {
        using Callbacks = TextureInterfaceCallbacks;

        // Looks a component up by its full fixed name, unlike findPanelPart, which works from a
        // panel's root name. The result can be null, which callers test before using the component
        // directly.
        qvWinUi::Component* shared(const char* name)
        {
            return qvWinUi::MainSystem::getInstance()->getComponentManager()->get(name);
        }

        // The list row carries a pointer to the description, not a copy. The cast relies on the
        // rows of this panel's list having TextureUiData attached. Null means that nothing is
        // selected.
        TextureUiData* selectedTexture(const qvMemory::StringView& rootName)
        {
            qvWinUi::ListBox::Item* selection = findPanelSelection(rootName);
            return selection != nullptr ? static_cast<TextureUiData*>(selection->getAttachedData()) : nullptr;
        }

        void postToEngine(Message* message) { MessageOrchestrator::getInstance()->postToEngine(message); }

        // Value 0 carries no data and is found by its label.
        void selectValue(qvWinUi::ComboBox* combo, unsigned int value, const char* labelOfZero)
        {
            if (combo == nullptr)
                return;
            // A nonzero value is matched by its data. If the combo has no entry for it, the
            // selection falls back to the label of zero rather than keeping the previous texture's
            // choice.
            qvWinUi::ComboBox::Entry* entry = value != 0 ? combo->getEntryPerData(enumData(value)) : nullptr;
            combo->setSelectedEntry(entry != nullptr ? entry : combo->getEntryPerLabel(labelOfZero));
        }

        // Types and flags other than 1 and 2 show as the 0 entry.
        unsigned int oneOrTwo(unsigned int value) { return value == 1 || value == 2 ? value : 0; }

        // Pads to two digits, so level 3 gives "03" and level 12 gives "12". The entries are
        // inserted without data, which makes this label the sole carrier of the level:
        // onPreviewMipSelection parses it back into a number.
        qvMemory::String mipLabel(uint32_t level)
        {
            const std::string digits = std::to_string(level);
            return qvMemory::String((level < 10 ? "0" + digits : digits).c_str());
        }

        // Opening a tool window: above the pressed button, shown or (pressed again) hidden, and its button
        // rebound to this panel. False when the window is gone or the panel shows nothing.
        bool openToolWindow(qvWinUi::Component* button, const qvMemory::StringView& rootName, const char* windowName,
                            const char* applyName, void (*apply)(const qvMemory::StringView&))
        {
            qvWinUi::Component* window = shared(windowName);
            // All three are checked before anything moves, so a false return leaves the window and
            // its button binding as they were.
            if (selectedTexture(rootName) == nullptr || window == nullptr || button == nullptr)
                return false;
            const qvMaths::Point at = button->getPositionInScreen();
            // Subtracting the height puts the window's lower edge ABOVE_BUTTON over the button's
            // top. With the button at y 500 and a window 200 high, the window starts at 300 minus
            // that gap.
            window->setPositionInScreen(
                qvMaths::Point(at.x, at.y - float(int(window->getHeight())) - Callbacks::ABOVE_BUTTON));
            window->setVisibility(!window->getVisibility());
            // The root name is copied into the closure because the view belongs to the caller and
            // the click comes later. Only the panel is remembered, not the texture: apply works on
            // whatever is selected in that panel when the button is pressed.
            bindClick(shared(applyName), [root = qvMemory::String(rootName), apply] { apply(root); });
            return true;
        }

        void setResizeEditsEnabled(bool enabled)
        {
            // The three edits are switched as a group, since a texture that follows the back
            // buffer takes none of its sizes from them.
            for (const char* edit : {"EDITOR_TEXTURE_RESIZE_WIDTH_EDIT", "EDITOR_TEXTURE_RESIZE_HEIGHT_EDIT",
                                     "EDITOR_TEXTURE_RESIZE_DEPTH_EDIT"})
                setEnabled(shared(edit), enabled);
        }

        uint32_t atLeastOne(const char* edit)
        {
            qvWinUi::Component* box = shared(edit);
            // A missing edit counts as 0 and so ends up as 1, like a typed "0" or "-5"; "64" stays
            // 64. The clamp is done on the signed 64-bit value, before the cast, so a negative
            // number cannot wrap into a huge size.
            const int64_t value = box != nullptr ? parseLeadingInteger(box->getLabel()) : 0;
            return uint32_t(std::max<int64_t>(value, 1));
        }
    }

    void TextureInterfaceCallbacks::onPreviewMipSelection(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName)
    {
        qvWinUi::ComboBox::Entry* entry = combo != nullptr ? combo->getCurrentSelection() : nullptr;
        TextureUiData* shown = selectedTexture(rootName);
        if (entry == nullptr || shown == nullptr)
            return;
        // The level is posted ahead of the preview update, in the same order as in
        // refreshInterface, so that the update comes after the level it should show.
        postToEngine(new UpdateTexPreviewParameterMessage(UpdateTexPreviewParameterMessage::MIP_LEVEL,
                                                          int(parseLeadingInteger(entry->getLabel()))));
        postToEngine(new UpdateTexPreviewMessage(shown->name, findPanelPart<qvWinUi::Window>(rootName, "_PREV_WIN")));
    }

    void TextureInterfaceCallbacks::onPreviewResize(qvWinUi::Window* window)
    {
        postToEngine(new ResizeTexPreviewMessage(window));
    }

    void TextureInterfaceCallbacks::onRenderFlagSelection(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName)
    {
        TextureUiData* shown = selectedTexture(rootName);
        if (shown == nullptr || combo == nullptr || combo->getCurrentSelection() == nullptr)
            return;
        const auto flag = qvGraphics::TEX_RENDER_FLAG(selectedEnumValue(combo));
        // A texture that is not rendered to has no reason to track the back buffer, and
        // onResizeButton disables that check for NO_RENDER too. The follow flag is therefore
        // switched off first, as a message of its own, before the render flag changes.
        if (flag == qvGraphics::NO_RENDER && shown->followsBackBufferSize)
            postToEngine(new ChangeTexBooleanParamMessage(shown->name, ChangeTexBooleanParamMessage::FOLLOWS_BACK_BUFFER_SIZE,
                                                          false));
        postToEngine(new AlterTexRenderFlagMessage(shown->name, flag));
    }

    void TextureInterfaceCallbacks::onGammaCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName)
    {
        // The box already shows its new state here. If the texture's format has no sRGB
        // equivalent, the engine answers with false and the held description takes that value.
        postForSelection<ChangeTexBooleanParamMessage>(rootName, int(ChangeTexBooleanParamMessage::GAMMA_CORRECTION),
                                                       check->isChecked());
    }

    void TextureInterfaceCallbacks::onMipsButton(const qvMemory::StringView& rootName)
    {
        // The count of 0 is a filler: the engine side ignores it in this mode and its reply
        // carries the real number of levels.
        postForSelection<AlterTextureMipsMessage>(rootName, int(AlterTextureMipsMessage::GENERATE_FULL_CHAIN), 0);
    }

    void TextureInterfaceCallbacks::onFileButton(qvWinUi::Component* button, const qvMemory::StringView& rootName)
    {
        TextureUiData* shown = selectedTexture(rootName);
        auto* explorer = static_cast<qvWinUi::FileExplorer*>(shared(FROM_FILE_EXPLORER));
        if (shown == nullptr || explorer == nullptr)
            return;
        explorer->setParentComponent(button, true);
        const qvMemory::String path = explorer->showDialog(false);
        // An empty path means no file was chosen, and the texture stays untouched.
        if (!path.empty())
            postToEngine(new LoadTextureSourceMessage(shown->name, path));
    }

    void TextureInterfaceCallbacks::onIrradianceButton(qvWinUi::Component* button, const qvMemory::StringView& rootName)
    {
        if (!openToolWindow(button, rootName, IRRADIANCE_WINDOW, "EDITOR_TEXTURE_IRRADIANCE_NAME_BUTTON",
                            &onIrradianceGenerateButton))
            return;
        // Puts the focus on the name edit's window, as the generate button does nothing until a
        // name has been typed.
        if (qvWinUi::Component* edit = shared("EDITOR_TEXTURE_IRRADIANCE_NAME_EDIT"))
            edit->focusWindow();
    }

    void TextureInterfaceCallbacks::onResizeButton(qvWinUi::Component* button, const qvMemory::StringView& rootName)
    {
        // Fetched before the window opens but dereferenced only after openToolWindow returns true,
        // which includes its own test that this selection is not null.
        TextureUiData* shown = selectedTexture(rootName);
        if (!openToolWindow(button, rootName, RESIZE_WINDOW, "EDITOR_TEXTURE_RESIZE_OK_BUTTON", &onResizeApplyButton))
            return;
        auto* check = static_cast<qvWinUi::CheckBox*>(shared("EDITOR_TEXTURE_RESIZE_BACK_BUFFER_CHECK"));
        setChecked(check, shown->followsBackBufferSize);
        // Only a texture that is rendered to may follow the back buffer, so the check is locked
        // for NO_RENDER.
        setEnabled(check, shown->renderFlag != qvGraphics::NO_RENDER);
        const bool follows = shown->followsBackBufferSize;
        // A following texture has no fixed size to offer, so the edits start at 32 and are
        // disabled. Clearing the check enables them, and pressing OK without typing a width would
        // then send 32.
        setLabel(shared("EDITOR_TEXTURE_RESIZE_WIDTH_EDIT"), follows ? qvMemory::String("32") : writeInt32(int32_t(shown->width)));
        setLabel(shared("EDITOR_TEXTURE_RESIZE_HEIGHT_EDIT"),
                 follows ? qvMemory::String("32") : writeInt32(int32_t(shown->height)));
        setLabel(shared("EDITOR_TEXTURE_RESIZE_DEPTH_EDIT"),
                 follows ? qvMemory::String("32") : writeInt32(int32_t(shown->depthOrArraySize)));
        setResizeEditsEnabled(!follows);
        // Keeps the edits in step while the window is open: checked disables them, unchecked
        // enables them. Nothing is sent to the engine until the OK button.
        bindCheck(check, [](qvWinUi::CheckBox* changed) { setResizeEditsEnabled(!changed->isChecked()); });
    }

    void TextureInterfaceCallbacks::onFormatButton(qvWinUi::Component* button, const qvMemory::StringView& rootName)
    {
        TextureUiData* shown = selectedTexture(rootName);
        if (!openToolWindow(button, rootName, FORMAT_WINDOW, "EDITOR_TEXTURE_FORMAT_OK_BUTTON", &onFormatApplyButton))
            return;
        // Starts from the current format, so pressing OK without choosing another asks for the one
        // the texture already has.
        if (auto* combo = static_cast<qvWinUi::ComboBox*>(shared("EDITOR_TEXTURE_FORMAT_COMBO")))
            combo->setSelectedEntryPerData(enumData(unsigned(shown->format)));
    }

    void TextureInterfaceCallbacks::onResizeApplyButton(const qvMemory::StringView& rootName)
    {
        TextureUiData* shown = selectedTexture(rootName);
        if (shown == nullptr)
            return;
        // Checked sends the follow flag alone, without sizes. Unchecked, or a missing check, sends
        // the three sizes, and the reply to that message also clears the follow flag.
        auto* check = static_cast<qvWinUi::CheckBox*>(shared("EDITOR_TEXTURE_RESIZE_BACK_BUFFER_CHECK"));
        if (check != nullptr && check->isChecked())
        {
            // The engine's reply sets this as well; setting it here makes the held description
            // read as following before the answer arrives.
            shown->followsBackBufferSize = true;
            postToEngine(new ChangeTexBooleanParamMessage(shown->name, ChangeTexBooleanParamMessage::FOLLOWS_BACK_BUFFER_SIZE,
                                                          true));
        }
        else
            postToEngine(new ChangeTextureSizeMessage(shown->name, atLeastOne("EDITOR_TEXTURE_RESIZE_WIDTH_EDIT"),
                                                      atLeastOne("EDITOR_TEXTURE_RESIZE_HEIGHT_EDIT"),
                                                      atLeastOne("EDITOR_TEXTURE_RESIZE_DEPTH_EDIT")));
        if (qvWinUi::Component* window = shared(RESIZE_WINDOW))
            window->setVisibility(false);
    }

    void TextureInterfaceCallbacks::onFormatApplyButton(const qvMemory::StringView& rootName)
    {
        TextureUiData* shown = selectedTexture(rootName);
        auto* combo = static_cast<qvWinUi::ComboBox*>(shared("EDITOR_TEXTURE_FORMAT_COMBO"));
        if (shown == nullptr || combo == nullptr || combo->getCurrentSelection() == nullptr)
            return;
        const auto format = qvGraphics::FORMAT(selectedEnumValue(combo));
        // The test has to happen here, because the engine side of ChangeTextureFormatMessage sets
        // the format without comparing it to the render flag. It uses the held flags, which were
        // stored as plain integers and are cast back.
        if (!qvGraphics::TextureUtils::isFormatCompatibleForRenderFlag(format, shown->renderFlag,
                                                                       qvGraphics::BUFFER_BIND_FLAG(shown->bindFlags)))
        {
            EditorLogger::getInstance()->log(
                "Texture format incompatible with render flag currently set on texture, preventing change from happening.",
                "UiThread");
            // Returns the combo to the format still in force. The early return leaves the window
            // open for another choice.
            combo->setSelectedEntryPerData(enumData(unsigned(shown->format)));
            return;
        }
        postToEngine(new ChangeTextureFormatMessage(shown->name, format));
        if (qvWinUi::Component* window = shared(FORMAT_WINDOW))
            window->setVisibility(false);
    }

    void TextureInterfaceCallbacks::onIrradianceGenerateButton(const qvMemory::StringView& rootName)
    {
        TextureUiData* shown = selectedTexture(rootName);
        qvWinUi::Component* edit = shared("EDITOR_TEXTURE_IRRADIANCE_NAME_EDIT");
        // Without a destination name nothing runs and the window stays open.
        if (shown == nullptr || edit == nullptr || edit->getLabel().empty())
            return;
        const std::string chunk = irradianceChunk(shown->name, edit->getLabel());
        // The view points into the local string, which stays alive until this function ends.
        CommandLineInterpreter::interpret(qvMemory::StringView(chunk.data(), chunk.size()));
        // Cleared only after the name has been copied into the chunk, so the next use starts with
        // an empty edit.
        edit->setLabel("");
        if (qvWinUi::Component* window = shared(IRRADIANCE_WINDOW))
            window->setVisibility(false);
    }

    void TextureInterfaceCallbacks::refreshInterface(TextureUiData* shown, const qvMemory::StringView& rootName)
    {
        // The old levels are removed before the null test, so an empty selection offers none. They
        // are filled in again at the very end from the new texture's count.
        auto* mips = findPanelPart<qvWinUi::ComboBox>(rootName, "_PREV_MIP_COMBO");
        if (mips != nullptr)
            mips->clearEntries();
        showName(shown, rootName);
        auto* preview = findPanelPart<qvWinUi::Window>(rootName, "_PREV_WIN");
        // With no texture, the controls get neutral values and the function returns early, so no
        // preview message is posted.
        if (shown == nullptr)
        {
            if (preview != nullptr)
                preview->setVisibility(false);
            selectValue(findPanelPart<qvWinUi::ComboBox>(rootName, "_TYPE_COMBO"), 0, "TEX_2D");
            selectValue(findPanelPart<qvWinUi::ComboBox>(rootName, "_RENDER_FLAG_COMBO"), 0, "NO_RENDER");
            setChecked(findPanelPart<qvWinUi::CheckBox>(rootName, "_GAMMA_CHECK"), false);
            setLabel(findPanelPart(rootName, "_DIMS_INFO"), "-");
            setLabel(findPanelPart(rootName, "_FORMAT_INFO"), "-");
            setLabel(findPanelPart(rootName, "_MIPS_INFO"), "- / -");
            return;
        }
        // The type and flag combos are matched by number; a value outside 1 and 2 becomes 0 and
        // selects the named default entry.
        selectValue(findPanelPart<qvWinUi::ComboBox>(rootName, "_TYPE_COMBO"), oneOrTwo(shown->type), "TEX_2D");
        selectValue(findPanelPart<qvWinUi::ComboBox>(rootName, "_RENDER_FLAG_COMBO"), oneOrTwo(shown->renderFlag),
                    "NO_RENDER");
        setChecked(findPanelPart<qvWinUi::CheckBox>(rootName, "_GAMMA_CHECK"), shown->gammaCorrected);
        // A fixed size reads like "256x128x1". A following texture shows "Auto", as its stored
        // numbers are not what decides its size.
        setLabel(findPanelPart(rootName, "_DIMS_INFO"),
                 shown->followsBackBufferSize
                     ? qvMemory::String("Auto")
                     : writeInt32(int32_t(shown->width)) + "x" + writeInt32(int32_t(shown->height)) + "x" +
                           writeInt32(int32_t(shown->depthOrArraySize)));
        setLabel(findPanelPart(rootName, "_FORMAT_INFO"), qvGraphics::StructToString::getFormatString(shown->format));
        // The last argument is true for everything but 3-D textures, where the third size is a
        // real depth and not an array count.
        const int needed = qvGraphics::TextureUtils::getNeededMipsForSize(
            int(shown->width), int(shown->height), int(shown->depthOrArraySize), shown->type != qvGraphics::TEX_3D);
        // Present levels against a full chain: a 256x256 texture with a single level shows "1 /
        // 9", as halving from 256 down to 1 takes nine levels.
        setLabel(findPanelPart(rootName, "_MIPS_INFO"), writeUint32(shown->mips) + " / " + writeInt32(needed));
        if (preview != nullptr)
        {
            // A zero height has no ratio: the window keeps the one it had.
            if (shown->height != 0)
                preview->setRatio(float(shown->width) / float(shown->height));
            preview->setVisibility(true);
        }
        // The empty suffix asks for the panel's root itself. Its layout is updated after the
        // labels, ratio and visibility have been set, so that it works with their final state.
        qvWinUi::Component* root = findPanelPart(rootName, "");
        if (root != nullptr && root->getLayout() != nullptr)
            root->getLayout()->update();
        // The preview goes back to level 0, because a level picked for the previous texture may
        // not exist in this one.
        postToEngine(new UpdateTexPreviewParameterMessage(UpdateTexPreviewParameterMessage::MIP_LEVEL, 0));
        postToEngine(new UpdateTexPreviewMessage(shown->name, preview));
        if (mips != nullptr)
            for (uint32_t level = 0; level < shown->mips; ++level)
                mips->insertEntry(mipLabel(level), nullptr);
    }

    // Makes a single-quoted Lua literal that reads back as the given text. For example, it's
    // becomes 'it\'s'. Texture names can hold any of these characters, and an unescaped quote
    // would end the literal early.
    std::string TextureInterfaceCallbacks::quoteLuaString(const qvMemory::StringView& text)
    {
        std::string quoted = "'";
        for (size_t i = 0; i < text.getSize(); ++i)
        {
            const char c = text.getData()[i];
            switch (c)
            {
                // The backslash itself is doubled; otherwise a name such as a\nb would reach Lua
                // with a line break in the middle.
                case '\\': quoted += "\\\\"; break;
                case '\'': quoted += "\\'"; break;
                // Raw line breaks are not allowed inside a quoted Lua string, so both kinds are
                // written as escapes.
                case '\r': quoted += "\\r"; break;
                case '\n': quoted += "\\n"; break;
                default: quoted += c;
            }
        }
        return quoted + "'";
    }

    // Both names go through quoteLuaString, so they stay data inside the script. The destination
    // is created when it does not exist yet and is loaded after the computation has filled it. The
    // two temporaries are Lua globals, and setting them to nil at the end keeps the script state
    // from holding on to the textures.
    std::string TextureInterfaceCallbacks::irradianceChunk(const qvMemory::StringView& source,
                                                           const qvMemory::StringView& destination)
    {
        return "EDITOR_tmpTex0 = qvGraphics.TextureManager.createOrRetrieve(" + quoteLuaString(source) + ")\n" +
               "EDITOR_tmpTex1 = qvGraphics.TextureManager.createOrRetrieve(" + quoteLuaString(destination) + ")\n" +
               "qvGraphics.TextureUtils.computeIrradianceSH(EDITOR_tmpTex0, EDITOR_tmpTex1)\n"
               "EDITOR_tmpTex1:load()\n"
               "EDITOR_tmpTex0 = nil\n"
               "EDITOR_tmpTex1 = nil\n";
    }
}
