#pragma once

#include <qvEditor/panels/Interface.h>

#include <QuenvarMemory/String.h>
#include <QuenvarWinUi/InputEvents.h>

#include <deque>

namespace qvEditor
{
    // The log view: every line of the editor log, and the command line with its browsable history.
    class LogInterface : public Interface
    {
    public:
        // Entry 0 is the line being typed; at most this many entries.
        static constexpr size_t COMMAND_HISTORY_SIZE = 100;

        LogInterface();
        ~LogInterface() override;

        qvMemory::StringView getTitle() override { return "Log / Commands"; }

        // Makes the log view the containers' LOG_COMMAND_LINE kind.
        static void registerCreator();

        void addLine(const qvMemory::StringView& line);

        std::deque<qvMemory::String>& getCommandHistory() { return m_commandHistory; }
        size_t getBrowseIndex() const { return m_browseIndex; }
        void setBrowseIndex(size_t index) { m_browseIndex = index; }

    private:
        std::deque<qvMemory::String> m_commandHistory;
        size_t m_browseIndex = 0;
    };

    // The log view's component tree: root "COMMAND_LINE_" + a process-wide counter, with "_LOG", "_EDIT"
    // and "_LAUNCH".
    class LogInterfaceCreator
    {
    public:
        static qvWinUi::Component* createInterface();
    };

    // What the log view's button and edit box do, found through the root's name.
    class LogInterfaceCallbacks
    {
    public:
        static constexpr uint32_t KEY_ENTER = 13;
        static constexpr uint32_t KEY_ESCAPE = 27;
        static constexpr uint32_t KEY_UP = 38;
        static constexpr uint32_t KEY_DOWN = 40;

        static void submitCommand(const qvMemory::StringView& rootName);
        static void onEditKey(const qvMemory::StringView& rootName, const qvWinUi::KeyEventData& key);
        static void browseOlder(const qvMemory::StringView& rootName);
        static void browseNewer(const qvMemory::StringView& rootName);
    };
}
