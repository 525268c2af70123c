/*
 * Checks RgbByteRows::reorder, which copies a row of pixels while changing pixel size, channel
 * order and alpha. Each combination gets one random source row, which every usable form converts
 * into a fresh target. The target is then compared byte by byte with the channel rule written out
 * in the test, so the forms are judged independently of each other.
 */
#include <QuenvarImages/RgbByteRows.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace qvImages;

// Random rows of every source pixel size, target size, channel order and alpha rule, at lengths around the
// vector width: each form writes the channel rule's bytes and nothing past the row.
TEST(RgbByteRows, FormsWriteTheChannelRuleOnRandomRows)
{
    std::vector<YuvRgbRows::FORM> forms{YuvRgbRows::PLAIN};
    // Without AVX2 the test still runs, with the plain form alone.
    if (YuvRgbRows::isFormUsable(YuvRgbRows::AVX2))
        forms.push_back(YuvRgbRows::AVX2);
    std::mt19937 random(3);
    for (unsigned int count : {1u, 15u, 16u, 17u, 32u, 33u, 47u, 250u})
        for (unsigned int sourceBytes : {3u, 4u, 5u})
            for (unsigned int targetBytes : {3u, 4u})
                for (bool exchange : {false, true})
                    for (bool keepAlpha : {false, true})
                    {
                        // Alpha can be kept only if both sides have a fourth byte.
                        if (keepAlpha && (sourceBytes < 4 || targetBytes < 4))
                            continue;
                        SCOPED_TRACE(::testing::Message() << count << " pixels, " << sourceBytes << " -> " << targetBytes
                                                          << (exchange ? ", exchanged" : "") << (keepAlpha ? ", alpha" : ""));
                        // Sized exactly to the row, with no spare bytes at the end for a form to
                        // read.
                        std::vector<unsigned char> source(static_cast<size_t>(count) * sourceBytes);
                        for (unsigned char& b : source)
                            b = static_cast<unsigned char>(random() & 0xFF);
                        const RgbByteRows::Layout layout{sourceBytes, targetBytes, exchange, keepAlpha};
                        for (YuvRgbRows::FORM form : forms)
                        {
                            SCOPED_TRACE(form);
                            // The 16 extra bytes catch a vector store that runs past the last
                            // pixel, such as one writing 16 bytes for a 15-byte row.
                            std::vector<unsigned char> target(static_cast<size_t>(count) * targetBytes + 16, 0xAB);
                            RgbByteRows::reorder(form, source.data(), target.data(), count, layout);
                            for (unsigned int x = 0; x < count; ++x)
                            {
                                const unsigned char* in = &source[static_cast<size_t>(x) * sourceBytes];
                                const unsigned char* out = &target[static_cast<size_t>(x) * targetBytes];
                                // An exchange swaps the first and third channels; the middle one
                                // stays.
                                ASSERT_EQ(out[0], in[exchange ? 2 : 0]) << "pixel " << x;
                                ASSERT_EQ(out[1], in[1]) << "pixel " << x;
                                ASSERT_EQ(out[2], in[exchange ? 0 : 2]) << "pixel " << x;
                                if (targetBytes == 4)
                                {
                                    // Without keepAlpha the fourth byte is 255, even when the
                                    // source has a fourth byte of its own. The fifth byte of a
                                    // five-byte source is skipped.
                                    ASSERT_EQ(out[3], keepAlpha ? in[3] : 255) << "pixel " << x;
                                }
                            }
                            for (size_t i = static_cast<size_t>(count) * targetBytes; i < target.size(); ++i)
                                ASSERT_EQ(target[i], 0xAB) << "byte " << i << " past the row";
                        }
                    }
}
