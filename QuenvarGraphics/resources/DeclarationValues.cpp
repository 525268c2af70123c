#include <QuenvarGraphics/resources/DeclarationValues.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qvGraphics
{
    namespace declaration
    {
        qvMemory::String formatFloats(const float* values, size_t count)
        {
            std::string text;
            for (size_t i = 0; i < count; ++i)
            {
                char number[32];
                const int size = std::snprintf(number, sizeof number, "%.9g", static_cast<double>(values[i]));
                if (i != 0)
                    text += ", ";
                text.append(number, size > 0 ? static_cast<size_t>(size) : 0);
            }
            return qvMemory::String(text.data(), text.size());
        }

        void parseFloats(const qvMemory::StringView& text, float* values, size_t count)
        {
            for (size_t i = 0; i < count; ++i)
                values[i] = 0.f;
            parseFloatsOver(text, values, count);
        }

        void parseFloatsOver(const qvMemory::StringView& text, float* values, size_t count)
        {
            if (text.getSize() == 0)
                return;
            size_t start = 0;
            for (size_t i = 0; i < count && start <= text.getSize(); ++i)
            {
                size_t end = start;
                while (end < text.getSize() && text[end] != ',')
                    ++end;
                const std::string piece(text.getData() + start, end - start);
                values[i] = static_cast<float>(std::strtod(piece.c_str(), nullptr));
                start = end + 1;
            }
        }
    }
}
