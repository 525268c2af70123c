/*
 * Input devices for tests that keep two sets of state: public fields written by the test, and
 * private ones that the getters read, with updateDevice() copying the first into the second. The
 * device source makes them by name on first request and returns the same object afterwards, so a
 * test can reach the very device that was handed out under that name. It passes itself to
 * install() when it is built and null when it goes.
 */
#pragma once

// Keyboard and mouse that a test scripts: what it sets becomes visible at the device's next update, as
// the hardware's state does, and the mouse's movement is what was moved since the previous update.

#include <qvEditor/viewport/InputDeviceSource.h>

#include <QuenvarInputs/KeyboardDevice.h>
#include <QuenvarInputs/MouseDevice.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qvEditorTests
{
    class ScriptedKeyboard : public qvInputs::KeyboardDevice
    {
    public:
        bool isKeyDown(qvInputs::KEY_CODE key) const override { return m_read.count(uint32_t(key)) != 0; }
        // The whole set is replaced, so a key removed from held reads as released after the same
        // update that shows newly held ones.
        void updateDevice() override { m_read = held; }

        std::set<uint32_t> held;

    private:
        std::set<uint32_t> m_read;
    };

    class ScriptedMouse : public qvInputs::MouseDevice
    {
    public:
        int32_t getCursorX() const override { return m_cursorX; }
        int32_t getCursorY() const override { return m_cursorY; }
        int32_t getMoveX() const override { return m_moveX; }
        int32_t getMoveY() const override { return m_moveY; }
        int32_t getWheelMove() const override { return 0; }
        bool isButton0Down() const override { return false; }
        bool isButton1Down() const override { return false; }
        bool isButton2Down() const override { return false; }
        void updateDevice() override
        {
            m_moveX = pendingX;
            m_moveY = pendingY;
            // Without this reset, an update with no move in between would report the previous
            // movement again.
            pendingX = pendingY = 0;
            updateCursorPosition();
        }
        // Called alone, it shows the new cursor position but leaves the pending movement for the
        // next updateDevice().
        void updateCursorPosition() override
        {
            m_cursorX = cursorX;
            m_cursorY = cursorY;
        }

        // Moves the cursor to (x, y) on the screen; the movement is counted in mouse units alike.
        void moveTo(int32_t x, int32_t y)
        {
            // The difference has to be taken before the cursor is overwritten. Moves add up until
            // the update: from 0, moving to 10 and then to 4 adds 10 and -6, so getMoveX() gives
            // 4.
            pendingX += x - cursorX;
            pendingY += y - cursorY;
            cursorX = x;
            cursorY = y;
        }
        void move(int32_t dx, int32_t dy) { moveTo(cursorX + dx, cursorY + dy); }

        int32_t pendingX = 0;
        int32_t pendingY = 0;
        int32_t cursorX = 0;
        int32_t cursorY = 0;

    private:
        int32_t m_moveX = 0;
        int32_t m_moveY = 0;
        int32_t m_cursorX = 0;
        int32_t m_cursorY = 0;
    };

    // Owns the scripted devices by kind and name and writes what was asked of it ("erase mouse NAME").
    class ScriptedDeviceSource : public qvEditor::InputDeviceSource
    {
    public:
        ScriptedDeviceSource() { install(this); }
        ~ScriptedDeviceSource() override { install(nullptr); }

        qvInputs::KeyboardDevice* createOrRetrieveKeyboard(const qvMemory::StringView& name) override
        {
            return found(keyboards, name);
        }
        qvInputs::MouseDevice* createOrRetrieveMouse(const qvMemory::StringView& name) override
        {
            return found(mice, name);
        }
        void eraseKeyboard(const qvMemory::StringView& name) override { erase(keyboards, "keyboard", name); }
        void eraseMouse(const qvMemory::StringView& name) override { erase(mice, "mouse", name); }

        // Null for a name not requested yet; the empty entry that this lookup leaves in the map is
        // filled by found() later.
        ScriptedKeyboard* keyboard(const std::string& name) { return keyboards[name].get(); }
        ScriptedMouse* mouse(const std::string& name) { return mice[name].get(); }

        std::map<std::string, std::unique_ptr<ScriptedKeyboard>> keyboards;
        std::map<std::string, std::unique_ptr<ScriptedMouse>> mice;
        std::vector<std::string> erased;

    private:
        template <class Device>
        static Device* found(std::map<std::string, std::unique_ptr<Device>>& devices, const qvMemory::StringView& name)
        {
            std::unique_ptr<Device>& device = devices[std::string(name.getData(), name.getSize())];
            if (device == nullptr)
                device = std::make_unique<Device>();
            return device.get();
        }
        template <class Device>
        void erase(std::map<std::string, std::unique_ptr<Device>>& devices, const char* kind,
                   const qvMemory::StringView& name)
        {
            const std::string key(name.getData(), name.getSize());
            // Recorded even when no device has that name.
            erased.push_back(std::string("erase ") + kind + " " + key);
            // Destroys the device, so pointers handed out earlier dangle; a later request for the
            // name starts from a new device.
            devices.erase(key);
        }
    };
}
