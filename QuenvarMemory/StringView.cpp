/*
 * Splits, joins and compares text held by pointer and count. Splitting gives views into the same
 * characters, so the pieces are valid only while that text is. Joining goes through one helper
 * that fills a new owning String, which no longer depends on its operands. Comparison treats a
 * null pointer as equal to nothing.
 */
#include <QuenvarMemory/String.h>

#include <cstring>
#include <string_view>

namespace qvMemory
{
    namespace
    {
        String concatenate(StringView left, const char* right, size_t rightSize)
        {
            // Built at its final size, zero-filled and terminated, so the two copies below need
            // not write a NUL.
            String result(left.getSize() + rightSize);
            if (!left.empty())
                std::memcpy(result.getData(), left.getData(), left.getSize());
            // A null right side arrives with size 0; memcpy must not be given a null pointer even
            // then.
            if (rightSize != 0)
                std::memcpy(result.getData() + left.getSize(), right, rightSize);
            return result;
        }
    }

    BufferCast<StringView> StringView::split(StringView separator) const
    {
        BufferCast<StringView> pieces;
        // An empty pattern would match at pieceStart each time and the loop would never advance.
        if (separator.empty() || empty())
            return pieces;

        // A full substring search at each step: a partial match that fails never hides an occurrence
        // starting inside it ("aab" split at "ab" finds the occurrence at index 1).
        const std::string_view text(m_data, m_size);
        const std::string_view pattern(separator.getData(), separator.getSize());
        size_t pieceStart = 0;
        while (pieceStart < m_size)
        {
            const size_t found = text.find(pattern, pieceStart);
            const size_t pieceEnd = found == std::string_view::npos ? m_size : found;
            // Drops empty pieces: "a,,b" split at "," finds separators at 1 and 2 and yields just
            // "a" and "b".
            if (pieceEnd > pieceStart)
                pieces.append(StringView(m_data + pieceStart, pieceEnd - pieceStart));
            if (found == std::string_view::npos)
                break;
            pieceStart = found + pattern.size();
        }
        return pieces;
    }

    String StringView::operator+(const StringView& other) const
    {
        return concatenate(*this, other.getData(), other.getSize());
    }

    String StringView::operator+(char character) const
    {
        return concatenate(*this, &character, 1);
    }

    String StringView::operator+(const char* text) const
    {
        return concatenate(*this, text, text != nullptr ? std::strlen(text) : 0);
    }

    bool StringView::operator==(const char* text) const
    {
        if (m_data == nullptr || text == nullptr)
            return false;
        return std::strlen(text) == m_size && std::strncmp(m_data, text, m_size) == 0;
    }

    bool StringView::operator==(const StringView& other) const
    {
        // Two null views are unequal too, while two non-null views of size 0 are equal.
        if (m_data == nullptr || other.m_data == nullptr)
            return false;
        return m_size == other.m_size && std::strncmp(m_data, other.m_data, m_size) == 0;
    }
}
