/*
 * Gathers log lines into one bounded history and passes each on to the open log views and the
 * status line. Text logged by the editor gets its category tag in log(), while the UI-thread
 * logger calls addLine() directly with lines already prefixed. attachLoggers() and detachLoggers()
 * frame the lifetime of the two receivers that the libraries' log managers point to.
 */
#include <qvEditor/log/EditorLogger.h>

#include <qvEditor/log/LogInterface.h>
#include <qvEditor/log/StatusLine.h>
#include <qvEditor/log/ThreadLoggers.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarScripts/LogManager.h>
#include <QuenvarTasks/LogManager.h>
#include <QuenvarWinUi/LogManager.h>

#include <algorithm>

namespace qvEditor
{
    EditorLogger::~EditorLogger()
    {
        detachLoggers();
    }

    void EditorLogger::log(const qvMemory::StringView& text, const qvMemory::StringView& category)
    {
        // Spares building the string while disabled; addLine() tests the flag again because it is
        // also called directly.
        if (!isEnabled())
            return;
        qvMemory::String line("[");
        line += category;
        line += "] ";
        line += text;
        addLine(line);
    }

    void EditorLogger::addLine(const qvMemory::StringView& line)
    {
        if (!isEnabled())
            return;
        m_history.emplace_back(line);
        // One line comes in per call, so one erase is enough: the 101st line pushes out the oldest
        // and the size returns to 100.
        if (m_history.size() > HISTORY_SIZE)
            m_history.erase(m_history.begin());
        // A view may close itself from its line handler: walk a copy.
        const std::vector<LogInterface*> listeners = m_listeners;
        for (LogInterface* view : listeners)
            view->addLine(line);
        StatusLine::onLogLine(line);
    }

    void EditorLogger::attachLoggers()
    {
        // Each logger has its own null test, so a repeated call neither leaks a logger nor
        // replaces a registered one.
        if (m_graphicsThreadLogger == nullptr)
        {
            m_graphicsThreadLogger = new GraphicsThreadLogger();
            qvCalverin::LogManager::getInstanceRef().setReceiver(m_graphicsThreadLogger);
            qvGraphics::LogManager::getInstanceRef().setReceiver(m_graphicsThreadLogger);
            qvScripts::LogManager::getInstanceRef().setReceiver(m_graphicsThreadLogger);
            qvTasks::LogManager::getInstanceRef().setReceiver(m_graphicsThreadLogger);
        }
        if (m_uiThreadLogger == nullptr)
        {
            m_uiThreadLogger = new UiThreadLogger();
            qvWinUi::LogManager::getInstanceRef().setReceiver(m_uiThreadLogger);
        }
    }

    void EditorLogger::detachLoggers()
    {
        if (m_graphicsThreadLogger != nullptr)
        {
            // The receivers are cleared before the delete, otherwise the log managers would keep a
            // pointer to a destroyed logger.
            qvCalverin::LogManager::getInstanceRef().setReceiver(nullptr);
            qvGraphics::LogManager::getInstanceRef().setReceiver(nullptr);
            qvScripts::LogManager::getInstanceRef().setReceiver(nullptr);
            qvTasks::LogManager::getInstanceRef().setReceiver(nullptr);
            delete m_graphicsThreadLogger;
            m_graphicsThreadLogger = nullptr;
        }
        if (m_uiThreadLogger != nullptr)
        {
            qvWinUi::LogManager::getInstanceRef().setReceiver(nullptr);
            delete m_uiThreadLogger;
            m_uiThreadLogger = nullptr;
        }
        m_listeners.clear();
        m_history.clear();
    }

    void EditorLogger::removeListener(LogInterface* view)
    {
        auto found = std::find(m_listeners.begin(), m_listeners.end(), view);
        // A view destroyed after detachLoggers() has emptied the list is not found, and nothing is
        // erased.
        if (found != m_listeners.end())
            m_listeners.erase(found);
    }
}
