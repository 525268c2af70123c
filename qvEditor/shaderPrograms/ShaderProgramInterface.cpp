/*
 * Connects the shader program panel's controls to the descriptions kept on the UI side and turns
 * its buttons into messages for the engine. fillInterface puts one stage of a description on
 * screen and attaches the description to the sources edit. shownRecord reads it from there for the
 * fetch and compile buttons and for storeStageEdits, which writes the edits back. A tab switch
 * therefore runs in two halves: store while the old tab is active, fill once the new one is.
 * Renderer programs are not changed here: type changes, compiles, file loads and saves go out as
 * messages.
 */
#include <qvEditor/shaderPrograms/ShaderProgramInterface.h>

#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/resourcePanels/DeclarationExtension.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>
#include <qvEditor/shaderPrograms/ShaderProgramMessages.h>
#include <qvEditor/shaderPrograms/ShaderProgramTypes.h>

#include <QuenvarResources/ResourceManager.h>

#include <algorithm>
#include <memory>
#include <string>

namespace qvEditor
{
    namespace
    {
        using Callbacks = ShaderProgramInterfaceCallbacks;
        using Creator = ShaderProgramInterfaceCreator;

        qvWinUi::ComponentManager* components() { return qvWinUi::MainSystem::getInstance()->getComponentManager(); }

        // The stage of the active tab; -1 without one.
        int activeStage(const qvMemory::StringView& rootName)
        {
            auto* tabs = findPanelPart<qvWinUi::TabWindow>(rootName, "_STAGES_TABS");
            return tabs != nullptr ? tabs->getTabIndex(tabs->getActiveTab()) : -1;
        }

        // Tab indexes double as indexes into the per-stage arrays, so a result of activeStage has
        // to pass this check before it is used as one; its -1 fails.
        bool isStage(int stage) { return stage >= 0 && stage < int(SHADER_PROGRAM_STAGE_COUNT); }

        // The cast relies on fillInterface, which attaches the description to this edit: another
        // kind of pointer stored there would be read as a description. The result is null when the
        // edit is missing or no description is shown.
        ShaderProgramUiData* shownRecord(const qvMemory::StringView& rootName)
        {
            auto* sources = findPanelPart(rootName, "_SOURCES_EDIT");
            return sources != nullptr ? static_cast<ShaderProgramUiData*>(sources->getData()) : nullptr;
        }

        // A part the panel does not have is skipped, so callers can pass a lookup's result
        // unchecked.
        void setText(qvWinUi::Component* component, const qvMemory::StringView& text)
        {
            if (component != nullptr)
                component->setLabel(text);
        }

        // Writes the form parseMacroText reads back, one define per line: the pairs (A, 1) and (B,
        // 2) become the lines "A 1" and "B 2". An empty value leaves the name and a trailing
        // space, which parses to an empty value again.
        qvMemory::String macroText(const ShaderProgramUiData::DefineList& defines)
        {
            qvMemory::String text;
            for (const ShaderProgramUiData::Define& define : defines)
                text = text + define.first + " " + define.second + "\n";
            return text;
        }

        // The lambda keeps its own copy of the root name because it runs long after this call has
        // returned. Click events without the pressed flag are ignored, so the action does not run
        // for them.
        void onPress(const qvMemory::String& rootName, const char* suffix, void (*action)(const qvMemory::StringView&))
        {
            if (qvWinUi::Component* button = findPanelPart(rootName, suffix))
                button->setClickCallback([rootName, action](qvWinUi::Component*, const qvWinUi::ClickEventData& click) {
                    if (click.pressed)
                        action(rootName);
                });
        }
    }

    qvWinUi::Component* ShaderProgramPanel::buildComponents(const std::string& rootName)
    {
        if (loadPanelTemplate(expandPanelTemplate(Creator::TEMPLATE, {{"$basename$", rootName}})) == nullptr)
            return nullptr;
        const qvMemory::String root(rootName.c_str());
        // The vertex stage shows first, whichever back-end made the tabs.
        auto* tabs = findPanelPart<qvWinUi::TabWindow>(root, "_STAGES_TABS");
        // Without an active tab activeStage gives no usable index, and then fillInterface shows no
        // texts and storeStageEdits saves none. A tab that is already active is left alone.
        if (tabs != nullptr && tabs->getActiveTab() == nullptr && tabs->getTabCount() > 0)
            tabs->setActiveTab(tabs->getTabByIndex(0));
        return findPanelPart(root, "");
    }

    // Each callback captures the root name, and the type checks their table number, by value,
    // since the callbacks outlive both this call and the loop variable. Controls missing from the
    // template are passed over.
    void ShaderProgramPanel::bindFields(const qvMemory::String& rootName)
    {
        for (const ShaderProgramTypeRow& row : SHADER_PROGRAM_TYPES)
            if (auto* check = findPanelPart<qvWinUi::CheckBox>(rootName, row.checkSuffix))
                check->setCheckCallback([rootName, type = row.editorType](qvWinUi::CheckBox* changed) {
                    Callbacks::onTypeCheck(changed, rootName, type);
                });
        if (auto* tabs = findPanelPart<qvWinUi::TabWindow>(rootName, "_STAGES_TABS"))
            tabs->setTabSwitchCallback([rootName](qvWinUi::TabWindow*, qvWinUi::TabWindow::Tab*, bool before) {
                return Callbacks::onTabSwitch(rootName, before);
            });
        onPress(rootName, "_SOURCES_FETCH", &Callbacks::onSourcesFetchButton);
        onPress(rootName, "_COMPILE", &Callbacks::onCompileButton);
    }

    void ShaderProgramPanel::refresh(ShaderProgramUiData* shown, const qvMemory::StringView& rootName)
    {
        Creator::fillInterface(shown, rootName);
    }

    void ShaderProgramPanel::storeEdits(const qvMemory::StringView& rootName) { Callbacks::storeStageEdits(rootName); }

    // The flag is read when the request is made; with nothing shown it is false, and the message
    // then decides alone whether the stage files need writing.
    Message* ShaderProgramPanel::saveRequest(const qvMemory::StringView& name, ShaderProgramUiData* shown,
                                             const qvMemory::StringView& path)
    {
        const qvMemory::String declaration = withDeclarationExtension(path, ".qvpr");
        EditorLogger::getInstance()->log(qvMemory::String("Saving Shader program file : ") + declaration, "Save");
        return new SaveShaderProgramDeclMessage(name, declaration, shown != nullptr && shown->exportSourcesOnSave);
    }

    void ShaderProgramPanel::createCommonExtras()
    {
        // The explorer is shared by the panels of this kind, so a later call must not add the
        // filter a second time or reset the folder.
        if (components()->get(Creator::SOURCES_EXPLORER) != nullptr)
            return;
        auto* explorer =
            static_cast<qvWinUi::FileExplorer*>(components()->createOrRetrieve(Creator::SOURCES_EXPLORER, qvWinUi::FILE_EXPLORER));
        explorer->addFilter("HLSL", "hlsl");
        explorer->setFollowSelfDir(true);
        // The resource manager is only asked for if it already exists; otherwise the explorer
        // keeps its own starting folder.
        if (qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstanceIfExisting())
            explorer->setCurrentDir(resources->getWorkingPathAbsolute());
    }

    qvWinUi::Component* ShaderProgramInterfaceCreator::createShaderProgramCommonInterface()
    {
        _createCommonInterface();
        return CreationWindow<ShaderProgramKind>::get("EDITOR_VALIDATION_");
    }

    // Works in two steps: the parts that do not depend on a stage come first, then the macros and
    // sources of the active tab. It overwrites both edits without saving them, so edits worth
    // keeping must go through storeStageEdits beforehand.
    void ShaderProgramInterfaceCreator::fillInterface(ShaderProgramUiData* shown, const qvMemory::StringView& rootName)
    {
        for (const ShaderProgramTypeRow& row : SHADER_PROGRAM_TYPES)
            if (auto* check = findPanelPart<qvWinUi::CheckBox>(rootName, row.checkSuffix))
            {
                // The shown kind is ticked and cannot be chosen again.
                const bool current = shown != nullptr && shown->type == row.editorType;
                check->setChecked(current);
                check->setEnabled(!current);
            }
        // Any refill empties the log, so a compile result stays visible only until the next one.
        setText(findPanelPart(rootName, "_LOG_EDIT"), "");
        qvWinUi::Component* sources = findPanelPart(rootName, "_SOURCES_EDIT");
        setText(findPanelPart(rootName, "_NAME_EDIT"), shown != nullptr ? qvMemory::StringView(shown->name) : "");
        // Null is stored as well. It detaches the edit from the previous description, so that a
        // later storeStageEdits does not write into a description that is no longer shown.
        if (sources != nullptr)
            sources->setData(shown);
        const int stage = activeStage(rootName);
        if (shown == nullptr || !isStage(stage))
            return;
        setText(findPanelPart(rootName, "_MACROS_EDIT"), macroText(shown->defines[stage]));
        setText(sources, shown->sources[stage]);
    }

    void ShaderProgramInterfaceCallbacks::onTypeCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName,
                                                      int editorType)
    {
        // The program is taken from the list selection, not from the sources edit, and nothing
        // happens when no item is selected or the type is not in the table.
        qvWinUi::ListBox::Item* selection = findPanelSelection(rootName);
        const ShaderProgramTypeRow* row = findShaderProgramType(editorType);
        if (selection == nullptr || row == nullptr)
            return;
        const qvMemory::String name(selection->getLabel());
        qvWinUi::NotificationPositionDescriptor position;
        position.relativeTo = check;
        position.popupAnchor = qvWinUi::TOP;
        position.targetAnchor = row->confirmationAnchor;
        qvWinUi::PopupYesNoDescriptor popup;
        popup.text = qvMemory::String("Changing '") + name +
                     "' to another shader program type. This will reset its sources.\nAre you sure ?";
        // The answer comes after this function has returned, so the name and type are captured by
        // value. A selection changed in the meantime does not redirect the request to another
        // program.
        popup.onYes = [name, editorType]() {
            MessageOrchestrator::getInstance()->postToEngine(new ChangeShaderProgramTypeMessage(name, editorType));
        };
        popup.flag = true;
        EditorPopups::showYesNo(position, popup);
    }

    // This and the next three handlers fix the type number, from 1 for pipeline to 4 for
    // raytracing. The numbers must stay equal to the editorType values of the type table, or
    // onTypeCheck finds no row or the wrong one.
    void ShaderProgramInterfaceCallbacks::onPipelineCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName)
    {
        onTypeCheck(check, rootName, 1);
    }

    void ShaderProgramInterfaceCallbacks::onGeometryCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName)
    {
        onTypeCheck(check, rootName, 2);
    }

    void ShaderProgramInterfaceCallbacks::onComputeCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName)
    {
        onTypeCheck(check, rootName, 3);
    }

    void ShaderProgramInterfaceCallbacks::onRaytracingCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName)
    {
        onTypeCheck(check, rootName, 4);
    }

    void ShaderProgramInterfaceCallbacks::onSourcesFetchButton(const qvMemory::StringView& rootName)
    {
        ShaderProgramUiData* shown = shownRecord(rootName);
        auto* explorer = static_cast<qvWinUi::FileExplorer*>(components()->get(Creator::SOURCES_EXPLORER));
        if (shown == nullptr || explorer == nullptr)
            return;
        const qvMemory::String path = explorer->showDialog(false);
        // An empty path means no file was chosen.
        if (path.empty())
            return;
        // The stage travels with the request, so the text lands in the stage that was active here
        // even if the user changes tabs before the reply. The last argument is the file's text,
        // which only the reply carries.
        MessageOrchestrator::getInstance()->postToEngine(
            new LoadShaderProgramSourcesMessage(shown->name, path, activeStage(rootName), ""));
    }

    void ShaderProgramInterfaceCallbacks::onCompileButton(const qvMemory::StringView& rootName)
    {
        ShaderProgramUiData* shown = shownRecord(rootName);
        if (shown == nullptr)
            return;
        // The edits go into the description first; otherwise the copy would hold the texts from
        // before the last typing.
        storeStageEdits(rootName);
        // The message owns a separate copy, so the user can go on editing the shown description
        // while the engine compiles. The assignment leaves out exportSourcesOnSave, which stays
        // false in the copy.
        auto copy = std::make_unique<ShaderProgramUiData>();
        *copy = *shown;
        MessageOrchestrator::getInstance()->postToEngine(
            new CompileShaderProgramSourcesMessage(shown->name, rootName, std::move(copy)));
    }

    bool ShaderProgramInterfaceCallbacks::onTabSwitch(const qvMemory::StringView& rootName, bool before)
    {
        qvWinUi::ListBox::Item* selection = findPanelSelection(rootName);
        if (selection == nullptr)
            return true;
        // Before the switch the active tab is still the old stage, so its texts are stored there;
        // afterwards activeStage gives the new stage and its texts are loaded. Swapping the two
        // would write one stage's text into another.
        if (before)
            storeStageEdits(rootName);
        else
            Creator::fillInterface(static_cast<ShaderProgramUiData*>(selection->getAttachedData()), rootName);
        return true;
    }

    // Copies both edits into the active stage of the shown description; the other stages are not
    // touched. It does nothing unless the description, a valid stage and both edits are present,
    // so sources and macros are stored together or not at all.
    void ShaderProgramInterfaceCallbacks::storeStageEdits(const qvMemory::StringView& rootName)
    {
        ShaderProgramUiData* shown = shownRecord(rootName);
        const int stage = activeStage(rootName);
        auto* sources = findPanelPart<qvWinUi::MultiLineEdit>(rootName, "_SOURCES_EDIT");
        auto* macros = findPanelPart<qvWinUi::MultiLineEdit>(rootName, "_MACROS_EDIT");
        if (shown == nullptr || !isStage(stage) || sources == nullptr || macros == nullptr)
            return;
        shown->sources[stage] = sources->getText();
        shown->defines[stage] = parseMacroText(macros->getText());
    }

    ShaderProgramUiData::DefineList ShaderProgramInterfaceCallbacks::parseMacroText(const qvMemory::StringView& text)
    {
        ShaderProgramUiData::DefineList defines;
        const std::string whole(text.getData() != nullptr ? text.getData() : "", text.getSize());
        for (size_t start = 0; start < whole.size();)
        {
            // A last line without a line feed makes find return npos, which min turns into the
            // text's size; start then passes the end and the loop stops.
            const size_t end = std::min(whole.find('\n', start), whole.size());
            std::string line = whole.substr(start, end - start);
            start = end + 1;
            // This runs before the blank test, so a line holding only a carriage return counts as
            // blank too.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A blank line makes no define: a define without a name is no define at all.
            if (line.find_first_not_of(' ') == std::string::npos)
                continue;
            // Only the space character separates. "SIZE 4" gives SIZE and 4; in "A 1 2" the first
            // space is at 1 and the last at 3, which gives A and 2; "FOO" has none and gives FOO
            // twice.
            const size_t first = line.find(' ');
            const size_t last = line.rfind(' ');
            const std::string name = first == std::string::npos ? line : line.substr(0, first);
            const std::string value = last == std::string::npos ? line : line.substr(last + 1);
            defines.emplace_back(qvMemory::String(name.data(), name.size()), qvMemory::String(value.data(), value.size()));
        }
        return defines;
    }
}
