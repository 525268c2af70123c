#pragma once

#include <QuenvarDebug/TestRejection.h>

namespace qvDebug
{
    // What a failed check throws.
    class QV_DEBUG_API TestRunException : public TestRejection
    {
    public:
        TestRunException() = default;
        // Captures the current call stack.
        explicit TestRunException(const qvMemory::StringView& reason);
        TestRunException(const qvMemory::StringView& reason, qvMemory::BufferCast<TestStackLevel> stack)
        : TestRejection(reason, std::move(stack))
        {
        }
    };
}
