#pragma once

#include <QuenvarDebug/FunctionSet.h>
#include <QuenvarDebug/TestRunParameters.h>
#include <QuenvarMemory/String.h>

#include <functional>

namespace qvDebug
{
    // A named, ordered set of test functions with four optional hooks. A hook is set when its function
    // object is not empty; setting an empty one unsets it.
    class QV_DEBUG_API TestClass
    {
    public:
        TestClass() = default;
        explicit TestClass(const qvMemory::StringView& name) : m_name(name) {}
        virtual ~TestClass();
        TestClass(const TestClass&) = delete;
        TestClass& operator=(const TestClass&) = delete;

        FunctionSet& getFunctionSet() { return m_functionSet; }
        const FunctionSet& getFunctionSet() const { return m_functionSet; }

        qvMemory::StringView getName() const { return m_name; }
        void setName(const qvMemory::StringView& name) { m_name = name; }

        std::function<bool()> getClassInitFunction() const { return m_classInit; }
        bool setClassInitFunction(std::function<bool()> function);
        std::function<void()> getClassShutdownFunction() const { return m_classShutdown; }
        bool setClassShutdownFunction(std::function<void()> function);
        std::function<bool()> getFunctionInitFunction() const { return m_functionInit; }
        bool setTestFunctionInitFunction(std::function<bool()> function);
        std::function<void()> getFunctionShutdownFunction() const { return m_functionShutdown; }
        bool setTestFunctionShutdownFunction(std::function<void()> function);

        // Runs the selected functions, telling the parameters' observer, which must be set. Any exception of
        // a test body is that test's failure; exceptions of the hooks leave the call.
        void execute(const TestRunParameters& parameters) const;

    private:
        FunctionSet m_functionSet;
        std::function<bool()> m_classInit;
        std::function<void()> m_classShutdown;
        std::function<bool()> m_functionInit;
        std::function<void()> m_functionShutdown;
        qvMemory::String m_name;
    };
}
