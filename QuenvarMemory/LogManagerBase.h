#pragma once

#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/StringView.h>
#include <QuenvarLog/Logger.h>

namespace qvCommon
{
    // The one road by which a library's messages leave it: forwarded to the host's logger, or dropped while
    // no receiver is set. It holds no lock; the receiver is set and detached while no thread logs.
    template <class T>
    class LogManagerBase : public SingletonClass<T>
    {
    public:
        // Does not take ownership: the host detaches the logger (null) before deleting it.
        void setReceiver(qvLog::Logger* logger) { m_receiver = logger; }
        qvLog::Logger* getReceiver() const { return m_receiver; }

        void log(const qvMemory::StringView& message, const qvMemory::StringView& source) const
        {
            qvLog::Logger* receiver = m_receiver;
            if (receiver == nullptr)
                return;
            const qvLog::StringView sourceView = source;
            const qvLog::StringView messageView = message;
            receiver->log(messageView, sourceView);
        }

    protected:
        LogManagerBase() = default;
        LogManagerBase(const LogManagerBase&) = default;
        LogManagerBase& operator=(const LogManagerBase&) = default;

    private:
        qvLog::Logger* m_receiver = nullptr;
    };
}

// Declares the LogManager singleton of a library's namespace, exported by that library.
#define QV_DECLARE_LOG_MANAGER(NAMESPACE, API)                                        \
    namespace NAMESPACE                                                               \
    {                                                                                 \
        class LogManager;                                                             \
    }                                                                                 \
    QV_EXTERN_SINGLETON(API, NAMESPACE::LogManager);                                  \
    namespace NAMESPACE                                                               \
    {                                                                                 \
        class API LogManager : public qvCommon::LogManagerBase<LogManager>           \
        {                                                                             \
            friend class qvCommon::SingletonClass<LogManager>;                        \
            LogManager() = default;                                                   \
        };                                                                            \
    }

// Defines it, in one source file of the library.
#define QV_DEFINE_LOG_MANAGER(NAMESPACE) QV_DEFINE_SINGLETON(NAMESPACE::LogManager)
