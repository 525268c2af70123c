/*
 * Splits dotted type names and converts interpreter tags to and from their text form.
 */
#include <QuenvarScripts/StringUtils.h>

namespace qvScripts
{
    qvMemory::BufferCast<qvMemory::String> StringUtils::splitUserTypeName(const qvMemory::StringView& name)
    {
        qvMemory::BufferCast<qvMemory::String> pieces;
        size_t start = 0;
        for (size_t i = 0; i <= name.getSize(); ++i)
        {
            // The end counts as a separator, and testing it first keeps name[i] in range. For
            // "ui.Button", i = 2 gives "ui" and i = 9 gives "Button".
            if (i == name.getSize() || name[i] == '.')
            {
                pieces.append(qvMemory::String(name.getData() + start, i - start));
                start = i + 1;
            }
        }
        return pieces;
    }

    qvMemory::StringView StringUtils::interpreterToString(INTERPRETER interpreter)
    {
        return interpreter == INTERPRETER::LUA ? "lua" : "UNKNOWN";
    }

    INTERPRETER StringUtils::stringToInterpreter(const qvMemory::StringView& text)
    {
        return text == "lua" ? INTERPRETER::LUA : INTERPRETER::UNKNOWN;
    }
}
