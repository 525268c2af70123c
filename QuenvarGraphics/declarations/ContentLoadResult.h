#pragma once

#include <QuenvarMemory/String.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    // What one declaration-loading operation produced: its error and warning texts in the order they arose,
    // the objects obtained in entry order (owned by their managers or parent objects, never by the result),
    // and its status: 0 every entry gave its object, 1 some entries of an array failed, 2 nothing was loaded.
    template <class T>
    class ContentLoadResult
    {
    public:
        ContentLoadResult() = default;
        ContentLoadResult(ContentLoadResult&&) noexcept = default;
        ContentLoadResult& operator=(ContentLoadResult&&) noexcept = default;
        ContentLoadResult(const ContentLoadResult&) = delete;
        ContentLoadResult& operator=(const ContentLoadResult&) = delete;

        std::vector<qvMemory::String> _errors;
        std::vector<T*> _objects;
        int32_t _status = 0;
    };
}
