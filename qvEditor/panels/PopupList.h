#pragma once

#include <QuenvarMemory/StringView.h>

#include <functional>

namespace qvWinUi
{
    class Component;
}

namespace qvEditor
{
    // What drives one chooser window: a list of names with "Ok" and "Cancel". A panel that wants the user to
    // pick finds the window by name, reaches this through the window's data, sets its target and onChoice
    // and shows the window. Made at start-up and kept to the end of the process. UI thread only.
    struct PopupListManipulator
    {
        using Callback = std::function<void(const qvMemory::StringView&)>;

        qvWinUi::Component* window = nullptr;
        qvWinUi::Component* list = nullptr;
        qvWinUi::Component* ok = nullptr;
        qvWinUi::Component* cancel = nullptr;
        // Run with the chosen name on "Ok". Not reset after use: each opener sets it again.
        Callback onChoice;
        // Run on "Cancel" with the selected name, or an empty view without a selection.
        Callback onCancel;
        // What the opener picks for (an element of the scene tree, say); only the opener knows its type.
        void* target = nullptr;
    };

    class PopupListCreator
    {
    public:
        static constexpr float WIDTH = 200.f;
        static constexpr float HEIGHT = 400.f;
        static constexpr float BUTTON_HEIGHT = 24.f;

        // The window `name` with the list name + "LISTBOX" and the buttons name + "OK_BUTTON" and name +
        // "CANCEL_BUTTON", made or retrieved (two choosers of one name share their components, and the
        // window's data is the later manipulator). The manipulator lives to the end of the process.
        static PopupListManipulator* create(const char* name);

        // Shows the chooser beside what opened it (the component, or the mouse pointer that has just pressed it
        // when there is none), whole inside the work area: where it would open on its own is the screen's top
        // left, far from the panel that asked.
        static void showNear(PopupListManipulator* manipulator, qvWinUi::Component* opener = nullptr);

        // What the buttons do.
        static void onOk(PopupListManipulator* manipulator);
        static void onCancel(PopupListManipulator* manipulator);
    };
}
