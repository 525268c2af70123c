/*
 * Holds the input settings of one MainSystem: callback slots, a registry of components by event
 * type, and the mouse-leave state of windows. Nothing declared here dispatches an event; the
 * getters expose the callbacks and both maps for other code to read. Registering only alters the
 * registry, whereas requestWindowFollow also involves the platform's input processor.
 */
#pragma once

#include <QuenvarWinUi/InputEvents.h>
#include <QuenvarWinUi/MaybeSingletonClass.h>
#include <QuenvarWinUi/WinUiApi.h>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvWinUi
{
    class Component;
    class InputSystem;
    class MainSystem;
}
QV_EXTERN_MAYBE_SINGLETON(QV_WINUI_API, qvWinUi::InputSystem);

namespace qvWinUi
{
    // Global input callbacks (used for every component without one of its own), the tracking registry and
    // the windows whose mouse-leave is followed. The maps hold raw pointers: callers unregister components
    // before erasing them.
    class QV_WINUI_API InputSystem : public qvCommon::MaybeSingletonClass<InputSystem>
    {
        friend class qvCommon::SingletonClass<InputSystem>;
        friend class qvCommon::MaybeSingletonClass<InputSystem>;
        // The constructors are private, and MainSystem builds a private instance with new.
        friend class MainSystem;

    public:
        // First: mouse-leave tracking active; the second is kept for the platform and stays false.
        using FollowedWindows = std::unordered_map<Component*, std::pair<bool, bool>>;
        using TrackingRegistry = std::unordered_map<int32_t, std::vector<Component*>>;

        ~InputSystem() override;

        void setCloseCallback(CloseCallback callback) { _closeCallback = std::move(callback); }
        // Returned by value, so a caller's copy stays callable if the slot is replaced meanwhile.
        CloseCallback getCloseCallback() const { return _closeCallback; }
        void setVisibilityCallback(VisibilityCallback callback) { _visibilityCallback = std::move(callback); }
        VisibilityCallback getVisibilityCallback() const { return _visibilityCallback; }
        void setClickCallback(ClickCallback callback) { _clickCallback = std::move(callback); }
        ClickCallback getClickCallback() const { return _clickCallback; }
        void setWheelCallback(WheelCallback callback) { _wheelCallback = std::move(callback); }
        WheelCallback getWheelCallback() const { return _wheelCallback; }
        void setKeyCallback(KeyCallback callback) { _keyCallback = std::move(callback); }
        KeyCallback getKeyCallback() const { return _keyCallback; }

        // A null component is ignored, and a second registration for the same type has no effect.
        void registerToTrack(EVENT_TYPE type, Component* component);
        void unregisterTracking(EVENT_TYPE type, Component* component);
        // This is the live map: registering or unregistering while iterating over it can
        // invalidate iterators.
        const TrackingRegistry& getTrackedComponents() const { return _tracked; }

        void requestWindowFollow(Component* component, bool follow);
        // An entry alone does not mean the window is followed; check the pair's first flag.
        const FollowedWindows& getFollowedWindows() const { return _followed; }

    private:
        InputSystem();
        // The system must not be null, as requestWindowFollow uses it without a test.
        explicit InputSystem(MainSystem* system) : _parentSystem(system) {}

        CloseCallback _closeCallback;
        VisibilityCallback _visibilityCallback;
        ClickCallback _clickCallback;
        WheelCallback _wheelCallback;
        KeyCallback _keyCallback;
        TrackingRegistry _tracked;
        FollowedWindows _followed;
        MainSystem* _parentSystem;
    };
}
