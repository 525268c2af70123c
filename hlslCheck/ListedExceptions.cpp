#include <hlslCheck/ListedExceptions.h>

#include <vector>

namespace qvHlslCheck
{
    namespace
    {
        // Keep it short: a fault of the text is mended, never listed here. Each entry: the program's name (its
        // start), the stage ("vert" ... "comp", or "link" for the comparison of the stages), a piece of the
        // message, and why the platform's compiler is right to accept the text. None is needed today.
        const std::vector<ListedException> EXCEPTIONS = {};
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
        count = EXCEPTIONS.size();
        return EXCEPTIONS.data();
    }
}
