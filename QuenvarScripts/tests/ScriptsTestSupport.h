/*
 * Lets a test check what the scripting library logs: the fixture points the library's shared log
 * manager at its own logger around each test, and the helpers search the captured entries by exact
 * match.
 */
#pragma once

#include <QuenvarScripts/LogManager.h>
#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <string>

// Attaches a capturing logger to the scripting library for the life of a test.
class ScriptsLogTest : public ::testing::Test
{
protected:
    void SetUp() override { qvScripts::LogManager::getInstance()->setReceiver(&logger); }
    // The receiver points to a member of this fixture, so it is cleared before the fixture is
    // destroyed.
    void TearDown() override { qvScripts::LogManager::getInstance()->setReceiver(nullptr); }

    bool logged(const std::string& message, const std::string& source) const
    {
        for (const auto& entry : logger.entries)
            if (entry.message == message && entry.source == source)
                return true;
        return false;
    }

    size_t countLogged(const std::string& message) const
    {
        size_t count = 0;
        for (const auto& entry : logger.entries)
            count += entry.message == message ? 1 : 0;
        return count;
    }

    qvTestSupport::CapturingLogger logger;
};

inline std::string text(const qvMemory::StringView& view)
{
    // A null pointer must not reach the std::string constructor, so a view without data becomes an
    // empty string.
    return view.getData() != nullptr ? std::string(view.getData(), view.getSize()) : std::string();
}
