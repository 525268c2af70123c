#pragma once

#include <qvEditor/core/Message.h>

#include <QuenvarMemory/String.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace qvEditor
{
    // Whether what the editor holds has changed since the last load, save or "New" (or since start-up):
    // the commands that discard the scene ask first while it has. Every change the user can make reaches
    // the UI side as a tracker notice, so the trackers mark it. UI thread only.
    class UnsavedChanges
    {
    public:
        static bool has();
        // Dated by the action of the message being handled (outside handlers, by the newest action posted).
        static void markChanged();
        // What the editor holds is what was last loaded or saved.
        static void markSettled();
        // The same, unless a change followed from an action newer than the one given (the user's, made
        // while a load was being taken in): that one stays unsaved.
        static void markSettledUpTo(uint64_t action);
    };

    // The engine's announcements reach the UI queue in the order they were made: sent to the UI behind
    // those of a load, a save or the start-up, this settles the editor once they, and the requests they
    // made in turn, have all been taken in.
    // keepChanged: a load adds to what the editor holds, so changes made before it stay unsaved.
    class SettleChangesMessage : public Message
    {
    public:
        explicit SettleChangesMessage(bool keepChanged = false) : m_keepChanged(keepChanged) {}

        // The round trip, for a UI-side poster (the start-up): the engine's earlier announcements go first.
        void executeForEngine() override;
        void executeForUi() override;

    private:
        bool m_keepChanged;
    };

    // Posted behind a save: the editor is settled only when the save wrote the project's resource set
    // file (made or newer than before), since a failed save is only a log line and the changes would
    // otherwise be discarded without a question. Made on the UI thread before the save runs.
    class SettleAfterSaveMessage : public Message
    {
    public:
        explicit SettleAfterSaveMessage(const qvMemory::StringView& projectPath);

        void executeForEngine() override;

    private:
        std::optional<std::filesystem::file_time_type> writeTime() const;

        std::filesystem::path m_file;
        std::optional<std::filesystem::file_time_type> m_before;
    };

    // Runs a UI-side step once the graphics thread has run every request posted before it.
    class AfterEngineTurnMessage : public Message
    {
    public:
        explicit AfterEngineTurnMessage(std::function<void()> step) : m_step(std::move(step)) {}

        void executeForEngine() override;
        void executeForUi() override;

    private:
        std::function<void()> m_step;
    };
}
