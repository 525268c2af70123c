/*
 * Shows the pop-up that asks how a loaded mesh source should be decoded, then hands the decoding
 * to the worker pool. showImportWindow builds the window on first use, attaches the loaded message
 * to it, preselects the detected format and opens it; the message stays attached only until
 * showCustom returns. The combo handlers switch between the OBJ and glTF groups and apply presets
 * by setting other controls. Ok reads the final state of the controls, takes the bytes out of the
 * message and queues a task that calls the matching decoder, while Cancel just hides the window.
 */
#include <qvEditor/meshes/MeshInterfaceCallbacks.h>

#include <qvEditor/core/WorkerPool.h>
#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/meshes/MeshSourceMessages.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/MainSystem.h>

namespace qvEditor
{
    namespace
    {
        // The OBJ and glTF groups share the same cell of the outer grid, x 0 and y 1, so at most
        // one of them should be visible. Both are hidden on load, and showMeshImportGroups brings
        // up the right one. The names are lookup keys for the code below.
        const char* const MESH_IMPORT_WINDOW_TEMPLATE = R"json({
    "element": {"name": "MESH_LOAD_UI", "type": "WINDOW", "label": "Mesh import", "width": 500, "height": 300},
    "children": [
        {"name": "MESH_LOAD_FORMAT_GROUP", "type": "GROUP_BOX", "label": "Data Format"},
        {"name": "MESH_LOAD_FORMAT_LABEL", "type": "STATIC", "label": "Format :"},
        {"name": "MESH_LOAD_FORMAT_COMBO", "type": "COMBO_BOX"},
        {"name": "MESH_LOAD_FORMAT_DETECTION_LABEL", "type": "STATIC", "label": ""},
        {"name": "MESH_LOAD_OBJ_GROUP", "type": "GROUP_BOX", "label": "Settings (obj)", "visibleOnLoad": false},
        {"name": "MESH_LOAD_GLTF_GROUP", "type": "GROUP_BOX", "label": "Settings (glTF)", "visibleOnLoad": false},
        {"name": "MESH_LOAD_OBJ_PRESET_COMBO", "type": "COMBO_BOX"},
        {"name": "MESH_LOAD_OBJ_SPACE_LABEL", "type": "STATIC", "label": "Space :"},
        {"name": "MESH_LOAD_OBJ_SPACE_COMBO", "type": "COMBO_BOX"},
        {"name": "MESH_LOAD_OBJ_INVERT_Y_CHECK", "type": "CHECK_BOX", "label": "Invert Y"},
        {"name": "MESH_LOAD_OBJ_INVERT_WINDING_CHECK", "type": "CHECK_BOX", "label": "Invert Winding"},
        {"name": "MESH_LOAD_OK_BUTTON", "type": "BUTTON", "label": "Ok"},
        {"name": "MESH_LOAD_OBJ_CANCEL_BUTTON", "type": "BUTTON", "label": "Cancel"}
    ],
    "layouts": [
        {"parent": "MESH_LOAD_UI", "type": "GRID", "width": 3, "height": 3,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 1, "size": 65}, {"index": 2, "size": 65}],
         "fixedSizeRows": [{"index": 0, "size": 65}, {"index": 2, "size": 40}],
         "components": [
            {"x": 0, "y": 0, "width": 3, "height": 1, "name": "MESH_LOAD_FORMAT_GROUP"},
            {"x": 0, "y": 1, "width": 3, "height": 1, "name": "MESH_LOAD_OBJ_GROUP"},
            {"x": 0, "y": 1, "width": 3, "height": 1, "name": "MESH_LOAD_GLTF_GROUP"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "MESH_LOAD_OBJ_CANCEL_BUTTON"},
            {"x": 2, "y": 2, "width": 1, "height": 1, "name": "MESH_LOAD_OK_BUTTON"}]},
        {"parent": "MESH_LOAD_FORMAT_GROUP", "type": "GRID", "width": 3, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 60}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "MESH_LOAD_FORMAT_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "MESH_LOAD_FORMAT_COMBO"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "MESH_LOAD_FORMAT_DETECTION_LABEL"}]},
        {"parent": "MESH_LOAD_OBJ_GROUP", "type": "GRID", "width": 3, "height": 3,
         "internalBorderWidth": 6, "internalBorderHeight": 6,
         "fixedSizeCols": [{"index": 0, "size": 60}, {"index": 2, "size": 120}],
         "fixedSizeRows": [{"index": 0, "size": 38}, {"index": 1, "size": 38}, {"index": 2, "size": 38}],
         "components": [
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "MESH_LOAD_OBJ_PRESET_COMBO"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "MESH_LOAD_OBJ_SPACE_LABEL"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "MESH_LOAD_OBJ_SPACE_COMBO"},
            {"x": 2, "y": 1, "width": 1, "height": 1, "name": "MESH_LOAD_OBJ_INVERT_Y_CHECK"},
            {"x": 2, "y": 2, "width": 1, "height": 1, "name": "MESH_LOAD_OBJ_INVERT_WINDING_CHECK"}]}
    ]
})json";

        // First entry of the preset combo, standing in as its title. It changes no setting when
        // chosen.
        constexpr const char* MESH_IMPORT_PRESET_TITLE = "Presets";
        // Presets are recognised by this label, as their entries carry no data.
        constexpr const char* MESH_IMPORT_BLENDER_PRESET = "Blender";

        qvWinUi::Component* meshImportPart(const char* name)
        {
            return qvWinUi::MainSystem::getInstance()->getComponentManager()->get(name);
        }

        // T must be the class of the control that the template declares under this name;
        // static_cast does not check it. Null passes through and can be tested.
        template <class T>
        T* meshImportPartAs(const char* name)
        {
            return static_cast<T*>(meshImportPart(name));
        }

        // The attached value of the combo's selection; -1 without one.
        int meshImportSelectedValue(const char* combo)
        {
            // The -1 is distinct from 0, which an entry can carry as a real value. A missing combo
            // and a combo without a selection both give -1, which the callers treat as no choice.
            auto* box = meshImportPartAs<qvWinUi::ComboBox>(combo);
            qvWinUi::ComboBox::Entry* entry = box != nullptr ? box->getCurrentSelection() : nullptr;
            return entry != nullptr ? int(reinterpret_cast<uintptr_t>(entry->getAttachedData())) : -1;
        }

        // A missing check box counts as unchecked.
        bool meshImportChecked(const char* check)
        {
            auto* box = meshImportPartAs<qvWinUi::CheckBox>(check);
            return box != nullptr && box->isChecked();
        }

        // Sets both groups in one call, so that switching formats cannot leave the old group
        // showing over the new one. Passing false twice hides both, as for an unknown format.
        void showMeshImportGroups(bool obj, bool gltf)
        {
            if (qvWinUi::Component* group = meshImportPart("MESH_LOAD_OBJ_GROUP"))
                group->setVisibility(obj);
            if (qvWinUi::Component* group = meshImportPart("MESH_LOAD_GLTF_GROUP"))
                group->setVisibility(gltf);
        }

        // The window is kept and only made invisible, so buildMeshImportWindow can return it for
        // the next import.
        void hideMeshImportWindow()
        {
            if (qvWinUi::Component* window = meshImportPart(MeshInterfaceCallbacks::IMPORT_WINDOW))
                window->setVisibility(false);
        }

        // Returns the existing window or loads, fills and binds a new one; null if the template
        // cannot be loaded.
        qvWinUi::Component* buildMeshImportWindow()
        {
            // This early return also protects the combos: fillImportWindow inserts without
            // clearing, so a second run would add every entry twice.
            if (qvWinUi::Component* built = meshImportPart(MeshInterfaceCallbacks::IMPORT_WINDOW))
                return built;
            qvWinUi::Component* window = loadPanelTemplate(MESH_IMPORT_WINDOW_TEMPLATE);
            if (window == nullptr)
                return nullptr;
            // The combos are filled before their handlers are set, so selecting the preset title
            // during the fill does not reach onImportPresetSelected.
            MeshInterfaceCreatorInternals::fillImportWindow();
            meshImportPartAs<qvWinUi::ComboBox>("MESH_LOAD_FORMAT_COMBO")
                ->setSelectionCallback([](qvWinUi::ComboBox* combo) { MeshInterfaceCallbacks::onImportFormatSelected(combo); });
            meshImportPartAs<qvWinUi::ComboBox>("MESH_LOAD_OBJ_PRESET_COMBO")
                ->setSelectionCallback([](qvWinUi::ComboBox* combo) { MeshInterfaceCallbacks::onImportPresetSelected(combo); });
            qvWinUi::Component* ok = meshImportPart("MESH_LOAD_OK_BUTTON");
            // The handlers are static members, called without an object; their bool result is
            // dropped here.
            bindClick(ok, [ok] { MeshInterfaceCallbacks::onImportOkButton(ok); });
            qvWinUi::Component* cancel = meshImportPart("MESH_LOAD_OBJ_CANCEL_BUTTON");
            bindClick(cancel, [cancel] { MeshInterfaceCallbacks::onImportCancelButton(cancel); });
            return window;
        }
    }

    // Adds the fixed entries of the combos. The template must be loaded first, because the
    // controls are used without a null test.
    void MeshInterfaceCreatorInternals::fillImportWindow()
    {
        auto* format = meshImportPartAs<qvWinUi::ComboBox>("MESH_LOAD_FORMAT_COMBO");
        // The labels "Obj" and "GlTF" are used again by showImportWindow to select the detected
        // format, so they must be spelled the same there. The attached kind is what the handlers
        // read.
        format->insertEntry("Obj", enumData(MESH_SOURCE_OBJ));
        format->insertEntry("GlTF", enumData(MESH_SOURCE_GLTF));
        auto* preset = meshImportPartAs<qvWinUi::ComboBox>("MESH_LOAD_OBJ_PRESET_COMBO");
        // Neither preset entry carries data; the handler tells them apart by label.
        preset->insertEntry(MESH_IMPORT_PRESET_TITLE, nullptr);
        preset->insertEntry(MESH_IMPORT_BLENDER_PRESET, nullptr);
        preset->setSelectedEntryPerLabel(MESH_IMPORT_PRESET_TITLE);
        auto* space = meshImportPartAs<qvWinUi::ComboBox>("MESH_LOAD_OBJ_SPACE_COMBO");
        // The attached value is the one onImportOkButton reads back to choose the space.
        space->insertEntry("UP_Y_FRONT_Z", enumData(qvGraphics::UP_Y_FRONT_Z));
        space->insertEntry("UP_Y_FRONT_MINUS_Z", enumData(qvGraphics::UP_Y_FRONT_MINUS_Z));
    }

    // Opens the import pop-up for a loaded source. The message must not be null and must outlive
    // the showCustom call; it is only lent to the window and is not deleted here. If the window
    // cannot be built, the function returns without starting an import.
    void MeshInterfaceCallbacks::showImportWindow(MeshDataLoadedMessage* loaded, const qvMemory::StringView& panelBaseName)
    {
        qvWinUi::Component* window = buildMeshImportWindow();
        if (window == nullptr)
            return;
        // This is how Ok gets at the message, so it has to be set before the pop-up is shown.
        window->setData(loaded);
        qvWinUi::Component* detection = meshImportPart("MESH_LOAD_FORMAT_DETECTION_LABEL");
        const int detected = loaded->getDetectedKind();
        // Any kind other than the two known ones is reported as undetected; both settings groups
        // are then hidden below until a format is chosen.
        if (detected == MESH_SOURCE_OBJ)
            setLabel(detection, "(Detected : obj)");
        else if (detected == MESH_SOURCE_GLTF)
            setLabel(detection, "(Detected : glTF)");
        else
            setLabel(detection, "(Could not detect the format)");
        // The format chosen is the one detected, so that the window does not say "Obj" for a glTF file.
        if (detected == MESH_SOURCE_OBJ || detected == MESH_SOURCE_GLTF)
            if (auto* format = meshImportPartAs<qvWinUi::ComboBox>("MESH_LOAD_FORMAT_COMBO"))
                format->setSelectedEntryPerLabel(detected == MESH_SOURCE_OBJ ? "Obj" : "GlTF");

        // A closed panel's import still goes on: the window is then placed on the screen.
        qvWinUi::NotificationPositionDescriptor position;
        // The anchor is the panel's load button, found by suffix: a base name of "PANEL" looks for
        // "PANEL_LOAD".
        position.relativeTo = qvWinUi::MainSystem::getInstance()->getComponentManager()->get(
            qvMemory::String(panelBaseName) + "_LOAD");
        if (position.relativeTo != nullptr)
        {
            // Anchors are set only when there is a component to anchor to; otherwise the
            // descriptor keeps its defaults.
            position.popupAnchor = qvWinUi::TOP;
            position.targetAnchor = qvWinUi::BOTTOM_LEFT;
        }
        qvWinUi::PopupCustomDescriptor popup;
        popup.component = window;
        showMeshImportGroups(detected == MESH_SOURCE_OBJ, detected == MESH_SOURCE_GLTF);
        // Again once shown: the pop-up loads the window again, and the format groups are hidden on load.
        popup.onShown = [detected] {
            showMeshImportGroups(detected == MESH_SOURCE_OBJ, detected == MESH_SOURCE_GLTF);
        };
        EditorPopups::showCustom(position, popup);
        // Detaches the message after the call, so the reused window keeps no pointer to it. From
        // here on, Ok would find null and queue nothing.
        window->setData(nullptr);
    }

    // Shows the settings that belong to the chosen format. Without a selection the value is -1,
    // which matches neither kind, so both groups are hidden.
    bool MeshInterfaceCallbacks::onImportFormatSelected(qvWinUi::ComboBox*)
    {
        const int kind = meshImportSelectedValue("MESH_LOAD_FORMAT_COMBO");
        showMeshImportGroups(kind == MESH_SOURCE_OBJ, kind == MESH_SOURCE_GLTF);
        return true;
    }

    // A preset is not stored anywhere: it only sets the space combo and the two check boxes. The
    // user can still change them afterwards, and Ok reads whatever they show by then.
    bool MeshInterfaceCallbacks::onImportPresetSelected(qvWinUi::ComboBox* combo)
    {
        qvWinUi::ComboBox::Entry* chosen = combo->getCurrentSelection();
        // Choosing the title falls through without touching the settings.
        if (chosen != nullptr && chosen->getLabel() == MESH_IMPORT_BLENDER_PRESET)
        {
            if (auto* space = meshImportPartAs<qvWinUi::ComboBox>("MESH_LOAD_OBJ_SPACE_COMBO"))
                space->setSelectedEntryPerLabel("UP_Y_FRONT_Z");
            setChecked(meshImportPartAs<qvWinUi::CheckBox>("MESH_LOAD_OBJ_INVERT_Y_CHECK"), true);
            setChecked(meshImportPartAs<qvWinUi::CheckBox>("MESH_LOAD_OBJ_INVERT_WINDING_CHECK"), true);
        }
        // The combo always shows its title, so choosing the preset again applies it again.
        combo->setSelectedEntryPerLabel(MESH_IMPORT_PRESET_TITLE);
        return true;
    }

    // Starts the decoding if there is both a message and a valid format; otherwise the window
    // closes without an import.
    bool MeshInterfaceCallbacks::onImportOkButton(qvWinUi::Component*)
    {
        qvWinUi::Component* window = meshImportPart(IMPORT_WINDOW);
        // The cast relies on showImportWindow, which attaches a MeshDataLoadedMessage or null.
        auto* loaded = window != nullptr ? static_cast<MeshDataLoadedMessage*>(window->getData()) : nullptr;
        const int kind = meshImportSelectedValue("MESH_LOAD_FORMAT_COMBO");
        if (loaded != nullptr && (kind == MESH_SOURCE_OBJ || kind == MESH_SOURCE_GLTF))
        {
            // The controls are read here, into values the task captures, so that the task itself
            // does not touch the window. The options are filled for glTF too, but only the OBJ
            // branch uses them.
            qvGraphics::ObjDecodeOptions options;
            // Only a selected value of 1 gives space 1. The value 0 and the -1 of an empty
            // selection both give space 0, so the cast never sees a number outside these two.
            options._objSpace = qvGraphics::OBJ_SPACE(meshImportSelectedValue("MESH_LOAD_OBJ_SPACE_COMBO") == 1 ? 1 : 0);
            options._invertUvY = meshImportChecked("MESH_LOAD_OBJ_INVERT_Y_CHECK");
            options._invertWindingOrder = meshImportChecked("MESH_LOAD_OBJ_INVERT_WINDING_CHECK");
            // The task owns everything it uses: the message goes when the pop-up has ended.
            auto task = [name = qvMemory::String(loaded->getMeshName()), path = qvMemory::String(loaded->getSourcePath()),
                         bytes = loaded->takeBytes(), options, kind] {
                // The test above let only the two known kinds through, so the else branch can only
                // be glTF.
                if (kind == MESH_SOURCE_OBJ)
                    MeshMessageInternals::decodeObjSource(name, path, bytes, options);
                else
                    MeshMessageInternals::decodeGltfSource(name, path, bytes);
            };
            // Moved because the closure holds the source bytes; passing it as an lvalue could copy
            // the whole file.
            WorkerPool::getInstance()->addTask(std::move(task));
        }
        // Runs on each path, also when nothing was queued, so Ok never leaves the window open.
        hideMeshImportWindow();
        return true;
    }

    // Queues no task and leaves the bytes in the message; showImportWindow detaches the message
    // once showCustom returns.
    bool MeshInterfaceCallbacks::onImportCancelButton(qvWinUi::Component*)
    {
        hideMeshImportWindow();
        return true;
    }
}
