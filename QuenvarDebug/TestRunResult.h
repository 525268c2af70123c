#pragma once

#include <QuenvarDebug/TestRunException.h>

namespace qvDebug
{
    // The outcome of one test function. A success has an empty reason and an empty stack.
    class QV_DEBUG_API TestRunResult
    {
    public:
        TestRunResult() = default;
        explicit TestRunResult(const qvMemory::StringView& reason) : m_rejectionReason(reason), m_success(false) {}
        explicit TestRunResult(const TestRunException& exception) { *this = exception; }

        TestRunResult& operator=(const TestRunException& exception);

        bool getSuccess() const { return m_success; }
        qvMemory::StringView getRejectionReason() const { return m_rejectionReason; }
        qvMemory::BufferView<TestStackLevel> getRejectionStack() const
        {
            return qvMemory::BufferView<TestStackLevel>(m_rejectionStack.getData(), m_rejectionStack.getSize());
        }

    private:
        qvMemory::String m_rejectionReason;
        qvMemory::BufferCast<TestStackLevel> m_rejectionStack;
        bool m_success = true;
    };
}
