#pragma once

#include <QuenvarWinUi/MaybeSingletonClass.h>
#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarMemory/StringView.h>
#include <QuenvarLog/Logger.h>

namespace qvWinUi
{
    class LogManager;
    class MainSystem;
}
QV_EXTERN_MAYBE_SINGLETON(QV_WINUI_API, qvWinUi::LogManager);

namespace qvWinUi
{
    // The toolkit's log relay. Unlike the other libraries' relays it exists once per freely built MainSystem
    // too, so that a private UI system stays silent until its owner gives it a receiver.
    class QV_WINUI_API LogManager : public qvCommon::MaybeSingletonClass<LogManager>
    {
        friend class qvCommon::SingletonClass<LogManager>;
        friend class qvCommon::MaybeSingletonClass<LogManager>;
        friend class MainSystem;

    public:
        ~LogManager() override = default;

        // Does not take ownership: the host detaches the logger before deleting it.
        void setReceiver(qvLog::Logger* logger) { m_receiver = logger; }
        qvLog::Logger* getReceiver() const { return m_receiver; }

        void log(const qvMemory::StringView& message, const qvMemory::StringView& source) const;

    private:
        LogManager() = default;
        explicit LogManager(MainSystem*) {}

        qvLog::Logger* m_receiver = nullptr;
    };
}
