#pragma once

#include <QuenvarDebug/DebugApi.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvDebug
{
    // One level of a captured call stack.
    class QV_DEBUG_API TestStackLevel
    {
    public:
        TestStackLevel() = default;
        TestStackLevel(const qvMemory::StringView& name, uint32_t line) : m_functionName(name), m_line(line) {}

        qvMemory::StringView getFunctionName() const { return m_functionName; }
        void setFunctionName(const qvMemory::StringView& name) { m_functionName = name; }
        // 0 when the symbol handler has no line for the address.
        uint32_t getLine() const { return m_line; }
        void setLine(uint32_t line) { m_line = line; }

    private:
        qvMemory::String m_functionName;
        uint32_t m_line = 0;
    };
}

