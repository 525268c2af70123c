/*
 * Keeps the registered test functions as heap objects and hands out plain pointers to them, by
 * index or by name filter.
 */
#include <QuenvarDebug/FunctionSet.h>

#include <QuenvarDebug/NameFilter.h>

#include <utility>

namespace qvDebug
{
    FunctionSet::~FunctionSet()
    {
        // Pointers obtained from either getter, including those in a filtered selection, dangle
        // after this.
        for (TestFunction* function : m_functions)
            delete function;
    }

    std::function<void()> FunctionSet::registerFunction(const char* name, std::function<void()> function)
    {
        TestFunction* created = new TestFunction(name, std::move(function));
        m_functions.append(created);
        // The parameter was moved from above, so the copy comes from the stored object.
        return created->getFunction();
    }

    TestFunction* FunctionSet::getTestFunction(uint32_t index) const
    {
        return index < m_functions.getSize() ? m_functions[index] : nullptr;
    }

    qvMemory::BufferCast<TestFunction*> FunctionSet::getTestFunctions(const qvMemory::StringView& filter) const
    {
        return detail::selectByName(m_functions.getData(), m_functions.getSize(), filter,
                                    [](const TestFunction& f) { return f.getName(); }, "FunctionSet");
    }
}
