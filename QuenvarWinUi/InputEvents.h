#pragma once

#include <QuenvarMaths/Point.h>

#include <cstdint>
#include <functional>
#include <cstring>
#include <new>

namespace qvWinUi
{
    enum EVENT_TYPE : int32_t
    {
        CLICK = 1,
        MOUSE_MOVE = 2,
        WHEEL = 3,
        KEY = 4
    };

    // Positions are in the client coordinates of the window that received the event.
    struct ClickEventData
    {
        qvMaths::Point position;
        // 1 left, 2 right, 16 middle, 32 first extra button, 64 second extra button.
        int32_t button = 0;
        bool pressed = false;
    };

    struct MouseMoveEventData
    {
        qvMaths::Point position;
    };

    struct WheelEventData
    {
        qvMaths::Point position;
        // The platform's delta over 120: one notch is 1, positive away from the user.
        float delta = 0.f;
        bool controlDown = false;
        bool leftButtonDown = false;
        bool middleButtonDown = false;
        bool rightButtonDown = false;
        bool shiftDown = false;
        bool firstExtraButtonDown = false;
        bool secondExtraButtonDown = false;
    };

    struct KeyEventData
    {
        // The platform's virtual-key code.
        uint32_t keyCode = 0;
        bool pressed = false;
    };

    class Component;

    // The input callbacks of a component and the global ones of the input system.
    using CloseCallback = std::function<bool(Component*)>;
    using VisibilityCallback = std::function<void(Component*, bool)>;
    using ClickCallback = std::function<void(Component*, const ClickEventData&)>;
    using WheelCallback = std::function<void(Component*, const WheelEventData&)>;
    using KeyCallback = std::function<void(Component*, const KeyEventData&)>;

    // One typed character, as the edit box's character callback receives it.
    struct CharEventData
    {
        uint32_t character = 0;
    };

    // Which event a caller asks the back-end to simulate on a component: the type and the record in one
    // shared storage, so only the record matching getType is meaningful.
    class InputDescriptor
    {
    public:
        InputDescriptor(const ClickEventData& data) : m_type(CLICK) { store(data); }
        InputDescriptor(const MouseMoveEventData& data) : m_type(MOUSE_MOVE) { store(data); }
        InputDescriptor(const WheelEventData& data) : m_type(WHEEL) { store(data); }
        InputDescriptor(const KeyEventData& data) : m_type(KEY) { store(data); }

        InputDescriptor(const InputDescriptor& other) : m_type(other.m_type)
        {
            std::memcpy(m_storage, other.m_storage, sizeof(m_storage));
        }
        InputDescriptor& operator=(const InputDescriptor& other)
        {
            m_type = other.m_type;
            std::memmove(m_storage, other.m_storage, sizeof(m_storage));
            return *this;
        }
        ~InputDescriptor() = default;

        EVENT_TYPE getType() const { return m_type; }
        const ClickEventData& getClickEvent() const { return *reinterpret_cast<const ClickEventData*>(m_storage); }
        const MouseMoveEventData& getMouseMoveEvent() const
        {
            return *reinterpret_cast<const MouseMoveEventData*>(m_storage);
        }
        const WheelEventData& getWheelEvent() const { return *reinterpret_cast<const WheelEventData*>(m_storage); }
        const KeyEventData& getKeyEvent() const { return *reinterpret_cast<const KeyEventData*>(m_storage); }

    private:
        // The records are plain values: each is built in place, and the storage is copied as bytes.
        template <class Record>
        void store(const Record& data)
        {
            std::memset(m_storage, 0, sizeof(m_storage));
            new (m_storage) Record(data);
        }

        EVENT_TYPE m_type;
        alignas(WheelEventData) unsigned char m_storage[sizeof(WheelEventData)];
    };
}
