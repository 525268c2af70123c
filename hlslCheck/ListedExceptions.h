#pragma once

#include <string>

namespace qvHlslCheck
{
    // A refusal of glslang's own where the platform's HLSL compiler accepts the text: the program (by the
    // start of its name), the stage, a piece of glslang's message, and why it is no fault of the text.
    struct ListedException
    {
        const char* program;
        const char* stage;
        const char* message;
        const char* reason;
    };

    // The exception a failed stage's output matches, or null.
    const ListedException* findListedException(const std::string& program, const std::string& stage, const std::string& output);

    // Every listed exception, to tell those that no longer happen.
    const ListedException* listedExceptions(size_t& count);
}
