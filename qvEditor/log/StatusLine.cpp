/*
 * Picks failure lines out of the log by their wording and shows the latest one in the status
 * component. Each log line passes through isErrorLine(), and one that matches replaces the label.
 */
#include <qvEditor/log/StatusLine.h>

#include <QuenvarMemory/String.h>
#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/MainSystem.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace qvEditor
{
    namespace
    {
        // Entries must be lower case, since they are compared with a lowered copy of the line.
        constexpr const char* FAILURE_WORDS[] = {"error", "failed", "failure", "could not",
                                                 "can't", "cannot", "unable"};
    }

    bool StatusLine::isErrorLine(const qvMemory::StringView& line)
    {
        std::string lower(line.getData(), line.getSize());
        // The unsigned char parameter matters: std::tolower is undefined for negative values,
        // which bytes above 127 can be where char is signed.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        for (const char* word : FAILURE_WORDS)
            if (lower.find(word) != std::string::npos)
                return true;
        return false;
    }

    void StatusLine::onLogLine(const qvMemory::StringView& line)
    {
        if (!isErrorLine(line))
            return;
        qvWinUi::MainSystem* ui = qvWinUi::MainSystem::getInstanceIfExisting();
        qvWinUi::Component* status = ui != nullptr && ui->getComponentManager() != nullptr
                                         ? ui->getComponentManager()->get(COMPONENT_NAME)
                                         : nullptr;
        // Without a UI, a component manager or the status component, the line is skipped.
        if (status == nullptr)
            return;
        const std::string text(line.getData(), line.getSize());
        // The whole text was searched for failure words, but only its first line is shown: "Load
        // failed\nsee above" gives "Load failed". Without a line feed, find returns npos and
        // substr keeps everything.
        const std::string first = text.substr(0, text.find('\n'));
        status->setLabel(qvMemory::StringView(first.data(), first.size()));
    }
}
