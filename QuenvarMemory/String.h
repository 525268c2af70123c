#pragma once

#include <QuenvarMemory/StringView.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qvMemory
{
    // Owning 8-bit text with exact storage: size + 1 bytes, NUL always kept behind the characters.
    // A cleared or moved-from String is released: null pointer, size 0.
    //
    // Building, reading and viewing are inline so that libraries which only pass text along (the maths
    // library) need not link the memory library.
    class QV_MEMORY_API String
    {
    public:
        String() { assign(nullptr, 0); }
        String(const char* text) { assign(text, text != nullptr ? std::strlen(text) : 0); }
        String(const char* text, size_t size) { assign(text, size); }
        String(StringView view) { assign(view.getData(), view.getSize()); }
        explicit String(size_t size) { assign(nullptr, size); }
        String(const String& other) { assign(other.m_data, other.m_size); }
        String(String&& other) noexcept : m_data(other.m_data), m_size(other.m_size)
        {
            other.m_data = nullptr;
            other.m_size = 0;
        }
        ~String() { std::free(m_data); }

        String& operator=(const char* text);
        String& operator=(StringView view);
        String& operator=(const String& other);
        String& operator=(String&& other) noexcept;

        char* getData() const { return m_data; }
        size_t getSize() const { return m_size; }
        bool empty() const { return m_size == 0; }
        char& operator[](size_t index) { return m_data[index]; }
        char operator[](size_t index) const { return m_data[index]; }
        char& front() { return m_data[0]; }
        char& back() { return m_data[m_size - 1]; }
        const char* begin() const { return m_data; }
        const char* end() const { return m_data + m_size; }

        void clear();
        void resize(size_t size);
        String& operator+=(char character);
        String& operator+=(StringView view);

        BufferCast<StringView> split(StringView separator) const { return StringView(*this).split(separator); }

        String operator+(char character) const { return StringView(*this) + character; }
        String operator+(const char* text) const { return StringView(*this) + text; }
        String operator+(StringView view) const { return StringView(*this) + view; }

        bool operator==(const char* text) const;
        bool operator!=(const char* text) const { return !(*this == text); }
        bool operator==(StringView view) const;
        bool operator!=(StringView view) const { return !(*this == view); }
        // Resolves String == String, which would otherwise be ambiguous between the two forms above.
        bool operator==(const String& other) const { return *this == StringView(other); }
        bool operator!=(const String& other) const { return !(*this == other); }

        operator qvLog::String() const { return qvLog::String(m_data, m_size); }
        operator qvLog::StringView() const { return qvLog::StringView(m_data, m_size); }

    private:
        // Holding state with a copy of size bytes at text (NUL bytes when text is null), terminated.
        void assign(const char* text, size_t size)
        {
            // size + 1 must not wrap to an empty block.
            if (size == static_cast<size_t>(-1))
                throw std::bad_alloc();
            // Copied text is not cleared first: a large block would be written twice.
            const bool copied = text != nullptr && size != 0;
            m_data = static_cast<char*>(copied ? std::malloc(size + 1) : std::calloc(size + 1, 1));
            if (m_data == nullptr)
                throw std::bad_alloc();
            if (copied)
            {
                std::memcpy(m_data, text, size);
                m_data[size] = '\0';
            }
            m_size = size;
        }

        char* m_data = nullptr;
        size_t m_size = 0;
    };

    inline StringView::StringView(const String& text)
    : m_data(text.getData())
    , m_size(text.getSize())
    {
    }
}
