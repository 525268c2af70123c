/*
 * Copies the given characters; null data, as in a default StringView, gives an empty text whatever
 * the size.
 */
#include <QuenvarLog/String.h>

namespace qvLog
{
    String::String(const char* data, size_t size)
    : m_text(data != nullptr ? std::string(data, size) : std::string())
    {
    }

    String::String(const StringView& view)
    : String(view.getData(), view.getSize())
    {
    }
}
