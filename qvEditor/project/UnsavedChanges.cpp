#include <qvEditor/project/UnsavedChanges.h>

#include <qvEditor/core/MessageOrchestrator.h>

#include <QuenvarCalverin/ProjectFiles.h>
#include <QuenvarResources/ResourceManager.h>

#include <algorithm>
#include <string>
#include <system_error>

namespace qvEditor
{
    namespace
    {
        bool s_changed = false;
        // The newest action a change since the last settling followed from.
        uint64_t s_newestChange = 0;
    }

    bool UnsavedChanges::has() { return s_changed; }

    void UnsavedChanges::markChanged()
    {
        s_changed = true;
        // Outside any handler, a change is dated by the newest action posted before it.
        uint64_t action = MessageOrchestrator::causeOfHandledMessage();
        if (action == 0)
            action = MessageOrchestrator::getInstance()->getNewestAction();
        s_newestChange = std::max(s_newestChange, action);
    }

    void UnsavedChanges::markSettled()
    {
        s_changed = false;
        s_newestChange = 0;
    }

    void UnsavedChanges::markSettledUpTo(uint64_t action)
    {
        if (s_newestChange <= action)
            markSettled();
    }

    void SettleChangesMessage::executeForEngine()
    {
        MessageOrchestrator::getInstance()->postToUi(new SettleChangesMessage(m_keepChanged));
    }

    void SettleChangesMessage::executeForUi()
    {
        if (m_keepChanged)
            return;
        // An announcement may ask the engine for more (a compositor its views show, a chooser's contents):
        // what that brings back is part of the same load, so the editor settles once no request is pending.
        // The re-post follows from this settling's own action; what the user did meanwhile is newer and stays.
        MessageOrchestrator* orchestrator = MessageOrchestrator::getInstance();
        if (orchestrator->getPendingEngineCount() != 0)
        {
            orchestrator->postToEngine(new SettleChangesMessage());
            return;
        }
        UnsavedChanges::markSettledUpTo(MessageOrchestrator::causeOfHandledMessage());
    }

    SettleAfterSaveMessage::SettleAfterSaveMessage(const qvMemory::StringView& projectPath)
    {
        const qvMemory::String set = qvResources::ResourceManager::getInstance()->getAbsoluteFromWorkingDir(
            qvCalverin::ProjectFiles::of(projectPath).resourceSet);
        m_file = std::filesystem::path(std::string(set.getData(), set.getSize()));
        m_before = writeTime();
    }

    std::optional<std::filesystem::file_time_type> SettleAfterSaveMessage::writeTime() const
    {
        std::error_code error;
        const std::filesystem::file_time_type time = std::filesystem::last_write_time(m_file, error);
        if (error)
            return std::nullopt;
        return time;
    }

    void SettleAfterSaveMessage::executeForEngine()
    {
        const std::optional<std::filesystem::file_time_type> after = writeTime();
        if (after.has_value() && (!m_before.has_value() || *after != *m_before))
            MessageOrchestrator::getInstance()->postToUi(new SettleChangesMessage());
    }

    void AfterEngineTurnMessage::executeForEngine()
    {
        MessageOrchestrator::getInstance()->postToUi(new AfterEngineTurnMessage(std::move(m_step)));
    }

    void AfterEngineTurnMessage::executeForUi()
    {
        if (m_step)
            m_step();
    }
}
