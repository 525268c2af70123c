/*
 * Builds, fills and reads the pop-up in which the user asks for generated normals, binormals and
 * tangents of a mesh. attributeWindow loads the controls from a JSON template once and binds their
 * handlers; prepareAttributeWindow has to run for each mesh the window is opened for, since it
 * stores the mesh's name and refills the combos. Choosing a UV attribute enables the output kinds
 * that depend on one, and Ok turns the state of the controls into one GenerateAttributeMeshMessage
 * for the engine. Controls are found by name, so the strings in the template, the row table and
 * the handlers must agree.
 */
#include <qvEditor/meshes/MeshInterfaceCallbacks.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/meshes/MeshAttributeMessages.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/MainSystem.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        // The element names are the keys used by the layouts below and by the lookups in the code,
        // so a control has to be renamed in all of them together. The outer grid's fixed rows add
        // up to 170 + 170 + 35 = 375, the height of the window, so a taller group needs a taller
        // window as well.
        const char* const MESH_ATTRIBUTE_WINDOW_TEMPLATE = R"json({
    "element": {"name": "MESH_ATTRIBUTE_GENERATION_UI", "type": "WINDOW", "label": "Attribute generation",
                "width": 500, "height": 375},
    "children": [
        {"name": "MESH_ATTRIBUTE_INPUT_GROUP", "type": "GROUP_BOX", "label": "Source information"},
        {"name": "MESH_ATTRIBUTE_POSITION_LABEL", "type": "STATIC", "label": "Position attribute :", "alignHorizontal": "TOP_LEFT"},
        {"name": "MESH_ATTRIBUTE_POSITION_COMBO", "type": "COMBO_BOX"},
        {"name": "MESH_ATTRIBUTE_TEXTURE_LABEL", "type": "STATIC", "label": "UV attribute :", "alignHorizontal": "TOP_LEFT"},
        {"name": "MESH_ATTRIBUTE_TEXTURE_COMBO", "type": "COMBO_BOX"},
        {"name": "MESH_ATTRIBUTE_FRONT_CCW_LABEL", "type": "STATIC", "label": "Front counter-clockwise :", "alignHorizontal": "TOP_LEFT"},
        {"name": "MESH_ATTRIBUTE_FRONT_CCW_CHECK", "type": "CHECK_BOX", "label": ""},
        {"name": "MESH_ATTRIBUTE_OUTPUT_GROUP", "type": "GROUP_BOX", "label": "Output settings"},
        {"name": "MESH_ATTRIBUTE_NORMAL_CHECK", "type": "CHECK_BOX", "label": "Normals"},
        {"name": "MESH_ATTRIBUTE_NORMAL_EDIT", "type": "EDIT_BOX", "placeHolder": "Name (NORMAL)"},
        {"name": "MESH_ATTRIBUTE_BINORMAL_CHECK", "type": "CHECK_BOX", "label": "Binormals"},
        {"name": "MESH_ATTRIBUTE_BINORMAL_EDIT", "type": "EDIT_BOX", "placeHolder": "Name (BINORMAL)"},
        {"name": "MESH_ATTRIBUTE_TANGENT_CHECK", "type": "CHECK_BOX", "label": "Tangents"},
        {"name": "MESH_ATTRIBUTE_TANGENT_EDIT", "type": "EDIT_BOX", "placeHolder": "Name (TANGENT)"},
        {"name": "MESH_ATTRIBUTE_OK_BUTTON", "type": "BUTTON", "label": "Ok"},
        {"name": "MESH_ATTRIBUTE_CANCEL_BUTTON", "type": "BUTTON", "label": "Cancel"}
    ],
    "layouts": [
        {"parent": "MESH_ATTRIBUTE_GENERATION_UI", "type": "GRID", "width": 3, "height": 3,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 1, "size": 65}, {"index": 2, "size": 65}],
         "fixedSizeRows": [{"index": 0, "size": 170}, {"index": 1, "size": 170}, {"index": 2, "size": 35}],
         "components": [
            {"x": 0, "y": 0, "width": 3, "height": 1, "name": "MESH_ATTRIBUTE_INPUT_GROUP"},
            {"x": 0, "y": 1, "width": 3, "height": 1, "name": "MESH_ATTRIBUTE_OUTPUT_GROUP"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_CANCEL_BUTTON"},
            {"x": 2, "y": 2, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_OK_BUTTON"}]},
        {"parent": "MESH_ATTRIBUTE_INPUT_GROUP", "type": "GRID", "width": 2, "height": 3,
         "internalBorderWidth": 10, "internalBorderHeight": 10,
         "fixedSizeCols": [{"index": 0, "size": 170}],
         "fixedSizeRows": [{"index": 0, "size": 45}, {"index": 1, "size": 45}, {"index": 2, "size": 45}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_POSITION_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_POSITION_COMBO"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_TEXTURE_LABEL"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_TEXTURE_COMBO"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_FRONT_CCW_LABEL"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_FRONT_CCW_CHECK"}]},
        {"parent": "MESH_ATTRIBUTE_OUTPUT_GROUP", "type": "GRID", "width": 2, "height": 3,
         "internalBorderWidth": 10, "internalBorderHeight": 10,
         "fixedSizeCols": [{"index": 0, "size": 120}],
         "fixedSizeRows": [{"index": 0, "size": 45}, {"index": 1, "size": 45}, {"index": 2, "size": 45}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_NORMAL_CHECK"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_NORMAL_EDIT"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_BINORMAL_CHECK"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_BINORMAL_EDIT"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_TANGENT_CHECK"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "MESH_ATTRIBUTE_TANGENT_EDIT"}]}
    ]
})json";

        // The same label inserts the entry and selects it. It cannot clash with an attribute,
        // because an attribute's label starts with its index, as in "0 : None".
        constexpr const char* MESH_ATTRIBUTE_NO_TEXTURE = "None";

        // The mesh the window was opened for, by name: its record may be replaced or erased while the
        // pop-up is open, so "Ok" looks it up afresh.
        qvMemory::String& meshAttributeWindowMesh()
        {
            // Constructed on the first call and shared by all callers: prepareAttributeWindow
            // writes it and onAttributeOkButton reads it.
            static qvMemory::String name;
            return name;
        }

        // attributeWindow takes a null result to mean that the window is not built yet, so the
        // lookup asks the component manager each time instead of keeping pointers.
        qvWinUi::Component* meshAttributePart(const char* name)
        {
            return qvWinUi::MainSystem::getInstance()->getComponentManager()->get(name);
        }

        // The cast is unchecked: T has to be the class behind the "type" the template gives that
        // name, such as ComboBox for a COMBO_BOX. A null lookup stays null through the cast, so
        // callers can test the result.
        template <class T>
        T* meshAttributePartAs(const char* name)
        {
            return static_cast<T*>(meshAttributePart(name));
        }

        // One output kind of the window: its check box, its name edit and its default name.
        struct MeshAttributeOutputRow
        {
            // Component names, which must match the template.
            const char* check;
            const char* edit;
            // Used when the edit is left empty; the edit's placeholder shows this name to the
            // user, so the two should change together.
            const char* defaultName;
            // Counts only while a UV attribute is chosen: it would be requested against none otherwise.
            bool needsTexCoords;
        };

        // The order is fixed: onAttributeOkButton passes rows 0, 1 and 2 as the normal, binormal
        // and tangent names of the message.
        const MeshAttributeOutputRow MESH_ATTRIBUTE_OUTPUT_ROWS[] = {
            {"MESH_ATTRIBUTE_NORMAL_CHECK", "MESH_ATTRIBUTE_NORMAL_EDIT", "NORMAL", false},
            {"MESH_ATTRIBUTE_BINORMAL_CHECK", "MESH_ATTRIBUTE_BINORMAL_EDIT", "BINORMAL", true},
            {"MESH_ATTRIBUTE_TANGENT_CHECK", "MESH_ATTRIBUTE_TANGENT_EDIT", "TANGENT", true},
        };

        // Entries carry the attribute's index + 1, never a pointer into a record that may be replaced.
        const MeshAttributeUiData* meshAttributeOfEntry(const MeshUiData* mesh, const char* comboName)
        {
            // With three attributes, an entry value of 3 gives attributes[2]. The value 0, which
            // stands for "None" or no selection, gives null, and so does a 4 left over from a
            // record that had more attributes. The result points into the record, so it is good
            // only as long as the record is left alone.
            auto* combo = meshAttributePartAs<qvWinUi::ComboBox>(comboName);
            qvWinUi::ComboBox::Entry* entry = combo != nullptr ? combo->getCurrentSelection() : nullptr;
            const uintptr_t value = entry != nullptr ? reinterpret_cast<uintptr_t>(entry->getAttachedData()) : 0;
            return value != 0 && value <= mesh->attributes.size() ? &mesh->attributes[value - 1] : nullptr;
        }

        // The kinds that need texture coordinates count only while a UV attribute is chosen, as their
        // controls are enabled only then.
        qvMemory::String meshAttributeOutputName(const MeshAttributeOutputRow& row, bool texCoordsChosen)
        {
            // An empty result means that the kind is not requested. The UV test is needed besides
            // the check box because disabling a box does not clear it here: with Tangents checked
            // and the UV combo set back to "None", isChecked can still be true.
            auto* check = meshAttributePartAs<qvWinUi::CheckBox>(row.check);
            if (check == nullptr || !check->isChecked() || (row.needsTexCoords && !texCoordsChosen))
                return qvMemory::String();
            qvWinUi::Component* edit = meshAttributePart(row.edit);
            // A missing edit counts as an empty one. A checked Normals row with nothing typed
            // gives "NORMAL"; with "N2" typed it gives "N2".
            const qvMemory::StringView typed = edit != nullptr ? edit->getLabel() : qvMemory::StringView();
            return typed.getSize() != 0 ? qvMemory::String(typed) : qvMemory::String(row.defaultName);
        }

        // Hides the window instead of destroying it, so that attributeWindow finds it again with
        // its handlers still bound.
        void hideMeshAttributeWindow()
        {
            if (qvWinUi::Component* window = meshAttributePart(MeshInterfaceCallbacks::ATTRIBUTE_WINDOW))
                window->setVisibility(false);
        }
    }

    // Returns the one attribute window, building it on the first call, or null when the template
    // cannot be loaded. Its contents are left to prepareAttributeWindow.
    qvWinUi::Component* MeshInterfaceCallbacks::attributeWindow()
    {
        // Returning early also keeps the handlers below from being bound a second time.
        if (qvWinUi::Component* built = meshAttributePart(ATTRIBUTE_WINDOW))
            return built;
        qvWinUi::Component* window = loadPanelTemplate(MESH_ATTRIBUTE_WINDOW_TEMPLATE);
        if (window == nullptr)
            return nullptr;
        // The controls can be looked up only after loadPanelTemplate has made them, so the binding
        // has to follow it.
        meshAttributePartAs<qvWinUi::ComboBox>("MESH_ATTRIBUTE_TEXTURE_COMBO")
            ->setSelectionCallback([](qvWinUi::ComboBox* combo) { onAttributeTextureSelected(combo); });
        qvWinUi::Component* ok = meshAttributePart("MESH_ATTRIBUTE_OK_BUTTON");
        bindClick(ok, [ok] { onAttributeOkButton(ok); });
        qvWinUi::Component* cancel = meshAttributePart("MESH_ATTRIBUTE_CANCEL_BUTTON");
        bindClick(cancel, [cancel] { onAttributeCancelButton(cancel); });
        return window;
    }

    // Resets the whole window for the given mesh, since the same window is reused and would
    // otherwise show the previous mesh's attributes and choices.
    void MeshInterfaceCallbacks::prepareAttributeWindow(const MeshUiData* mesh)
    {
        // attributeWindow comes first because it creates the controls used below. For a null mesh
        // the stored name and the controls stay as they were.
        if (attributeWindow() == nullptr || mesh == nullptr)
            return;
        meshAttributeWindowMesh() = mesh->name;
        auto* position = meshAttributePartAs<qvWinUi::ComboBox>("MESH_ATTRIBUTE_POSITION_COMBO");
        auto* texture = meshAttributePartAs<qvWinUi::ComboBox>("MESH_ATTRIBUTE_TEXTURE_COMBO");
        // Both lists are emptied before refilling, or the entries of the last mesh would remain.
        // No position entry is selected here; with none chosen, Ok sends no request.
        position->clearEntries();
        texture->clearEntries();
        texture->insertEntry(MESH_ATTRIBUTE_NO_TEXTURE, nullptr);
        for (size_t i = 0; i < mesh->attributes.size(); ++i)
        {
            // The index keeps labels distinct when two attributes share a name: "0 : UV" and "1 :
            // UV". The name is copied by pointer and size, so it needs no terminating zero.
            const std::string label = std::to_string(i) + " : " +
                                      std::string(mesh->attributes[i].name.getData(), mesh->attributes[i].name.getSize());
            const qvMemory::StringView view(label.data(), label.size());
            // Attribute 0 is stored as 1, because 0 is the null data of "None".
            // meshAttributeOfEntry subtracts the 1 again.
            position->insertEntry(view, enumData(unsigned(i + 1)));
            texture->insertEntry(view, enumData(unsigned(i + 1)));
        }
        // Starting without a UV attribute has to go with the loop below, which disables the rows
        // that need one; the two must agree.
        texture->setSelectedEntryPerLabel(MESH_ATTRIBUTE_NO_TEXTURE);
        setChecked(meshAttributePartAs<qvWinUi::CheckBox>("MESH_ATTRIBUTE_FRONT_CCW_CHECK"), true);
        for (const MeshAttributeOutputRow& row : MESH_ATTRIBUTE_OUTPUT_ROWS)
        {
            // Normals start checked and enabled; binormals and tangents start unchecked and
            // disabled. The edits are emptied so that the default names apply.
            auto* check = meshAttributePartAs<qvWinUi::CheckBox>(row.check);
            setChecked(check, !row.needsTexCoords);
            setLabel(meshAttributePart(row.edit), "");
            setEnabled(check, !row.needsTexCoords);
            setEnabled(meshAttributePart(row.edit), !row.needsTexCoords);
        }
    }

    // Follows the UV combo by enabling or disabling the dependent rows. Checks and typed names are
    // left alone, so they survive a change to "None" and back; meshAttributeOutputName ignores
    // them in the meantime.
    bool MeshInterfaceCallbacks::onAttributeTextureSelected(qvWinUi::ComboBox* combo)
    {
        qvWinUi::ComboBox::Entry* entry = combo->getCurrentSelection();
        // Null data marks the "None" entry; real attributes carry at least 1.
        const bool chosen = entry != nullptr && entry->getAttachedData() != nullptr;
        for (const MeshAttributeOutputRow& row : MESH_ATTRIBUTE_OUTPUT_ROWS)
            if (row.needsTexCoords)
            {
                setEnabled(meshAttributePart(row.check), chosen);
                setEnabled(meshAttributePart(row.edit), chosen);
            }
        return true;
    }

    // Reads the controls against the mesh's current record and posts the request. The window
    // closes whether or not a request was posted.
    bool MeshInterfaceCallbacks::onAttributeOkButton(qvWinUi::Component*)
    {
        // The lookup is by the name stored when the window was prepared, and gives null if no mesh
        // is held under that name now.
        const MeshUiData* mesh = MeshUiDataTracker::getInstance()->find(meshAttributeWindowMesh());
        const MeshAttributeUiData* position =
            mesh != nullptr ? meshAttributeOfEntry(mesh, "MESH_ATTRIBUTE_POSITION_COMBO") : nullptr;
        // Gone meanwhile, or nothing to read positions from: the window closes without a request.
        if (position != nullptr)
        {
            qvGraphics::AttributeGenerationInfo settings;
            auto* ccw = meshAttributePartAs<qvWinUi::CheckBox>("MESH_ATTRIBUTE_FRONT_CCW_CHECK");
            settings._frontCcw = ccw != nullptr && ccw->isChecked();
            settings._positionAttribute = position->toLayoutAttribute();
            const MeshAttributeUiData* texture = meshAttributeOfEntry(mesh, "MESH_ATTRIBUTE_TEXTURE_COMBO");
            // Without a UV attribute the field keeps the value AttributeGenerationInfo starts
            // with.
            if (texture != nullptr)
                settings._texCoordAttribute = texture->toLayoutAttribute();
            // The same flag goes to all three rows, so a kind that needs UVs can be named only if
            // _texCoordAttribute was set above. With a UV chosen, Normals checked and blank,
            // Binormals unchecked and Tangents typed as "T1", the names sent are "NORMAL", "" and
            // "T1".
            const bool uv = texture != nullptr;
            MessageOrchestrator::getInstance()->postToEngine(new GenerateAttributeMeshMessage(
                settings, mesh->name, meshAttributeOutputName(MESH_ATTRIBUTE_OUTPUT_ROWS[0], uv),
                meshAttributeOutputName(MESH_ATTRIBUTE_OUTPUT_ROWS[1], uv), meshAttributeOutputName(MESH_ATTRIBUTE_OUTPUT_ROWS[2], uv)));
        }
        hideMeshAttributeWindow();
        return true;
    }

    // Drops the choices by merely hiding the window; the next prepareAttributeWindow with a mesh
    // resets them.
    bool MeshInterfaceCallbacks::onAttributeCancelButton(qvWinUi::Component*)
    {
        hideMeshAttributeWindow();
        return true;
    }
}
