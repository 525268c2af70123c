#pragma once

#include <QuenvarDebug/TestStackLevel.h>
#include <QuenvarMemory/BufferView.h>

namespace qvDebug
{
    // What a failed check throws: the reason and the call stack where it failed, innermost level first.
    class QV_DEBUG_API TestRunException
    {
    public:
        TestRunException() = default;
        // Captures the current call stack.
        explicit TestRunException(const qvMemory::StringView& reason);
        TestRunException(const qvMemory::StringView& reason, qvMemory::BufferCast<TestStackLevel> stack);

        qvMemory::StringView getRejectionReason() const { return m_rejectionReason; }
        qvMemory::BufferView<TestStackLevel> getRejectionStack() const
        {
            return qvMemory::BufferView<TestStackLevel>(m_rejectionStack.getData(), m_rejectionStack.getSize());
        }

    private:
        qvMemory::String m_rejectionReason;
        qvMemory::BufferCast<TestStackLevel> m_rejectionStack;
    };
}
