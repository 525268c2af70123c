/*
 * Keeps its own copy of a text, so it stays valid after the source buffer or StringView is gone.
 */
#pragma once

#include <QuenvarLog/StringView.h>

#include <string>

namespace qvLog
{
    // Owning text of the logging library.
    class QV_LOG_API String
    {
    public:
        String() = default;
        String(const char* data, size_t size);
        explicit String(const StringView& view);

        const char* getData() const { return m_text.c_str(); }
        size_t getSize() const { return m_text.size(); }
        // The view points into this String and must not be used after it is destroyed or assigned
        // to.
        operator StringView() const { return StringView(m_text.data(), m_text.size()); }

    private:
        std::string m_text;
    };
}
