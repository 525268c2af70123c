#pragma once

#include <QuenvarDebug/TestFunction.h>
#include <QuenvarMemory/BufferCast.h>

#include <cstdint>
#include <functional>

namespace qvDebug
{
    // The test functions of a class, in registration order; owns them.
    class QV_DEBUG_API FunctionSet
    {
    public:
        FunctionSet() = default;
        ~FunctionSet();
        FunctionSet(const FunctionSet&) = delete;
        FunctionSet& operator=(const FunctionSet&) = delete;

        // Names need not be unique. Returns a copy of the stored callable.
        std::function<void()> registerFunction(const char* name, std::function<void()> function);
        // Null when the index is not below the set size.
        TestFunction* getTestFunction(uint32_t index) const;
        // The functions whose name the filter (an ECMAScript expression, searched anywhere in the name) matches;
        // every function for an empty filter. An invalid expression is logged and selects nothing.
        qvMemory::BufferCast<TestFunction*> getTestFunctions(const qvMemory::StringView& filter) const;
        uint32_t getSetSize() const { return static_cast<uint32_t>(m_functions.getSize()); }

    private:
        qvMemory::BufferCast<TestFunction*> m_functions;
    };
}
