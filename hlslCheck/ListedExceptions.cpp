#include <hlslCheck/ListedExceptions.h>

#include <iterator>

namespace qvHlslCheck
{
    namespace
    {
        // Keep it short: a fault of the text is mended, never listed here.
        const ListedException EXCEPTIONS[] = {
            {"", "", "\x01", "placeholder that matches nothing"},
        };
    }

    const ListedException* findListedException(const std::string& program, const std::string& stage, const std::string& output)
    {
        for (const ListedException& entry : EXCEPTIONS)
            if (program.rfind(entry.program, 0) == 0 && (entry.stage[0] == '\0' || stage == entry.stage) &&
                output.find(entry.message) != std::string::npos)
                return &entry;
        return nullptr;
    }

    const ListedException* listedExceptions(size_t& count)
    {
        count = std::size(EXCEPTIONS);
        return EXCEPTIONS;
    }
}
