/*
 * Lets code pass text around as a pointer and a count without copying it. Views are built from C
 * strings, from counted characters, from String or from the log library's view, and convert back
 * to the log library's types. Joining produces an owning String, which is only declared here, so
 * code that uses those results or converts from String includes String.h. The characters must
 * outlive each view of them.
 */
#pragma once

#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/MemoryApi.h>
#include <QuenvarLog/String.h>
#include <QuenvarLog/StringView.h>

#include <cstddef>
#include <cstring>

namespace qvMemory
{
    class String;

    // Non-owning, unterminated characters and their count. The empty view is null with size 0.
    class QV_MEMORY_API StringView
    {
    public:
        StringView() = default;
        // Counts up to the first NUL; the form with a size can view text with NUL bytes inside.
        StringView(const char* text) : m_data(text), m_size(text != nullptr ? std::strlen(text) : 0) {}
        StringView(const char* text, size_t size) : m_data(text), m_size(size) {}
        // Defined in String.h, where String is a complete type.
        inline StringView(const String& text);
        StringView(const qvLog::StringView& view) : m_data(view.getData()), m_size(view.getSize()) {}
        StringView(const StringView&) = default;
        StringView& operator=(const StringView&) = default;
        StringView& operator=(const char* text)
        {
            *this = StringView(text);
            return *this;
        }
        ~StringView() = default;

        const char* getData() const { return m_data; }
        size_t getSize() const { return m_size; }
        // Tests the size alone: a view of "" is empty though its pointer is not null.
        bool empty() const { return m_size == 0; }
        char operator[](size_t index) const { return m_data[index]; }
        char front() const { return m_data[0]; }
        // The view must not be empty: with size 0 the index wraps to the largest size_t.
        char back() const { return m_data[m_size - 1]; }
        const char* begin() const { return m_data; }
        const char* end() const { return m_data + m_size; }

        // The non-empty pieces between occurrences of the separator, as views into this text.
        BufferCast<StringView> split(StringView separator) const;

        String operator+(const StringView& other) const;
        String operator+(char character) const;
        String operator+(const char* text) const;

        bool operator==(const char* text) const;
        bool operator!=(const char* text) const { return !(*this == text); }
        bool operator==(const StringView& other) const;
        bool operator!=(const StringView& other) const { return !(*this == other); }

        operator qvLog::StringView() const { return qvLog::StringView(m_data, m_size); }
        operator qvLog::String() const { return qvLog::String(m_data, m_size); }

    private:
        const char* m_data = nullptr;
        size_t m_size = 0;
    };
}
