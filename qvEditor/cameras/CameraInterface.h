#pragma once

#include <qvEditor/cameras/CameraKind.h>
#include <qvEditor/resourcePanels/ResourcePanel.h>

#include <string>

namespace qvEditor
{
    class CameraInterfaceCallbacks;

    // The camera kind's panel side: its template, the copy button and refresh.
    struct CameraPanel : KindPanelBase<CameraKind, CameraInterfaceCallbacks>
    {
        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void bindFields(const qvMemory::String& rootName);
    };

    // The selected camera's name and absolute position. The position is shown only: its edits are read by
    // nothing, and the state buttons stay disabled.
    using CameraInterface = KindInterface<CameraPanel>;

    class CameraInterfaceCreator : public ResourcePanelCreator<CameraPanel>
    {
    public:
        static const char* const TEMPLATE;

        static void _createCameraCommonInterface() { _createCommonInterface(); }
    };

    using CameraInterfaceCreatorInternals = KindInterfaceCreatorInternals<CameraInterfaceCreator>;

    class CameraInterfaceCallbacks : public ResourcePanelCallbacks<CameraPanel>
    {
    public:
        static void onStateFromActiveButton(const qvMemory::StringView& rootName);

        // Shows the description (or none). Posts nothing.
        static void refresh(CameraUiData* shown, const qvMemory::StringView& rootName);
    };
}
