/*
 * Builds the shader panel's windows from JSON templates and connects their controls to handlers
 * and edit requests. Tables drive much of it: SHADER_BINDING_TABS describes the texture, sampler
 * and UAV tabs, down to the requests they send, and SHADER_PASS_SLOT_KINDS the kinds of pass slot.
 * buildComponents loads the windows; fillCombos and bindFields then look parts up by root name and
 * suffix, so the suffixes here must match the names in the templates. The callbacks that need the
 * root name keep their own copy, because they run after the binding code has returned.
 */
#include <qvEditor/shaders/ShaderInterface.h>

#include <qvEditor/resourcePanels/DeclarationExtension.h>
#include <qvEditor/resourcePanels/EnumCombo.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>
#include <qvEditor/shaders/ShaderBindingMessages.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        constexpr const char* SHADER_MAX_Y_24 = ONE_LINE_HIGH;
        // The fragment opens with a comma because it has to follow an earlier key of a JSON
        // object; an empty string in its place leaves the limit out.
        constexpr const char* SHADER_MIN_24 = R"(, "minSize": {"x": 24, "y": 24})";
        constexpr const char* SHADER_ONE_LINE = R"(, "minSize": {"y": 24}, "maxSize": {"y": 24})";

        // The sixteen matrix edits as template children and cells: row r, column c at cell c + 1, r.
        std::string shaderMatrixEdits(bool cells)
        {
            // Runs once for the children and once for the cells, and both runs must produce the
            // same names for a cell to find its edit box. Row 1, column 2 gives a name ending in
            // _SLOT_MATRIX_12 and the cell x 3, y 1; cell column 0 stays free. Each entry ends
            // with a comma, the last one too.
            std::string text;
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                {
                    const std::string digits = std::to_string(row) + std::to_string(column);
                    const std::string name = "\"$basename$_SLOT_MATRIX_" + digits + "\"";
                    if (cells)
                        text += "{\"x\": " + std::to_string(column + 1) + ", \"y\": " + std::to_string(row) +
                                ", \"width\": 1, \"height\": 1, \"name\": " + name + "},";
                    else
                        text += "{\"name\": " + name + ", \"type\": \"EDIT_BOX\", \"placeHolder\": \"m_" + digits + "\"},";
                }
            return text;
        }

        bool loadShaderTemplate(const char* text, const std::string& rootName,
                                std::initializer_list<TemplateReplacement> replacements)
        {
            // The order of the two passes matters: replacement values such as $basename$_TEX hold
            // the root placeholder themselves, so $basename$ is resolved last. With the root name
            // Shader1 that value ends up as Shader1_TEX.
            return loadPanelTemplate(expandPanelTemplate(expandPanelTemplate(text, replacements).c_str(),
                                                         {{"$basename$", rootName}})) != nullptr;
        }

        bool loadShaderBindingWindow(const ShaderBindingTab& tab, const std::string& rootName)
        {
            const std::string part = "$basename$" + std::string(tab.prefix);
            // Child and cell belong together, since the cell refers to the child by name: both go
            // in when the tab has a preview, and both are empty when it has none. Each brings its
            // own trailing comma, so leaving it out leaves no stray one.
            const std::string preview = std::string("{\"name\": \"") + part + "_PREVIEW_GROUP\", \"type\": \"GROUP_BOX\", "
                                                                               "\"label\": \"Preview\"},";
            const std::string previewCell = "{\"x\": 1, \"y\": 1, \"width\": 1, \"height\": 1, \"name\": \"" + part +
                                            "_PREVIEW_GROUP\"},";
            // The eight sizes go by position: label and edit of the space, label and edit of the
            // slot, the update button, then label, name and button of the source. A tab's row must
            // list them in that order.
            return loadShaderTemplate(ShaderInterfaceCreator::BINDING_WINDOW_TEMPLATE, rootName,
                                      {{"$window$", "$basename$" + std::string(tab.window)},
                                       {"$part$", part},
                                       {"$listLabel$", tab.listLabel},
                                       {"$sourceLabel$", tab.sourceLabel},
                                       {"$previewChild$", tab.hasPreview ? preview : ""},
                                       {"$previewCell$", tab.hasPreview ? previewCell : ""},
                                       {"$sizeSpaceLabel$", tab.sizes[0]},
                                       {"$sizeSpaceEdit$", tab.sizes[1]},
                                       {"$sizeSlotLabel$", tab.sizes[2]},
                                       {"$sizeSlotEdit$", tab.sizes[3]},
                                       {"$sizeUpdate$", tab.sizes[4]},
                                       {"$sizeSourceLabel$", tab.sizes[5]},
                                       {"$sizeSourceName$", tab.sizes[6]},
                                       {"$sizeSourceButton$", tab.sizes[7]}});
        }

        // A chosen name shown with a chooser button, or an edited number with its Ok button.
        bool loadShaderOneRowSlot(const std::string& rootName, const char* part, const char* windowLabel,
                                  const char* nameLabel, bool edited)
        {
            // With edited set, the value is an EDIT_BOX with the suffix _EDIT and the button gets
            // _OK; otherwise it is a STATIC with _NAME_LABEL and the button gets _SEARCH.
            // bindFields asks for _SLOT_TIME_OK and _SLOT_CAM_SEARCH, so a changed suffix has to
            // change there too.
            return loadShaderTemplate(
                ShaderInterfaceCreator::ONE_ROW_SLOT_TEMPLATE, rootName,
                {{"$part$", "$basename$" + std::string(part)},
                 {"$windowLabel$", windowLabel},
                 {"$nameLabel$", nameLabel},
                 {"$valueSuffix$", edited ? "_EDIT" : "_NAME_LABEL"},
                 {"$valueKeys$", edited ? R"("type": "EDIT_BOX", "placeHolder": "Ms")" : R"("type": "STATIC", "label": "-")"},
                 {"$buttonSuffix$", edited ? "_OK" : "_SEARCH"},
                 {"$buttonLabel$", edited ? "Ok" : "..."}});
        }

        // These small templates give requests of different types one function signature, so that a
        // tab's row can hold them as plain pointers. This one fits only kinds with a DEFAULT_NAME,
        // as the two-argument constructor exists for no others. The new message belongs to the
        // caller.
        template <class Request>
        Message* shaderAddAtFreeSlot(const qvMemory::StringView& shaderName)
        {
            // The graphics side takes the first free slot of space 0.
            return new Request(shaderName, 0);
        }
        template <class Request>
        Message* shaderAddChosenAtFreeSlot(const qvMemory::StringView& shaderName, const qvMemory::StringView& chosen)
        {
            // The 0 only fills the slot parameter; applyToShader replaces it with the free slot.
            return new Request(shaderName, chosen, 0);
        }
        template <class Request>
        Message* shaderAddressedRequest(const qvMemory::StringView& shaderName, uint32_t space, uint32_t slot)
        {
            return new Request(shaderName, space, slot);
        }
        template <class Request>
        Message* shaderRebindRequest(const qvMemory::StringView& shaderName, uint32_t space, uint32_t slot,
                                     uint32_t newSpace, uint32_t newSlot)
        {
            return new Request(shaderName, space, slot, newSpace, newSlot);
        }
        template <class Request>
        Message* shaderSourceRequest(const qvMemory::StringView& shaderName, const qvMemory::StringView& chosen,
                                     uint32_t space, uint32_t slot)
        {
            return new Request(shaderName, chosen, space, slot);
        }

        // Record is deduced from the refresh function, and the list's items must carry pointers to
        // that very type, because the cast from the attached data checks nothing at run time.
        template <class Record>
        void bindShaderListRefresh(const qvMemory::String& rootName, const char* suffix,
                                   void (*refresh)(Record*, const qvMemory::StringView&))
        {
            if (auto* list = findPanelPart<qvWinUi::ListBox>(rootName, suffix))
                list->setSelectionCallback([rootName, refresh](qvWinUi::ListBox* changed) {
                    // A change to no selection counts too: refresh then gets null instead of a
                    // record.
                    qvWinUi::ListBox::Item* selection = changed->getCurrentSelection();
                    refresh(selection != nullptr ? static_cast<Record*>(selection->getAttachedData()) : nullptr, rootName);
                });
        }
    }

    // In each row exactly one of the two add pointers is set: textures and samplers are added at
    // once on a default object, while a UAV needs a chosen name first. Prefix and window name are
    // spelled out separately because one does not always follow from the other, as _SAMPLERS and
    // _SAMPLER_GROUP show. Callbacks made in bindFields keep references to these rows, which works
    // because the array lives as long as the program.
    const ShaderBindingTab SHADER_BINDING_TABS[3] = {
        {"_TEX", "_TEX_GROUP", "Textures", "Texture :", true,
         {"", SHADER_ONE_LINE, "", SHADER_ONE_LINE, SHADER_MAX_Y_24, SHADER_MAX_Y_24, SHADER_MAX_Y_24, R"(, "maxSize": {"x": 24, "y": 24})"},
         &ShaderUiData::textures, "TEXTURE_BUFFER_POP_UP_LIST", &shaderAddAtFreeSlot<ChangeShaderAddTextureMessage>,
         nullptr, &shaderAddressedRequest<ChangeShaderDelTextureMessage>,
         &shaderRebindRequest<ChangeShaderTextureBindingsMessage>, &shaderSourceRequest<ChangeShaderTextureSourceMessage>},
        {"_SAMPLERS", "_SAMPLER_GROUP", "Samplers", "Sampler :", true,
         {SHADER_MIN_24, SHADER_MIN_24, R"(, "minSize": {"x": 24, "y": 24}, "maxSize": {"y": 24})", SHADER_MIN_24, "", "", "",
          R"(, "maxSize": {"x": 24})"},
         &ShaderUiData::samplers, "SAMPLER_POP_UP_LIST", &shaderAddAtFreeSlot<ChangeShaderAddSamplerMessage>, nullptr,
         &shaderAddressedRequest<ChangeShaderDelSamplerMessage>, &shaderRebindRequest<ChangeShaderSamplerBindingsMessage>,
         &shaderSourceRequest<ChangeShaderSamplerSourceMessage>},
        {"_UAV", "_UAV_GROUP", "Uavs", "Resource :", false,
         {SHADER_MIN_24, SHADER_MIN_24, SHADER_MIN_24, SHADER_MIN_24, "", "", "", R"(, "maxSize": {"x": 24})"}, &ShaderUiData::uavBuffers,
         "UAV_POP_UP_LIST", nullptr, &shaderAddChosenAtFreeSlot<ChangeShaderAddUavMessage>,
         &shaderAddressedRequest<ChangeShaderDelUavMessage>, &shaderRebindRequest<ChangeShaderUavBindingsMessage>,
         &shaderSourceRequest<ChangeShaderUavSourceMessage>},
    };

    // The last column names the parameter window of a kind, one of SHADER_SLOT_WINDOWS, or is null
    // for a kind without one, as type 5. The type numbers travel as combo data and are what
    // findShaderPassSlotKind looks for, so they must stay unique; the row order is the order in
    // which the combo is filled.
    const ShaderPassSlotKindRow SHADER_PASS_SLOT_KINDS[14] = {
        {1, "VECTOR", "Vector4", "VECTOR"},
        {2, "MATRIX", "Matrix4", "MATRIX"},
        {3, "CAM_CORNERS_WORLD", "World camera corners", "CAM"},
        {4, "CAM_CORNERS_VIEW", "View camera corners", "CAM"},
        {5, "TARGET_SIZE", "Target size", nullptr},
        {6, "PROJECTION_PARAMS", "Projection parameters", "CAM"},
        {7, "TEXTURE_SIZE", "Texture size", "TEX"},
        {8, "VIEW_MATRIX", "View matrix", "CAM"},
        {9, "VIEW_MATRIX_INV", "View matrix inverse", "CAM"},
        {10, "PROJ_MATRIX", "Projection matrix", "CAM"},
        {11, "PROJ_MATRIX_INV", "Projection matrix inverse", "CAM"},
        {12, "CAM_POSITION", "Camera position", "CAM"},
        {13, "CAM_DIRECTION_WORLD", "Camera direction", "CAM"},
        {14, "TIME", "Time", "TIME"},
    };

    // The distinct window names from the table's last column. A new name there needs an entry here
    // and a window loaded in createComponents.
    const char* const SHADER_SLOT_WINDOWS[5] = {"VECTOR", "MATRIX", "CAM", "TEX", "TIME"};

    // Searches by number instead of indexing, as the types start at 1: type 9 sits at index 8. A
    // number outside the table, such as 0 or 15, gives null, which the caller must test for.
    const ShaderPassSlotKindRow* findShaderPassSlotKind(int32_t type)
    {
        for (const ShaderPassSlotKindRow& row : SHADER_PASS_SLOT_KINDS)
            if (row.type == type)
                return &row;
        return nullptr;
    }

    // Returns null as soon as one template fails to load, without trying those that follow. The
    // single windows go first, the tabs after them and the panel's frame last.
    qvWinUi::Component* ShaderInterfaceCreatorInternals::createComponents(const std::string& rootName)
    {
        for (const ShaderBindingTab& tab : SHADER_BINDING_TABS)
            if (!loadShaderBindingWindow(tab, rootName))
                return nullptr;
        const bool slotWindows =
            loadShaderTemplate(ShaderInterfaceCreator::VECTOR_SLOT_TEMPLATE, rootName, {}) &&
            loadShaderTemplate(ShaderInterfaceCreator::MATRIX_SLOT_TEMPLATE, rootName,
                               {{"$matrixEdits$", shaderMatrixEdits(false)}, {"$matrixCells$", shaderMatrixEdits(true)}}) &&
            loadShaderOneRowSlot(rootName, "_SLOT_CAM", "Camera parameters", "Forced Camera :", false) &&
            loadShaderOneRowSlot(rootName, "_SLOT_TEX", "Texture parameters", "Texture :", false) &&
            loadShaderOneRowSlot(rootName, "_SLOT_TIME", "Time parameters", "Modulo (Ms) :", true);
        if (!slotWindows || !loadShaderTemplate(ShaderInterfaceCreator::CONSTANT_BUFFER_TEMPLATE, rootName, {}) ||
            !loadShaderTemplate(ShaderInterfaceCreator::INSTANCE_TEMPLATE, rootName, {}) ||
            !loadShaderTemplate(ShaderInterfaceCreator::TABS_TEMPLATE, rootName, {}) ||
            loadFramedPanel(ShaderInterfaceCreator::MAIN_TEMPLATE, rootName, ShaderKind::ROW,
                            PanelFrameKeys{ONE_LINE_HIGH, ONE_LINE_HIGH, ONE_LINE_HIGH, false}) == nullptr)
            return nullptr;
        const qvMemory::StringView root(rootName.data(), rootName.size());
        // The textures show first, whichever back-end made the tabs.
        auto* tabs = findPanelPart<qvWinUi::TabWindow>(root, "_RES_TYPE_TABS");
        // A tab that is already active is left alone, and the count is tested because an empty tab
        // window has no tab 0 to show.
        if (tabs != nullptr && tabs->getActiveTab() == nullptr && tabs->getTabCount() > 0)
            tabs->setActiveTab(tabs->getTabByIndex(0));
        return findPanelPart(root, "");
    }

    void ShaderInterfaceCreatorInternals::fillSlotTypeCombos(const qvMemory::StringView& rootName)
    {
        // Each entry carries its type number as data, so the kind can be told without relying on
        // label or position.
        if (auto* combo = findPanelPart<qvWinUi::ComboBox>(rootName, "_CBUF_SLOT_TYPE_COMBO"))
            for (const ShaderPassSlotKindRow& row : SHADER_PASS_SLOT_KINDS)
                combo->insertEntry(row.comboLabel, enumData(unsigned(row.type)));
        // This combo's numbers are a series of their own: 1 stands for WORLD_MATRIX here but for
        // Vector4 in the pass slot table, so it must not be looked up with findShaderPassSlotKind.
        if (auto* combo = findPanelPart<qvWinUi::ComboBox>(rootName, "_INSTANCE_SLOT_TYPE_COMBO"))
            combo->insertEntry("WORLD_MATRIX", enumData(1));
    }

    qvWinUi::Component* ShaderPanel::buildComponents(const std::string& rootName)
    {
        return ShaderInterfaceCreatorInternals::createComponents(rootName);
    }

    void ShaderPanel::fillCombos(const qvMemory::StringView& rootName)
    {
        ShaderInterfaceCreatorInternals::fillSlotTypeCombos(rootName);
    }

    // Must run after buildComponents, since it finds the controls by name. A list, combo or tab
    // window that is not found is skipped.
    void ShaderPanel::bindFields(const qvMemory::String& rootName)
    {
        using ShaderRefreshes = ShaderInterfaceInternals;
        if (auto* tabs = findPanelPart<qvWinUi::TabWindow>(rootName, "_RES_TYPE_TABS"))
            tabs->setTabSwitchCallback([rootName](qvWinUi::TabWindow*, qvWinUi::TabWindow::Tab*, bool before) {
                return ShaderInterfaceCallbacks::onTabSwitch(rootName, before);
            });
        // Each list goes with the refresh function for its own record type; a mismatched pair
        // would still compile and read the attached data as the wrong type.
        bindShaderListRefresh(rootName, "_TEX_LIST", &ShaderRefreshes::refreshTextureBinding);
        bindShaderListRefresh(rootName, "_SAMPLERS_LIST", &ShaderRefreshes::refreshSamplerBinding);
        bindShaderListRefresh(rootName, "_UAV_LIST", &ShaderRefreshes::refreshUavBinding);
        bindShaderListRefresh(rootName, "_CBUF_LIST", &ShaderRefreshes::refreshConstantBuffer);
        bindShaderListRefresh(rootName, "_CBUF_SLOT_LIST", &ShaderRefreshes::refreshPassSlot);
        bindShaderListRefresh(rootName, "_INSTANCE_SLOT_LIST", &ShaderRefreshes::refreshInstanceSlot);
        bindClick(findPanelPart(rootName, "_PROGRAM_BUTTON"),
                  [rootName] { ShaderInterfaceCallbacks::onChangeShaderProgramButton(rootName); });
        for (const ShaderBindingTab& tab : SHADER_BINDING_TABS)
        {
            const std::string prefix = tab.prefix;
            // The same four handlers serve all three tabs and get the tab's row to tell them
            // apart; _TEX and _ADD together give the button _TEX_ADD.
            const std::pair<const char*, void (*)(const ShaderBindingTab&, const qvMemory::StringView&)> buttons[] = {
                {"_ADD", &ShaderInterfaceCallbacks::onAddBindingButton},
                {"_DEL", &ShaderInterfaceCallbacks::onDelBindingButton},
                {"_UPDATE", &ShaderInterfaceCallbacks::onUpdateBindingButton},
                {"_SRC_BUTTON", &ShaderInterfaceCallbacks::onBindingSourceButton}};
            // The captured tab refers to the row in SHADER_BINDING_TABS, not to a loop copy, so it
            // stays valid. The action is copied, because the buttons array is gone after this
            // iteration.
            for (const auto& button : buttons)
                bindClick(findPanelPart(rootName, (prefix + button.first).c_str()),
                          [rootName, &tab, action = button.second] { action(tab, rootName); });
        }
        using ShaderActions = ShaderInterfaceCallbacks;
        const std::pair<const char*, void (*)(const qvMemory::StringView&)> slotButtons[] = {
            {"_CBUF_ADD", &ShaderActions::onAddConstantBufferButton},
            {"_CBUF_DEL", &ShaderActions::onDelConstantBufferButton},
            {"_CBUF_UPDATE", &ShaderActions::onUpdateConstantBufferButton},
            {"_CBUF_SLOT_ADD", &ShaderActions::onAddPassSlotButton},
            {"_CBUF_SLOT_DEL", &ShaderActions::onDelPassSlotButton},
            {"_CBUF_SLOT_UP", &ShaderActions::onUpPassSlotButton},
            {"_CBUF_SLOT_DOWN", &ShaderActions::onDownPassSlotButton},
            {"_SLOT_VECTOR_OK", &ShaderActions::onSlotVectorOkButton},
            {"_SLOT_MATRIX_OK", &ShaderActions::onSlotMatrixOkButton},
            {"_SLOT_CAM_SEARCH", &ShaderActions::onSlotCameraSearchButton},
            {"_SLOT_TEX_SEARCH", &ShaderActions::onSlotTextureSearchButton},
            {"_SLOT_TIME_OK", &ShaderActions::onSlotTimeOkButton},
            {"_INSTANCE_SLOT_ADD", &ShaderActions::onAddInstanceSlotButton},
            {"_INSTANCE_SLOT_DEL", &ShaderActions::onDelInstanceSlotButton},
            {"_INSTANCE_SLOT_UP", &ShaderActions::onUpInstanceSlotButton},
            {"_INSTANCE_SLOT_DOWN", &ShaderActions::onDownInstanceSlotButton},
            {"_INSTANCE_MAX_OK", &ShaderActions::onInstanceMaxOkButton}};
        for (const auto& button : slotButtons)
            bindClick(findPanelPart(rootName, button.first), [rootName, action = button.second] { action(rootName); });
        if (auto* combo = findPanelPart<qvWinUi::ComboBox>(rootName, "_CBUF_SLOT_TYPE_COMBO"))
            combo->setSelectionCallback(
                [rootName](qvWinUi::ComboBox* changed) { ShaderActions::onPassSlotTypeCombo(changed, rootName); });
        // Only one instance-slot kind exists: choosing it changes nothing.
        if (auto* combo = findPanelPart<qvWinUi::ComboBox>(rootName, "_INSTANCE_SLOT_TYPE_COMBO"))
            combo->setSelectionCallback([](qvWinUi::ComboBox*) {});
    }

    Message* ShaderPanel::saveRequest(const qvMemory::StringView& name, ShaderUiData*, const qvMemory::StringView& path)
    {
        // The extension is settled once, so that the log line and the request name the same file.
        const qvMemory::String declaration = withDeclarationExtension(path, ".qvsh");
        EditorLogger::getInstance()->log(qvMemory::String("Saving Shader file : ") + declaration, "Save");
        return new SaveShaderDeclMessage(name, declaration);
    }

    void ShaderPanel::refresh(ShaderUiData* shown, const qvMemory::StringView& rootName)
    {
        ShaderInterfaceInternals::refreshInterface(shown, rootName);
    }

    // With before set, true is returned at once and nothing is refreshed. The lists are refilled
    // only in the other case, and only when a shader is selected in the panel.
    bool ShaderInterfaceCallbacks::onTabSwitch(const qvMemory::StringView& rootName, bool before)
    {
        if (before)
            return true;
        if (qvWinUi::ListBox::Item* selection = findPanelSelection(rootName))
            ShaderInterfaceInternals::refreshResourceLists(static_cast<ShaderUiData*>(selection->getAttachedData()),
                                                           rootName);
        return true;
    }
}
