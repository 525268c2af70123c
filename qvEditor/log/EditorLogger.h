#pragma once

#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/String.h>

#include <atomic>
#include <vector>

namespace qvEditor
{
    class GraphicsThreadLogger;
    class LogInterface;
    class UiThreadLogger;

    // The editor log: one history of lines shown in every open log view. UI thread only, but for the
    // enabled flag, which the graphics-thread logger reads on whatever thread an engine library logs from.
    class EditorLogger : public qvCommon::SingletonClass<EditorLogger>
    {
        friend class qvCommon::SingletonClass<EditorLogger>;

    public:
        static constexpr size_t HISTORY_SIZE = 100;

        ~EditorLogger() override;

        // "[" + category + "] " + text.
        void log(const qvMemory::StringView& text, const qvMemory::StringView& category);
        void addLine(const qvMemory::StringView& line);

        // Makes both thread loggers and hands them to the libraries' log managers: the graphics-thread one
        // to the engine facade's, the renderer's, the scripting layer's and the task library's, the UI-thread
        // one to the UI library's.
        void attachLoggers();
        // Clears those receivers, deletes the loggers, forgets the views and empties the history.
        void detachLoggers();

        void addListener(LogInterface* view) { m_listeners.push_back(view); }
        // The first matching entry.
        void removeListener(LogInterface* view);

        const std::vector<qvMemory::String>& getHistory() const { return m_history; }
        GraphicsThreadLogger* getGraphicsThreadLogger() const { return m_graphicsThreadLogger; }
        UiThreadLogger* getUiThreadLogger() const { return m_uiThreadLogger; }

        bool isEnabled() const { return m_enabled.load(std::memory_order_acquire); }
        // While disabled, lines are dropped, those posted from other threads too.
        void setEnabled(bool enabled) { m_enabled.store(enabled, std::memory_order_release); }

    private:
        EditorLogger() = default;

        GraphicsThreadLogger* m_graphicsThreadLogger = nullptr;
        UiThreadLogger* m_uiThreadLogger = nullptr;
        std::vector<qvMemory::String> m_history;
        std::vector<LogInterface*> m_listeners;
        std::atomic<bool> m_enabled{true};
    };
}
