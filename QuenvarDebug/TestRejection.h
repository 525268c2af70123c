#pragma once

#include <QuenvarDebug/TestStackLevel.h>
#include <QuenvarMemory/BufferView.h>

#include <utility>

namespace qvDebug
{
    // Why a test function failed: the reason and the call stack where it failed, innermost level first.
    // Empty when nothing failed.
    class QV_DEBUG_API TestRejection
    {
    public:
        TestRejection() = default;
        TestRejection(const qvMemory::StringView& reason, qvMemory::BufferCast<TestStackLevel> stack)
        : m_rejectionReason(reason)
        , m_rejectionStack(std::move(stack))
        {
        }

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
