/*
 * Replaces the platform side of the UI library with objects that only keep values in memory.
 * RecordingWindowingSystem installs the allocator, the component utilities and the input
 * processor; the allocator makes the controls, whose load and unload add and remove their entry in
 * the journal's window map. The utilities then read and change that same entry, so a position set
 * through them shows up in later coordinate conversions. All of this meets in one process-wide
 * UiJournal, which carries over from test to test unless reset is called. Set the journal's
 * answers, such as initializeResult, before the call that reads them.
 */
#pragma once

// A UI back-end that keeps windows as plain records and writes every native call the model makes into one
// journal, so that tests see exactly what would reach the platform.

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/Resources.h>
#include <QuenvarWinUi/layouts/Layout.h>

#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qvTestSupport
{
    // The state shared by all the recording classes: what was called, what each window looks like
    // now, and what the back-end should answer. Tests both read it and write to it.
    struct UiJournal
    {
        std::vector<std::string> calls;
        // Per window: its client area (position in the parent, size) and visibility.
        struct WindowState
        {
            qvMaths::Rectangle area;
            bool visible = false;
        };
        // Keyed by the control's address. Loading fills an entry and unloading erases it, so a
        // later control allocated at the same address does not inherit old values.
        std::map<const void*, WindowState> windows;
        // Returned by the windowing system's initialize; set it to false to see how the model
        // handles a back-end that fails to start.
        bool initializeResult = true;
        // Returned by trackMouseLeave, whichever way the tracking is switched.
        bool trackResult = true;
        // What the file explorers' dialogs answer, oldest first; an empty list answers as a cancelled dialog.
        std::deque<std::string> fileDialogAnswers;
        int runCallbackCalls = 0;

        void record(const std::string& call) { calls.push_back(call); }
        // Counts the calls that begin with the prefix. After "load a", "load ab" and "unload a",
        // the prefix "load a" gives 2: the longer name matches too, while "unload a" begins
        // differently. End the prefix with a space where more text follows the name, as in
        // "setText a ". An empty prefix counts every call.
        size_t count(const std::string& prefix) const
        {
            size_t n = 0;
            for (const std::string& call : calls)
                n += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
            return n;
        }
        static UiJournal& instance()
        {
            // Built on first use and shared by all sources that include this header, since a
            // static in an inline member function is one object for the whole program.
            static UiJournal journal;
            return journal;
        }
        // Also restores both results to true and drops the states of controls that are still
        // loaded. Such a control keeps its own loaded flag, so when it is destroyed later its
        // unload line lands in the new journal.
        void reset() { *this = UiJournal(); }
    };

    inline std::string nameOf(qvWinUi::Component* component)
    {
        const qvMemory::StringView name = component->getComponentName();
        return std::string(name.getData(), name.getSize());
    }

    // Stream formatting keeps journal lines short: 10.f becomes "10" and 2.5f becomes "2.5", where
    // std::to_string would give "10.000000". Six significant digits are kept, so 1234567.f becomes
    // "1.23457e+06"; expected strings in tests must follow this.
    inline std::string num(float value)
    {
        std::ostringstream out;
        out << value;
        return out.str();
    }

    // load and unload of every recorded control.
    template <class Base>
    class Recorded : public Base
    {
    public:
        explicit Recorded(qvWinUi::MainSystem* system) : Base(system) {}
        // Unloads here, while the Base part still exists and nameOf can read the component's name.
        // Virtual calls in a destructor stop at the class being destroyed, so this runs the unload
        // below and not an override in a class derived from this one.
        ~Recorded() override
        {
            if (this->_loaded)
                unload();
        }

        void load() override
        {
            // A repeated load adds no journal line and leaves the area and visibility set since
            // the first one untouched.
            if (this->_loaded)
                return;
            this->_loaded = true;
            UiJournal& journal = UiJournal::instance();
            journal.record("load " + nameOf(this));
            // The key is this object's address, while RecordingComponentUtils looks entries up by
            // Component pointer. The two agree only as long as the Component part lies at the
            // start of the control.
            UiJournal::WindowState& state = journal.windows[this];
            // The model's area is copied once, at load. From then on the recorded area changes
            // only through RecordingComponentUtils or a test's own writes.
            state.area = this->getAreaInParent();
            state.visible = this->getVisibleOnLoad();
        }

        void unload() override
        {
            // Lets the destructor and explicit calls coexist: one load gives at most one unload
            // line.
            if (!this->_loaded)
                return;
            this->_loaded = false;
            UiJournal::instance().record("unload " + nameOf(this));
            UiJournal::instance().windows.erase(this);
        }

        // Runs the base's close request and drops its answer; closeRequest is the variant that
        // returns it. The this-> is needed because Base is a template parameter, so the name is
        // not looked up there otherwise.
        void callUnloadCloseRequest() { this->_unloadCloseRequest(); }
        bool closeRequest() { return this->_unloadCloseRequest(); }
    };

    class RecordedCheckBox : public Recorded<qvWinUi::CheckBox>
    {
    public:
        using Recorded::Recorded;
        bool isChecked() override { return checked; }
        // Changes only the field, with no journal line; tests check the state through checked.
        void setChecked(bool value) override { checked = value; }
        bool checked = false;
    };

    // The label size is what the Win32 back-end measures with the font; tests set it.
    class RecordedGroupBox : public Recorded<qvWinUi::GroupBox>
    {
    public:
        using Recorded::Recorded;
        void setLabelSize(float width, float height) { _labelSize = qvMaths::Point(width, height); }
    };

    class RecordedWindow : public Recorded<qvWinUi::Window>
    {
    public:
        using Recorded::Recorded;
        void setIcon(const qvImages::ImageView&) override { UiJournal::instance().record("setIcon " + nameOf(this)); }
        // Leaves no journal line, so a test cannot observe maximizing through the journal.
        void setMaximized(bool, bool) override {}
    };

    class RecordedEditBox : public Recorded<qvWinUi::EditBox>
    {
    public:
        using Recorded::Recorded;
        void setCaretPosition(uint32_t) override {}
    };

    class RecordedMultiLineEdit : public Recorded<qvWinUi::MultiLineEdit>
    {
    public:
        using Recorded::Recorded;
        // With no native control holding typed text, the model's own label is the text.
        qvMemory::StringView getText() override { return _label; }
    };

    class RecordedFileExplorer : public Recorded<qvWinUi::FileExplorer>
    {
    public:
        using Recorded::Recorded;
        // Records the request first, then takes one prepared answer. With the answers "a" and "b",
        // three calls return "a", "b" and an empty string, and all three are in the journal.
        qvMemory::String showDialog(bool save) override
        {
            UiJournal& journal = UiJournal::instance();
            journal.record(std::string(save ? "save dialog " : "open dialog ") + nameOf(this));
            if (journal.fileDialogAnswers.empty())
                return qvMemory::String();
            // Copied before pop_front, which destroys the element that front refers to.
            const std::string answer = journal.fileDialogAnswers.front();
            journal.fileDialogAnswers.pop_front();
            return qvMemory::String(answer.data(), answer.size());
        }
    };

    class RecordedScrollBar : public Recorded<qvWinUi::ScrollBar>
    {
    public:
        using Recorded::Recorded;
        void setScrollStep(float) override {}
        void scrollBySteps(float) override {}
    };

    // Holds no items: addItem drops the callback it is given and returns null, so code run against
    // this menu has to cope with a null item.
    class RecordedContextMenu : public Recorded<qvWinUi::ContextMenu>
    {
    public:
        using Recorded::Recorded;
        Item* getItem(uint32_t) override { return nullptr; }
        uint32_t getItemCount() override { return 0; }
        Item* addItem(const qvMemory::StringView&, std::function<void()>) override { return nullptr; }
        void addSeparator() override {}
        void clearItems() override {}
        void popup() override {}
        void computeAutomaticSize() override {}
    };

    // Like the context menu, it stays empty whatever is added, and addItem returns null.
    class RecordedToolBar : public Recorded<qvWinUi::ToolBar>
    {
    public:
        using Recorded::Recorded;
        Item* getItem(uint32_t) override { return nullptr; }
        uint32_t getItemCount() override { return 0; }
        Item* addItem(const qvMemory::StringView&, std::function<void()>) override { return nullptr; }
        void clearItems() override {}
        void computeAutomaticSize() override {}
    };

    class RecordedTreeView : public Recorded<qvWinUi::TreeView>
    {
    public:
        using Recorded::Recorded;
        Item* createItem() override { return new Item(); }
        Item* getSelectedItem() override { return selected; }
        Item* getItemAtAbsolutePosition(const qvMaths::Point&) override { return nullptr; }
        Item* getItemAtRelativePosition(const qvMaths::Point&) override { return nullptr; }
        // The selection is a bare pointer that the view does not own, and changing it writes no
        // journal line.
        void setSelectedItem(Item* item) override { selected = item; }
        void deleteItem(Item* item, bool keepChildren) override
        {
            // Forgets the item before the base class deletes it, so that getSelectedItem does not
            // go on returning a pointer to it.
            if (item == selected)
                selected = nullptr;
            TreeView::deleteItem(item, keepChildren);
        }
        Item* selected = nullptr;
    };

    // Each tab owns the window it shows, made by the factory as the Win32 back-end does.
    class RecordedTab : public qvWinUi::TabWindow::Tab
    {
    public:
        // The window is kept twice: _associatedWin is the base class's pointer to it, _window is
        // the one this class deletes.
        RecordedTab(qvWinUi::TabWindow* parent, qvWinUi::Window* window) : Tab(parent), _window(window)
        {
            _associatedWin = window;
        }
        // The tab is the window's owner, so nothing else may delete the window passed to the
        // constructor.
        ~RecordedTab() override { delete _window; }

    private:
        qvWinUi::Window* _window;
    };

    class RecordedTabWindow : public Recorded<qvWinUi::TabWindow>
    {
    public:
        using Recorded::Recorded;
        Tab* createTab() override
        {
            // Goes through the system's allocator instead of naming a class, so the page is a
            // RecordedWindow when the recording allocator is installed, and its load and unload
            // are journaled.
            qvWinUi::Window* window = _parentSystem->getDataAllocator()->createWindow();
            // Numbered by the tabs present at this moment: with two in _tabs, a tab window named
            // "pages" names the new page "pages::tab2". The number is not a lasting identity, as a
            // name can come up again once _tabs has shrunk.
            const std::string name = nameOf(this) + "::tab" + std::to_string(_tabs.size());
            window->setComponentName(qvMemory::StringView(name.data(), name.size()));
            window->setParentComponent(this, true);
            return new RecordedTab(this, window);
        }
        Tab* getTabFromPoint(const qvMaths::Point&) override { return nullptr; }
        void fitWindowToTabArea(qvWinUi::Window*) override {}
    };

    class RecordedFont : public qvWinUi::Font
    {
    public:
        // The single = is meant: it marks the font ready and returns true, so loading a font
        // cannot fail here.
        bool load() override { return _readyForUse = true; }
        void unload() override { _readyForUse = false; }
    };

    // Only activate and deactivate reach the journal; loading succeeds without leaving a line.
    class RecordedCursor : public qvWinUi::Cursor
    {
    public:
        bool load() override { return true; }
        void unload() override {}
        void activate() override { UiJournal::instance().record("activate " + std::string(getName().getData(), getName().getSize())); }
        void deactivate() override { UiJournal::instance().record("deactivate " + std::string(getName().getData(), getName().getSize())); }
    };

    class RecordedImage : public qvWinUi::Image
    {
    public:
        // Reports 0 until load has succeeded, even if image data is already present; the height
        // follows the same rule.
        uint32_t getWidth() override { return loaded ? _getImageData().getWidth(0) : 0; }
        uint32_t getHeight() override { return loaded ? _getImageData().getHeight(0) : 0; }
        // Stores the outcome and returns it: loading fails when the image holds no bytes, and a
        // failed load also clears an earlier success.
        bool load() override { return loaded = _getImageData().getDataByteSize() != 0; }
        // Only the flag changes. The image data is left alone, so a later load can succeed again.
        void unload() override { loaded = false; }
        qvImages::ImageView imageData() { return _getImageData(); }
        bool loaded = false;
    };

    // Plain storage without journal lines. Area and visibility can be set before load and survive
    // unload, since loaded is independent of both.
    class RecordedResizeHandle : public qvWinUi::LayoutResizeHandle
    {
    public:
        bool isLoaded() override { return loaded; }
        qvMaths::Rectangle getArea() override { return area; }
        void setArea(const qvMaths::Rectangle& value) override { area = value; }
        void setVisibility(bool value) override { visible = value; }
        void load() override { loaded = true; }
        void unload() override { loaded = false; }
        qvMaths::Rectangle area;
        bool visible = false;
        bool loaded = false;
    };

    class RecordingClipboard : public qvWinUi::Clipboard
    {
    public:
        void setImage(qvWinUi::Image*) override { UiJournal::instance().record("clipboard image"); }
        void setText(const qvMemory::StringView& text) override
        {
            UiJournal::instance().record("clipboard text " + std::string(text.getData(), text.getSize()));
        }
    };

    // Makes the recording variant of each object the UI model asks for. Controls that need nothing
    // beyond recorded load and unload use Recorded directly; the others have a class above that
    // adds overrides. Each call returns a new object that the allocator does not keep track of.
    class RecordingDataAllocator : public qvWinUi::DataAllocator
    {
    public:
        // The system is only borrowed: it is passed on to every control created, and must outlive
        // this allocator's use.
        explicit RecordingDataAllocator(qvWinUi::MainSystem* system) : m_system(system) {}
        qvWinUi::Clipboard* createClipboard() override { return new RecordingClipboard(); }
        qvWinUi::Button* createButton() override { return new Recorded<qvWinUi::Button>(m_system); }
        qvWinUi::CheckBox* createCheckBox() override { return new RecordedCheckBox(m_system); }
        qvWinUi::ComboBox* createComboBox() override { return new Recorded<qvWinUi::ComboBox>(m_system); }
        qvWinUi::ContextMenu* createContextMenu() override { return new RecordedContextMenu(m_system); }
        qvWinUi::EditBox* createEditBox() override { return new RecordedEditBox(m_system); }
        qvWinUi::FileExplorer* createFileExplorer() override { return new RecordedFileExplorer(m_system); }
        qvWinUi::GroupBox* createGroupBox() override { return new RecordedGroupBox(m_system); }
        qvWinUi::ImageDisplay* createImageDisplay() override { return new Recorded<qvWinUi::ImageDisplay>(m_system); }
        qvWinUi::ListBox* createListBox() override { return new Recorded<qvWinUi::ListBox>(m_system); }
        qvWinUi::LogWin* createLogWin() override { return new Recorded<qvWinUi::LogWin>(m_system); }
        qvWinUi::MultiLineEdit* createMultiLineEdit() override { return new RecordedMultiLineEdit(m_system); }
        qvWinUi::ProgressBar* createProgressBar() override { return new Recorded<qvWinUi::ProgressBar>(m_system); }
        qvWinUi::ScrollBar* createScrollBar() override { return new RecordedScrollBar(m_system); }
        qvWinUi::Slider* createSlider() override { return new Recorded<qvWinUi::Slider>(m_system); }
        qvWinUi::Static* createStatic() override { return new Recorded<qvWinUi::Static>(m_system); }
        qvWinUi::TabWindow* createTabWindow() override { return new RecordedTabWindow(m_system); }
        qvWinUi::ToolBar* createToolBar() override { return new RecordedToolBar(m_system); }
        qvWinUi::TreeView* createTreeView() override { return new RecordedTreeView(m_system); }
        qvWinUi::Window* createWindow() override { return new RecordedWindow(m_system); }
        qvWinUi::Cursor* createCursor() override { return new RecordedCursor(); }
        qvWinUi::Font* createFont() override { return new RecordedFont(); }
        qvWinUi::Image* createImage() override { return new RecordedImage(); }
        qvWinUi::LayoutResizeHandle* createLayoutResizeHandle() override { return new RecordedResizeHandle(); }

    private:
        qvWinUi::MainSystem* m_system;
    };

    // Screen 1920 x 1080; a window's screen origin is the sum of its ancestors' positions.
    class RecordingComponentUtils : public qvWinUi::ComponentUtils
    {
    public:
        using Rect = qvMaths::Rectangle;
        using Point = qvMaths::Point;

        // The size comes from the recorded area, but the origin is always zero: a window recorded
        // at 30, 40 with size 200 x 100 gives 0, 0, 200, 100. Use getClientAreaInScreen for the
        // position.
        Rect getClientArea(qvWinUi::Component* c) override
        {
            const Rect area = state(c).area;
            return Rect(0.f, 0.f, area.width, area.height);
        }
        Rect getScreenArea() override { return Rect(0.f, 0.f, 1920.f, 1080.f); }
        // Subtracts the component's screen origin; getCoordAbsoluteFromRelative adds it back. With
        // an origin of 110, 70, the screen point 115, 75 becomes 5, 5.
        Point getCoordRelativeFromAbsolute(qvWinUi::Component* c, const Point& p) override
        {
            const Point origin = screenOrigin(c);
            return Point(p.x - origin.x, p.y - origin.y);
        }
        Point getCoordAbsoluteFromRelative(qvWinUi::Component* c, const Point& p) override
        {
            const Point origin = screenOrigin(c);
            return Point(p.x + origin.x, p.y + origin.y);
        }
        Rect getClientAreaInScreen(qvWinUi::Component* c) override
        {
            const Point origin = screenOrigin(c);
            return Rect(origin.x, origin.y, state(c).area.width, state(c).area.height);
        }
        void setPosition(qvWinUi::Component* c, float x, float y) override
        {
            journal().record("setPosition " + nameOf(c) + " " + num(x) + " " + num(y));
            // The call is journaled either way, but an uninitialized component gets no map entry.
            // Its position is still taken from the model, as screenOrigin does.
            if (!c->isInitialized())
                return;
            state(c).area.x = x;
            state(c).area.y = y;
        }
        // Unlike setPosition, this stores the value for an uninitialized component too, which
        // creates its entry if there is none. A later load overwrites that entry with the model's
        // area.
        void setSize(qvWinUi::Component* c, float w, float h) override
        {
            journal().record("setSize " + nameOf(c) + " " + num(w) + " " + num(h));
            state(c).area.width = w;
            state(c).area.height = h;
        }
        void setArea(qvWinUi::Component* c, float x, float y, float w, float h) override
        {
            journal().record("setArea " + nameOf(c) + " " + num(x) + " " + num(y) + " " + num(w) + " " + num(h));
            state(c).area = Rect(x, y, w, h);
        }
        // The initialized check comes first so that merely asking about a component that is not
        // initialized does not create an entry for it.
        bool isVisible(qvWinUi::Component* c) override { return c->isInitialized() && state(c).visible; }
        void setVisible(qvWinUi::Component* c, bool visible) override
        {
            journal().record("setVisible " + nameOf(c) + (visible ? " true" : " false"));
            state(c).visible = visible;
        }
        // Stays true even after setEnabled with false, which is only journaled. Tests of disabling
        // should look for the "setEnabled" line.
        bool isEnabled(qvWinUi::Component*) override { return true; }
        void setEnabled(qvWinUi::Component* c, bool enabled) override
        {
            journal().record("setEnabled " + nameOf(c) + (enabled ? " true" : " false"));
        }
        void setFocus(qvWinUi::Component* c) override { journal().record("setFocus " + nameOf(c)); }
        bool isForegroundWindow(qvWinUi::Component*) override { return false; }
        void bringToForeground(qvWinUi::Component* c) override { journal().record("bringToForeground " + nameOf(c)); }
        void setText(qvWinUi::Component* c, const qvMemory::StringView& text) override
        {
            journal().record("setText " + nameOf(c) + " " + std::string(text.getData(), text.getSize()));
        }
        void redraw(qvWinUi::Component* c) override { journal().record("redraw " + nameOf(c)); }
        void lockRedraw(qvWinUi::Component*, bool) override {}
        qvImages::Image paintToImage(qvWinUi::Component*, bool) override { return qvImages::Image(); }
        Point getCursorPosition() override { return cursor; }
        // Moves only the stored point. No mouse event follows and nothing is journaled; tests may
        // also assign cursor directly.
        void setCursorPosition(const Point& p) override { cursor = p; }
        bool isPrimaryButtonHeld() override { return primaryButtonHeld; }
        // A fixed list of one made-up face, so results do not depend on the fonts installed on the
        // machine.
        qvMemory::BufferCast<qvMemory::String> getAvailableFontFaces() override
        {
            qvMemory::BufferCast<qvMemory::String> faces;
            faces.append(qvMemory::String("Recorded Sans"));
            return faces;
        }

        Point cursor;
        bool primaryButtonHeld = false;

    private:
        static UiJournal& journal() { return UiJournal::instance(); }
        // Creates an invisible default entry when the component has none, so even reading through
        // it can grow the map. The reference stays valid while other windows are added, because
        // std::map does not move its elements.
        static UiJournal::WindowState& state(qvWinUi::Component* c) { return journal().windows[c]; }
        // Walks from the component up to the root and adds up positions, the component's own
        // included. A child at 10, 20 in a window at 100, 50 has the origin 110, 70. Null gives
        // the starting point unchanged.
        static Point screenOrigin(qvWinUi::Component* c)
        {
            Point origin;
            for (qvWinUi::Component* step = c; step != nullptr; step = step->getParentComponent())
            {
                // An ancestor that is not initialized may have no recorded entry, so its position
                // comes from the model. Asking state for it would create an entry and use its
                // default area instead.
                const Rect area = step->isInitialized() ? state(step).area : step->getAreaInParent();
                origin.x += area.x;
                origin.y += area.y;
            }
            return origin;
        }
    };

    class RecordingInputProcessor : public qvWinUi::InputProcessor
    {
    public:
        // Journals the request and returns the result the test chose; no leave event is produced.
        bool trackMouseLeave(qvWinUi::Component* c, bool track) override
        {
            UiJournal::instance().record("trackMouseLeave " + nameOf(c) + (track ? " true" : " false"));
            return UiJournal::instance().trackResult;
        }
        // Writes down only the numeric input type and does not deliver the event to the component,
        // so no handler runs because of it.
        void simulateEvent(qvWinUi::Component* c, const qvWinUi::InputDescriptor& input) override
        {
            UiJournal::instance().record("simulateEvent " + nameOf(c) + " " + std::to_string(int(input.getType())));
        }
    };

    class RecordingWindowingSystem : public qvWinUi::WindowingSystem
    {
    public:
        // Fills the base class's three service pointers at construction, so they are in place
        // before initialize is called. The allocator gets the same system, which its controls are
        // then created with.
        explicit RecordingWindowingSystem(qvWinUi::MainSystem* system) : WindowingSystem(system)
        {
            _dataAllocator = new RecordingDataAllocator(system);
            _componentUtils = new RecordingComponentUtils();
            _inputProcessor = new RecordingInputProcessor();
        }
        bool initialize() override
        {
            UiJournal::instance().record("windowing initialize");
            return UiJournal::instance().initializeResult;
        }
        // One batch of messages per turn: the callback decides whether another follows; a bounded loop
        // keeps a faulty test from hanging.
        void run() override
        {
            // Clears a stop left from an earlier run, so the system can run again. A
            // prepareForShutdown made before run therefore does not prevent the first turn.
            m_stop = false;
            for (int turn = 0; turn < 1000 && !m_stop; ++turn)
            {
                // Fetched anew each turn, so a callback replaced or cleared during a turn takes
                // effect on the next. The local copy also keeps the running callback alive if it
                // replaces itself.
                std::function<bool()> callback = _parentSystem->getRunCallback();
                if (!callback)
                    return;
                // Counted before the call, so the last turn is included: a callback returning
                // true, true, false leaves 3.
                ++UiJournal::instance().runCallbackCalls;
                if (!callback())
                    return;
            }
        }
        void tick() override { UiJournal::instance().record("windowing tick"); }
        void prepareForShutdown() override
        {
            // Seen by run only between turns: the callback that is running finishes first, and no
            // further one starts.
            m_stop = true;
            UiJournal::instance().record("windowing prepareForShutdown");
        }
        void shutdown() override { UiJournal::instance().record("windowing shutdown"); }
        void notifyEvent() override { UiJournal::instance().record("windowing notifyEvent"); }

        // Static, so it can be passed as a plain function where a back-end factory is wanted; the
        // caller receives the new object.
        static qvWinUi::WindowingSystem* create(qvWinUi::MainSystem* system) { return new RecordingWindowingSystem(system); }

    private:
        bool m_stop = false;
    };
}
