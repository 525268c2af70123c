/*
 * Gives each test a freshly initialised UI system and puts the process-wide state back afterwards.
 * SetUp swaps the back-end factory before it initialises the system, then attaches the logger and
 * empties the call list, so a test sees only its own calls. TearDown undoes this in an order that
 * keeps the log manager from holding a pointer to a destroyed logger. The helpers create
 * components by name and search the captured messages.
 */
#pragma once

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <testSupport/CapturingLogger.h>
#include <testSupport/RecordingUiBackEnd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The process-wide UI system on the recording back-end, with a capturing logger on its log manager.
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvTestSupport::UiJournal::instance().reset();
        // The Windows build's library registered its own back-end: it comes back after the test.
        previousFactory = qvWinUi::MainSystem::getBackEndFactory();
        qvWinUi::MainSystem::setBackEndFactory(&qvTestSupport::RecordingWindowingSystem::create);
        system = qvWinUi::MainSystem::getInstance();
        // A failure here skips the test body, but TearDown still runs, which is why the old
        // factory is saved first.
        ASSERT_TRUE(system->initialize());
        system->getLogManager()->setReceiver(&logger);
        journal().calls.clear();
    }

    void TearDown() override
    {
        // The logger is a member of the fixture and dies with it, so it is detached before
        // anything is torn down.
        if (qvWinUi::LogManager* logManager = qvWinUi::LogManager::getInstanceIfExisting())
            logManager->setReceiver(nullptr);
        qvWinUi::MainSystem::kill();
        qvWinUi::LogManager::kill();
        qvWinUi::MainSystem::setBackEndFactory(previousFactory);
    }

    static qvTestSupport::UiJournal& journal() { return qvTestSupport::UiJournal::instance(); }

    template <class T>
    T* create(const char* name, qvWinUi::COMPONENT_TYPE type)
    {
        // The cast is unchecked: type must be one whose component really is a T. A name already in
        // use yields the existing component.
        return static_cast<T*>(system->getComponentManager()->createOrRetrieve(name, type));
    }

    qvWinUi::Component* window(const char* name) { return create<qvWinUi::Component>(name, qvWinUi::WINDOW); }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> result;
        for (const auto& entry : logger.entries)
            result.push_back(entry.message);
        return result;
    }

    // Matches a whole message, not a part of one.
    bool logged(const std::string& message) const
    {
        const std::vector<std::string> all = messages();
        return std::find(all.begin(), all.end(), message) != all.end();
    }

    qvTestSupport::CapturingLogger logger;
    qvWinUi::MainSystem* system = nullptr;
    qvWinUi::MainSystem::BackEndFactory previousFactory = nullptr;
};
