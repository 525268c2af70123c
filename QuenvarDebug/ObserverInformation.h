#pragma once

#include <QuenvarDebug/DebugApi.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvDebug
{
    class TestRunResult;

    // What an observer hears about a class.
    class QV_DEBUG_API TestClassObserverInformation
    {
    public:
        qvMemory::StringView getName() const { return m_name; }
        void setName(const qvMemory::StringView& name) { m_name = name; }
        // Every function of the class's set.
        uint32_t getClassTotalFunctionCount() const { return m_totalCount; }
        void setClassTotalFunctionCount(uint32_t count) { m_totalCount = count; }
        // The functions the function name filter selected.
        uint32_t getClassFilteredFunctionCount() const { return m_filteredCount; }
        void setClassFilteredFunctionCount(uint32_t count) { m_filteredCount = count; }

    private:
        qvMemory::String m_name;
        uint32_t m_totalCount = 0;
        uint32_t m_filteredCount = 0;
    };

    // What an observer hears about a function. The result is the runner's, null until the function ran.
    class QV_DEBUG_API TestFunctionObserverInformation
    {
    public:
        qvMemory::StringView getName() const { return m_name; }
        void setName(const qvMemory::StringView& name) { m_name = name; }
        uint64_t getTimeMicroS() const { return m_timeMicroS; }
        void setTimeMicroS(uint64_t time) { m_timeMicroS = time; }
        const TestRunResult* getRunResult() const { return m_runResult; }
        void setRunResult(const TestRunResult* result) { m_runResult = result; }

    private:
        qvMemory::String m_name;
        uint64_t m_timeMicroS = 0;
        const TestRunResult* m_runResult = nullptr;
    };
}
