#pragma once

#include <cstddef>

namespace qvCalverin::shaderSources
{
    // A shader text joined from pieces at compile time: a piece several programs share is written once, and
    // each program's text is still one constant, set before any static initialiser runs.
    template <size_t N>
    struct JoinedText
    {
        char text[N];
    };

    template <size_t N>
    constexpr void appendText(char* out, size_t& at, const char (&part)[N])
    {
        for (size_t index = 0; index + 1 < N; ++index)
            out[at++] = part[index];
    }

    // Each part without its terminating NUL, one NUL at the end.
    template <size_t... N>
    constexpr JoinedText<(N + ...) - sizeof...(N) + 1> joinTexts(const char (&... parts)[N])
    {
        JoinedText<(N + ...) - sizeof...(N) + 1> joined{};
        size_t at = 0;
        (appendText(joined.text, at, parts), ...);
        joined.text[at] = '\0';
        return joined;
    }
}
