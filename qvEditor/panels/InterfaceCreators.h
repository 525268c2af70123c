#pragma once

#include <qvEditor/panels/InterfaceContainerType.h>

#include <functional>

namespace qvEditor
{
    class Interface;

    // The creator of each panel kind, filled by registration: each panel registers its own kind at
    // start-up, so this table knows no panel and a kind nobody registered stays unknown to the containers.
    // UI thread only.
    class InterfaceCreators
    {
    public:
        // A new panel with its root built and its listeners registered; ownership passes to the caller.
        // Null when building the panel failed.
        using Creator = std::function<Interface*()>;

        // Replaces the kind's creator; an empty one forgets the kind. Kind 0 and numbers outside the table
        // are refused.
        static bool registerCreator(INTERFACE_CONTAINER_TYPE type, Creator creator);
        static bool hasCreator(INTERFACE_CONTAINER_TYPE type);
        // Null when the kind has no creator or its creator failed.
        static Interface* create(INTERFACE_CONTAINER_TYPE type);
    };
}
