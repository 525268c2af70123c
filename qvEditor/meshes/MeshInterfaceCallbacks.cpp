/*
 * Handles the mesh panel's actions: opening the creation window, loading a declaration, reading a
 * model file, opening the attribute window and zooming the preview. The panel actions start from
 * the list's selection and quietly do nothing without one. Slow or deferred work gets copies of
 * the names rather than record pointers, since the list may change in the meantime. File reading
 * goes to the worker pool and drawing goes to the engine as messages, so neither is done inside
 * the callback.
 */
#include <qvEditor/meshes/MeshInterfaceCallbacks.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/core/WorkerPool.h>
#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/meshes/MeshPreviewMessages.h>
#include <qvEditor/meshes/MeshSourceMessages.h>
#include <qvEditor/resourcePanels/PanelControls.h>

#include <QuenvarWinUi/InputEvents.h>

namespace qvEditor
{
    namespace
    {
        using MeshCreation = CreationWindow<MeshKind>;

        // The selected mesh's name, taken before a modal dialog lets the list change.
        qvMemory::String selectedMeshName(const qvMemory::StringView& baseName)
        {
            qvWinUi::ListBox::Item* selection = findPanelSelection(baseName);
            // An empty name stands for "nothing selected", and the callers test for that instead
            // of a null item.
            return selection != nullptr ? qvMemory::String(selection->getLabel()) : qvMemory::String();
        }

        // Lays one point of the pop-up on one point of the button: BOTTOM_LEFT on TOP_LEFT opens
        // it above the button, TOP on BOTTOM_LEFT opens it below.
        qvWinUi::NotificationPositionDescriptor meshPopupPlace(qvWinUi::Component* button, qvWinUi::RELATIVE_POSITION popupAnchor,
                                                               qvWinUi::RELATIVE_POSITION buttonAnchor)
        {
            qvWinUi::NotificationPositionDescriptor position;
            position.relativeTo = button;
            position.popupAnchor = popupAnchor;
            position.targetAnchor = buttonAnchor;
            return position;
        }
    }

    void MeshInterfaceCallbacks::onAddButton(qvWinUi::Button* button)
    {
        qvWinUi::Component* window = MeshCreation::get("EDITOR_VALIDATION_");
        if (window == nullptr)
            return;
        qvWinUi::PopupCustomDescriptor popup;
        popup.component = window;
        popup.flag = true;
        // Focus waits until the window is shown, and the edit is looked up at that moment, so a
        // missing edit merely leaves the focus alone.
        popup.onShown = [] {
            if (qvWinUi::Component* edit = MeshCreation::get("EDITOR_VALIDATION_NAME_EDIT_"))
                edit->focusWindow();
        };
        EditorPopups::showCustom(meshPopupPlace(button, qvWinUi::BOTTOM_LEFT, qvWinUi::TOP_LEFT), popup);
    }

    void MeshInterfaceCallbacks::onLoadDeclButton()
    {
        qvWinUi::Component* path = MeshCreation::get("EDITOR_VALIDATION_LOAD_EDIT_");
        if (path == nullptr)
            return;
        // With a path, the whole job passes to the common load. The steps below are for the empty
        // path only.
        if (!path->getLabel().empty())
        {
            MeshCreation::load();
            return;
        }
        // Clears the typed name before hiding, so that it is not still there when the window is
        // next opened.
        setLabel(MeshCreation::get("EDITOR_VALIDATION_NAME_EDIT_"), "");
        if (qvWinUi::Component* window = MeshCreation::get("EDITOR_VALIDATION_"))
            window->setVisibility(false);
    }

    bool MeshInterfaceCallbacks::onLoadButton(qvWinUi::Button*, const qvMemory::StringView& baseName)
    {
        const qvMemory::String meshName = selectedMeshName(baseName);
        // Only looked up, not created: the explorer exists once createCommonExtras has run. Both
        // conditions are tested before the dialog, so the user is not asked for a file that could
        // not be used.
        auto* explorer = static_cast<qvWinUi::FileExplorer*>(uiComponents()->get(SOURCE_EXPLORER));
        if (meshName.empty() || explorer == nullptr)
            return true;
        const qvMemory::String path = explorer->showDialog(false);
        if (path.empty())
            return true;
        // The task may run after this callback has returned, so it owns its strings; the base name
        // arrives as a view and is copied for that reason.
        WorkerPool::getInstance()->addTask([meshName, path, base = qvMemory::String(baseName)] {
            MeshMessageInternals::loadMeshSourceData(meshName, path, base);
        });
        return true;
    }

    bool MeshInterfaceCallbacks::onAttributeGenerateButton(qvWinUi::Button* button, const qvMemory::StringView& baseName)
    {
        qvWinUi::ListBox::Item* selection = findPanelSelection(baseName);
        // The window is built only when a mesh is selected, so a click without one costs nothing.
        qvWinUi::Component* window = selection != nullptr ? attributeWindow() : nullptr;
        if (window == nullptr)
            return true;
        // The window keeps the mesh's name, not its record: the record may go while the pop-up is open.
        prepareAttributeWindow(static_cast<MeshUiData*>(selection->getAttachedData()));
        qvWinUi::PopupCustomDescriptor popup;
        popup.component = window;
        popup.flag = true;
        EditorPopups::showCustom(meshPopupPlace(button, qvWinUi::TOP, qvWinUi::BOTTOM_LEFT), popup);
        return true;
    }

    void MeshInterfaceCallbacks::onPreviewWheel(qvWinUi::Window* window, const qvWinUi::WheelEventData& wheel,
                                                const qvMemory::StringView& baseName)
    {
        const qvMemory::String meshName = selectedMeshName(baseName);
        if (meshName.empty())
            return;
        MessageOrchestrator* orchestrator = MessageOrchestrator::getInstance();
        // The zoom is posted before the redraw so that the new image shows it. The false in the
        // second message keeps the camera as zoomed, whereas refreshDisplay passes true when it
        // shows a mesh.
        orchestrator->postToEngine(new ZoomMeshPreviewMessage(baseName, wheel.delta));
        orchestrator->postToEngine(new UpdateMeshPreviewMessage(baseName, meshName, window, false));
    }
}
