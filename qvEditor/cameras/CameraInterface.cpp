/*
 * Builds the camera panel, binds its copy button and shows a camera description in it. The
 * button's handler only posts a request for the selected camera; new coordinates reach the edits
 * later through refresh, once a description has come back. Position edits are written here and
 * never read.
 */
#include <qvEditor/cameras/CameraInterface.h>

#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>

namespace qvEditor
{

    qvWinUi::Component* CameraPanel::buildComponents(const std::string& rootName)
    {
        return loadFramedPanel(CameraInterfaceCreator::TEMPLATE, rootName, Kind::ROW, {ONE_LINE_HIGH});
    }

    void CameraPanel::bindFields(const qvMemory::String& rootName)
    {
        // The root name is captured by value because the handler can run long after this reference
        // has ended.
        bindClick(findPanelPart(rootName, "_STATE_FROM_ACTIVE"),
                  [rootName] { CameraInterfaceCallbacks::onStateFromActiveButton(rootName); });
    }

    void CameraInterfaceCallbacks::onStateFromActiveButton(const qvMemory::StringView& rootName)
    {
        postForSelection<CopyCameraParamMessage>(rootName);
    }

    // A null description blanks the name and all three coordinates, so no values of an earlier
    // selection stay on show.
    void CameraInterfaceCallbacks::refresh(CameraUiData* shown, const qvMemory::StringView& rootName)
    {
        setLabel(findPanelPart(rootName, "_NAME_EDIT"), shown != nullptr ? qvMemory::StringView(shown->name) : "");
        setLabel(findPanelPart(rootName, "_STATE_X"), shown != nullptr ? writeFloatFixed(shown->x) : "");
        setLabel(findPanelPart(rootName, "_STATE_Y"), shown != nullptr ? writeFloatFixed(shown->y) : "");
        setLabel(findPanelPart(rootName, "_STATE_Z"), shown != nullptr ? writeFloatFixed(shown->z) : "");
    }
}
