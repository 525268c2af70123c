#pragma once

#include <string>

namespace qvHlslCheck
{
    // A refusal of glslang's own where the platform's compiler accepts the text: the program (by the start
    // of its name), the stage (empty for any), a piece of glslang's first error, a piece of the source line
    // that error points at, and why it is no fault of the text.
    struct ListedException
    {
        const char* program;
        const char* stage;
        const char* message;
        const char* construct;
        const char* reason;
    };

    // The exception a failed compile of the file matches, or null.
    const ListedException* findListedException(const std::string& program, const std::string& stage, const std::string& output,
                                               const std::string& file);

    // Every listed exception, to tell those that no longer happen.
    const ListedException* listedExceptions(size_t& count);
}
