#pragma once

#include <QuenvarDebug/TestRunException.h>

namespace qvDebug
{
    // The outcome of one test function. A success has an empty reason and an empty stack.
    class QV_DEBUG_API TestRunResult : public TestRejection
    {
    public:
        TestRunResult() = default;
        explicit TestRunResult(const qvMemory::StringView& reason)
        : TestRejection(reason, qvMemory::BufferCast<TestStackLevel>())
        , m_success(false)
        {
        }
        explicit TestRunResult(const TestRunException& exception) { *this = exception; }

        TestRunResult& operator=(const TestRunException& exception);

        bool getSuccess() const { return m_success; }

    private:
        bool m_success = true;
    };
}
