/*
 * Keeps one creator function per panel kind and calls it on request, with every access to the
 * table behind the same range check.
 */
#include <qvEditor/panels/InterfaceCreators.h>

#include <array>

namespace qvEditor
{
    namespace
    {
        // Built on the first call, so registrations made during static initialisation of other
        // sources find it ready.
        std::array<InterfaceCreators::Creator, INTERFACE_CONTAINER_TYPE_COUNT>& table()
        {
            static std::array<InterfaceCreators::Creator, INTERFACE_CONTAINER_TYPE_COUNT> creators;
            return creators;
        }

        bool isPanelKind(INTERFACE_CONTAINER_TYPE type)
        {
            return int(type) > 0 && int(type) < INTERFACE_CONTAINER_TYPE_COUNT;
        }
    }

    bool InterfaceCreators::registerCreator(INTERFACE_CONTAINER_TYPE type, Creator creator)
    {
        if (!isPanelKind(type))
            return false;
        table()[size_t(type)] = std::move(creator);
        return true;
    }

    bool InterfaceCreators::hasCreator(INTERFACE_CONTAINER_TYPE type)
    {
        // The range check must come first, as it guards the index.
        return isPanelKind(type) && table()[size_t(type)] != nullptr;
    }

    Interface* InterfaceCreators::create(INTERFACE_CONTAINER_TYPE type)
    {
        if (!hasCreator(type))
            return nullptr;
        // Calling an empty std::function would throw, hence the check above.
        return table()[size_t(type)]();
    }
}
