/*
 * Pairs a test's name with its body behind a pointer to a record defined in the source file;
 * copying is deleted because the destructor frees that record.
 */
#pragma once

#include <QuenvarDebug/DebugApi.h>
#include <QuenvarMemory/StringView.h>

#include <functional>

namespace qvDebug
{
    // A named test body.
    class QV_DEBUG_API TestFunction
    {
    public:
        TestFunction(const qvMemory::StringView& name, std::function<void()> function);
        ~TestFunction();
        TestFunction(const TestFunction&) = delete;
        TestFunction& operator=(const TestFunction&) = delete;

        qvMemory::StringView getName() const;
        std::function<void()> getFunction() const;

    private:
        struct Record;
        Record* m_record;
    };
}
