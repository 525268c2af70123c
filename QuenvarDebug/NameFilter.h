#pragma once

// Selection of named objects by an ECMAScript expression. Internal to the library.

#include <QuenvarDebug/LogManager.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/String.h>

#include <cstring>
#include <regex>
#include <string>

namespace qvDebug
{
    namespace detail
    {
        // The items whose name (up to its first NUL) the filter matches anywhere, in their order; every item
        // for an empty filter. An invalid expression is logged with the source given and selects nothing.
        template <class T, class GetName>
        qvMemory::BufferCast<T*> selectByName(T* const* items, size_t count, const qvMemory::StringView& filter,
                                              GetName getName, const char* source)
        {
            qvMemory::BufferCast<T*> selected;
            if (filter.empty())
                return qvMemory::BufferCast<T*>(items, count);
            std::regex expression;
            try
            {
                expression = std::regex(filter.getData(), filter.getSize(), std::regex::ECMAScript);
            }
            catch (const std::regex_error&)
            {
                LogManager::getInstance()->log(qvMemory::StringView("Invalid filter expression : ") + filter, source);
                return selected;
            }
            for (size_t i = 0; i < count; ++i)
            {
                const qvMemory::StringView name = getName(*items[i]);
                const char* data = name.getData() != nullptr ? name.getData() : "";
                const void* nul = std::memchr(data, 0, name.getSize());
                const size_t length = nul != nullptr ? static_cast<const char*>(nul) - data : name.getSize();
                if (std::regex_search(data, data + length, expression))
                    selected.append(items[i]);
            }
            return selected;
        }
    }
}
