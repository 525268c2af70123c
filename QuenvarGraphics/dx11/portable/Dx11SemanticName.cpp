/*
 * Finds the trailing digits by scanning back from the end, then reads them forwards as the index:
 * TEXCOORD12 splits at position 8 into TEXCOORD and 12.
 */
#include <QuenvarGraphics/dx11/portable/Dx11SemanticName.h>

namespace qvGraphics
{
    namespace dx11
    {
        SemanticName splitSemanticName(const qvMemory::StringView& text)
        {
            const char* characters = text.getData();
            size_t digitsStart = text.getSize();
            while (digitsStart > 0 && characters[digitsStart - 1] >= '0' && characters[digitsStart - 1] <= '9')
                --digitsStart;
            // An empty text also ends here, with index 0.
            if (digitsStart == 0 || digitsStart == text.getSize())
                return SemanticName{text, 0};
            // Saturates instead of wrapping: an index that large fails the layout creation, as it should.
            const unsigned long long limit = 0xffffffffull;
            unsigned long long index = 0;
            // Stopping at the limit keeps the 64-bit value from overflowing, however many digits
            // follow.
            for (size_t i = digitsStart; i < text.getSize() && index < limit; ++i)
                index = index * 10 + static_cast<unsigned>(characters[i] - '0');
            return SemanticName{qvMemory::StringView(characters, digitsStart), static_cast<unsigned int>(index < limit ? index : limit)};
        }
    }
}
