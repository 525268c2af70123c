#pragma once

#include <QuenvarMemory/StringView.h>

namespace qvWinUi
{
    class Component;
}

namespace qvEditor
{
    // Base of every panel a view container shows. The panel owns its root's whole component tree and erases
    // it when destroyed. A concrete panel derives from this first, then from the listener of every tracker
    // it observes.
    class Interface
    {
    public:
        Interface() = default;
        Interface(const Interface&) = delete;
        Interface& operator=(const Interface&) = delete;
        virtual ~Interface();

        // Shown in the container's title bar.
        virtual qvMemory::StringView getTitle() = 0;
        // Once, after the container placed (and, when already loaded, loaded) the root.
        virtual void onPlaced() {}

        qvWinUi::Component* getRoot() const { return m_root; }
        // Set by the panel's creator right after construction.
        void setRoot(qvWinUi::Component* root) { m_root = root; }

    private:
        qvWinUi::Component* m_root = nullptr;
    };
}
