#include <QuenvarMemory/String.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace qvMemory
{
    namespace
    {
        // A terminated copy of size bytes at text, zero-filled behind them.
        char* copyText(const char* text, size_t size, size_t storageSize)
        {
            // storageSize + 1 must not wrap to an empty block.
            if (storageSize == static_cast<size_t>(-1))
                throw std::bad_alloc();
            char* block = static_cast<char*>(std::calloc(storageSize + 1, 1));
            if (block == nullptr)
                throw std::bad_alloc();
            if (text != nullptr && size != 0)
                std::memcpy(block, text, size);
            return block;
        }
    }

    String& String::operator=(const char* text)
    {
        return *this = StringView(text);
    }

    String& String::operator=(StringView view)
    {
        // Text of the size held goes into the block there is (moved, as it may be a view into this String
        // itself): copies of one value over many records then free and allocate nothing.
        if (m_data != nullptr && view.getSize() == m_size)
        {
            if (m_size != 0)
                std::memmove(m_data, view.getData(), m_size);
            return *this;
        }
        // The copy is made before the old storage goes, so a view into this String itself is safe.
        char* block = copyText(view.getData(), view.getSize(), view.getSize());
        std::free(m_data);
        m_data = block;
        m_size = view.getSize();
        return *this;
    }

    String& String::operator=(const String& other)
    {
        if (m_data != nullptr && m_data == other.m_data)
            return *this;
        return *this = StringView(other);
    }

    String& String::operator=(String&& other) noexcept
    {
        if (m_data == other.m_data)
            return *this;
        std::free(m_data);
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = 0;
        return *this;
    }

    void String::clear()
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
    }

    void String::resize(size_t size)
    {
        char* block = copyText(m_data, m_size < size ? m_size : size, size);
        std::free(m_data);
        m_data = block;
        m_size = size;
    }

    String& String::operator+=(char character)
    {
        resize(m_size + 1);
        m_data[m_size - 1] = character;
        return *this;
    }

    String& String::operator+=(StringView view)
    {
        // Built in a new block before the old one is freed: appending a view of this String is safe.
        const size_t oldSize = m_size;
        char* block = copyText(m_data, oldSize, oldSize + view.getSize());
        if (view.getSize() != 0)
            std::memcpy(block + oldSize, view.getData(), view.getSize());
        std::free(m_data);
        m_data = block;
        m_size = oldSize + view.getSize();
        return *this;
    }

    bool String::operator==(const char* text) const
    {
        if (text == nullptr || m_data == nullptr)
            return false;
        return std::strcmp(m_data, text) == 0;
    }

    bool String::operator==(StringView view) const
    {
        if (m_data == nullptr)
            return false;
        return StringView(*this) == view;
    }
}
