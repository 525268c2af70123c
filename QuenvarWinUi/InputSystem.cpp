/*
 * Maintains the two component maps: which components are tracked for an event type, and which
 * windows have their mouse-leave followed. The first is plain bookkeeping; the second changes
 * state only as far as the back-end's input processor accepts the request, and refusals are
 * logged.
 */
#include <QuenvarWinUi/InputSystem.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/MainSystem.h>

#include <algorithm>

QV_DEFINE_MAYBE_SINGLETON(qvWinUi::InputSystem);

namespace qvWinUi
{
    InputSystem::InputSystem() : _parentSystem(MainSystem::getInstance()) {}

    InputSystem::~InputSystem()
    {
        _tracked.clear();
        _followed.clear();
    }

    void InputSystem::registerToTrack(EVENT_TYPE type, Component* component)
    {
        if (component == nullptr)
            return;
        // Indexing creates the list on the first registration for this type.
        std::vector<Component*>& list = _tracked[type];
        if (std::find(list.begin(), list.end(), component) == list.end())
            list.push_back(component);
    }

    void InputSystem::unregisterTracking(EVENT_TYPE type, Component* component)
    {
        const auto found = _tracked.find(type);
        if (found == _tracked.end())
            return;
        std::vector<Component*>& list = found->second;
        const auto position = std::find(list.begin(), list.end(), component);
        if (position == list.end())
            return;
        list.erase(position);
        // An emptied list is removed, so a type found in the registry has at least one component.
        if (list.empty())
            _tracked.erase(found);
    }

    void InputSystem::requestWindowFollow(Component* component, bool follow)
    {
        if (component == nullptr)
            return;
        InputProcessor* processor = _parentSystem->getInputProcessor();
        const auto found = _followed.find(component);
        const bool tracked = found != _followed.end() && found->second.first;
        // A request that changes nothing ends here. Stopping a component that was never followed
        // also ends here, so found is valid in the branch below.
        if (tracked == follow)
            return;
        // A missing input processor counts as a refusal.
        const bool accepted = processor != nullptr && processor->trackMouseLeave(component, follow);
        const qvMemory::String name = component->getComponentName();
        if (!follow)
        {
            if (accepted)
                found->second.first = false;
            else
                _parentSystem->log(qvMemory::StringView("Error while trying to stop tracking mouse moves in component '") +
                                       name + "'. Component might still be tracked.",
                                   "InputSystem");
            return;
        }
        // A refused start still leaves an entry, with false, so a later request passes the check
        // above and tries again.
        _followed[component].first = accepted;
        if (!accepted)
            _parentSystem->log(qvMemory::StringView("Error while trying to track mouse moves in component '") + name +
                                   "'. Component not tracked as a result.",
                               "InputSystem");
    }
}
