#pragma once

#include <QuenvarLog/LogApi.h>

#include <cstddef>

namespace qvLog
{
    // Non-owning characters and their count, as the logging library receives text.
    class QV_LOG_API StringView
    {
    public:
        StringView() = default;
        StringView(const char* data, size_t size) : m_data(data), m_size(size) {}
        ~StringView() = default;

        const char* getData() const { return m_data; }
        size_t getSize() const { return m_size; }

    private:
        const char* m_data = nullptr;
        size_t m_size = 0;
    };
}
