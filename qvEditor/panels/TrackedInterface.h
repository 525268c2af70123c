#pragma once

#include <qvEditor/panels/Interface.h>
#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>

#include <memory>

namespace qvEditor
{
    // A panel that lists the resources of one kind: a panel and the listener of the kind's tracker, which it
    // leaves when destroyed (before the base erases its components, so no notification reaches a panel
    // without them).
    template <class Kind>
    class TrackedInterface : public Interface, public UiListener<Kind>
    {
    public:
        ~TrackedInterface() override
        {
            if (UiDataTracker<Kind>* tracker = UiDataTracker<Kind>::getInstanceIfExisting())
                tracker->removeListener(this);
        }

    protected:
        TrackedInterface() = default;
    };

    // The creator of every resource kind's panel: the panel, its root from the kind's builder (Builder::
    // createInterface), then the registration that replays every tracked resource into it. A builder that
    // gives no root destroys the half-built panel and gives null.
    template <class Panel, class Builder, class Kind>
    Interface* createTrackedInterface()
    {
        auto panel = std::make_unique<Panel>();
        qvWinUi::Component* root = Builder::createInterface();
        if (root == nullptr)
            return nullptr;
        panel->setRoot(root);
        UiDataTracker<Kind>::getInstance()->addListener(panel.get());
        return panel.release();
    }
}
