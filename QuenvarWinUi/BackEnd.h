#pragma once

#include <QuenvarWinUi/Enums.h>
#include <QuenvarWinUi/InputEvents.h>
#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarMaths/Point.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>
#include <QuenvarImages/Image.h>

// The abstract platform back-end of the toolkit. The model reaches windows only through these interfaces;
// each back-end (Win32, or a test double) implements them.
namespace qvWinUi
{
    class MainSystem;
    class Component;
    class Button;
    class CheckBox;
    class ComboBox;
    class ContextMenu;
    class EditBox;
    class FileExplorer;
    class GroupBox;
    class ImageDisplay;
    class ListBox;
    class LogWin;
    class MultiLineEdit;
    class ProgressBar;
    class ScrollBar;
    class Slider;
    class Static;
    class TabWindow;
    class ToolBar;
    class TreeView;
    class Window;
    class Cursor;
    class Font;
    class Image;
    class LayoutResizeHandle;

    class QV_WINUI_API Clipboard
    {
    public:
        virtual ~Clipboard() = default;
        // Replaces the clipboard content with the image as a bitmap; nothing for nullptr.
        virtual void setImage(Image* image) = 0;
        // Replaces the clipboard content with the text; an empty text only empties the clipboard.
        virtual void setText(const qvMemory::StringView& text) = 0;
    };

    // Factory of the back-end's classes. Each creating operation returns a new object the caller owns; the
    // controls come in COMPONENT_TYPE order, bound to the factory's MainSystem and not loaded.
    class QV_WINUI_API DataAllocator
    {
    public:
        virtual ~DataAllocator() = default;
        virtual Clipboard* createClipboard() = 0;
        virtual Button* createButton() = 0;
        virtual CheckBox* createCheckBox() = 0;
        virtual ComboBox* createComboBox() = 0;
        virtual ContextMenu* createContextMenu() = 0;
        virtual EditBox* createEditBox() = 0;
        virtual FileExplorer* createFileExplorer() = 0;
        virtual GroupBox* createGroupBox() = 0;
        virtual ImageDisplay* createImageDisplay() = 0;
        virtual ListBox* createListBox() = 0;
        virtual LogWin* createLogWin() = 0;
        virtual MultiLineEdit* createMultiLineEdit() = 0;
        virtual ProgressBar* createProgressBar() = 0;
        virtual ScrollBar* createScrollBar() = 0;
        virtual Slider* createSlider() = 0;
        virtual Static* createStatic() = 0;
        virtual TabWindow* createTabWindow() = 0;
        virtual ToolBar* createToolBar() = 0;
        virtual TreeView* createTreeView() = 0;
        virtual Window* createWindow() = 0;
        virtual Cursor* createCursor() = 0;
        virtual Font* createFont() = 0;
        virtual Image* createImage() = 0;
        virtual LayoutResizeHandle* createLayoutResizeHandle() = 0;

        // The creating operation of a control type; nullptr for a value outside the table.
        Component* createComponent(COMPONENT_TYPE type);
    };

    // Window services on loaded components. Client coordinates start at the top-left corner of a
    // component's client area.
    class QV_WINUI_API ComponentUtils
    {
    public:
        virtual ~ComponentUtils() = default;
        virtual qvMaths::Rectangle getClientArea(Component* component) = 0;
        virtual qvMaths::Rectangle getScreenArea() = 0;
        virtual qvMaths::Point getCoordRelativeFromAbsolute(Component* component, const qvMaths::Point& point) = 0;
        virtual qvMaths::Point getCoordAbsoluteFromRelative(Component* component, const qvMaths::Point& point) = 0;
        virtual qvMaths::Rectangle getClientAreaInScreen(Component* component) = 0;
        // Parent's client coordinates (screen ones without parent); the size stays.
        virtual void setPosition(Component* component, float x, float y) = 0;
        // The client size; the window grows by the component's border extents.
        virtual void setSize(Component* component, float width, float height) = 0;
        virtual void setArea(Component* component, float x, float y, float width, float height) = 0;
        virtual bool isVisible(Component* component) = 0;
        virtual void setVisible(Component* component, bool visible) = 0;
        virtual bool isEnabled(Component* component) = 0;
        virtual void setEnabled(Component* component, bool enabled) = 0;
        virtual void setFocus(Component* component) = 0;
        virtual bool isForegroundWindow(Component* component) = 0;
        virtual void bringToForeground(Component* component) = 0;
        virtual void setText(Component* component, const qvMemory::StringView& text) = 0;
        virtual void redraw(Component* component) = 0;
        virtual void lockRedraw(Component* component, bool lock) = 0;
        virtual qvImages::Image paintToImage(Component* component, bool wholeWindow) = 0;
        virtual qvMaths::Point getCursorPosition() = 0;
        virtual void setCursorPosition(const qvMaths::Point& point) = 0;
        // Whether the mouse's primary button is held at this moment, as the hardware reports it: the window
        // messages read so far may still be behind a release.
        virtual bool isPrimaryButtonHeld() = 0;
        virtual qvMemory::BufferCast<qvMemory::String> getAvailableFontFaces() = 0;
        // What the platform leaves free of its task bars on the primary screen; the whole screen where it keeps
        // none.
        virtual qvMaths::Rectangle getWorkArea() { return getScreenArea(); }
    };

    class QV_WINUI_API InputProcessor
    {
    public:
        virtual ~InputProcessor() = default;
        // true asks to be told when the mouse leaves the component's window, false cancels; true when the
        // platform accepted the request.
        virtual bool trackMouseLeave(Component* component, bool track) = 0;
        // Delivers the event to the component's window synchronously, as if it came from the platform.
        virtual void simulateEvent(Component* component, const InputDescriptor& input) = 0;
    };

    class QV_WINUI_API WindowingSystem
    {
    public:
        explicit WindowingSystem(MainSystem* parentSystem) : _parentSystem(parentSystem) {}
        WindowingSystem(const WindowingSystem&) = delete;
        WindowingSystem& operator=(const WindowingSystem&) = delete;
        virtual ~WindowingSystem();

        virtual bool initialize() = 0;
        // The blocking message loop: after each batch of messages the run callback, leaving when it is false.
        virtual void run() = 0;
        virtual void tick() = 0;
        virtual void prepareForShutdown() = 0;
        virtual void shutdown() = 0;
        // Any thread: wakes the loop so that it calls the run callback soon.
        virtual void notifyEvent() = 0;

        MainSystem* getParentSystem() const { return _parentSystem; }
        DataAllocator* getDataAllocator() const { return _dataAllocator; }
        ComponentUtils* getComponentUtils() const { return _componentUtils; }
        InputProcessor* getInputProcessor() const { return _inputProcessor; }
        SYSTEM_TYPE getSystemType() const { return _systemType; }

    protected:
        MainSystem* _parentSystem;
        // Owned; filled in by the back-end that builds them.
        DataAllocator* _dataAllocator = nullptr;
        ComponentUtils* _componentUtils = nullptr;
        InputProcessor* _inputProcessor = nullptr;
        SYSTEM_TYPE _systemType = NO_SYSTEM;
    };
}
