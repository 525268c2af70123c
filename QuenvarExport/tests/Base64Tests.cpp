/*
 * Checks the encoder and decoder against fixed texts, round trips and refused input. Two small
 * helpers turn a std::string into the byte view the coder takes and its buffer back into a string,
 * so the tests compare plain strings. The last test also hooks a logger into LogManager to see
 * what refused input reports.
 */
#include <QuenvarExport/Base64Encoder.h>
#include <QuenvarExport/LogManager.h>

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <string>

using namespace qvExport;

namespace
{
    std::string run(qvMemory::Buffer (*operation)(const qvMemory::BufferView<unsigned char>&), std::string input)
    {
        // For an empty input, input[0] still names the string's terminator, so taking its address
        // is valid; the view's size is then 0.
        qvMemory::BufferView<unsigned char> view(reinterpret_cast<unsigned char*>(&input[0]), input.size());
        const qvMemory::Buffer output = operation(view);
        return std::string(reinterpret_cast<const char*>(output.getData()), output.getSize());
    }

    std::string encode(const std::string& bytes) { return run(&Base64Encoder::encode, bytes); }
    std::string decode(const std::string& text) { return run(&Base64Encoder::decode, text); }
}

TEST(Base64Test, Rfc4648VectorsBothWays)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, coded] : vectors)
    {
        EXPECT_EQ(encode(plain), coded) << plain;
        EXPECT_EQ(decode(coded), plain) << coded;
    }
}

TEST(Base64Test, EveryByteValueRoundTrips)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    for (size_t size : {254u, 255u, 256u})
    {
        // The sizes leave remainders 2, 0 and 1 modulo 3, so the texts end in one, no and two '='.
        const std::string bytes = all.substr(0, size);
        const std::string text = encode(bytes);
        EXPECT_EQ(text.size(), (size + 2) / 3 * 4);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(decode(text), bytes);
    }
    // The bits 11111011 11111111 split into 62, 63 and 60 (padded with two zero bits): '+', '/'
    // and '8'.
    EXPECT_EQ(encode("\xfb\xff"), "+/8=");
}

TEST(Base64Test, UnpaddedAndShortInput)
{
    EXPECT_EQ(decode("Zm9vYg"), "foob");
    EXPECT_EQ(decode("Zm9vYmE"), "fooba");
    EXPECT_EQ(decode("Zm9vY"), "foo"); // a single leftover character is ignored
    EXPECT_EQ(decode("Z"), "");
    EXPECT_EQ(decode("QQ=="), "A");
    EXPECT_EQ(decode("QUI="), "AB");
}

TEST(Base64Test, CharactersOutsideTheAlphabetGiveAnEmptyBufferAndAMessage)
{
    qvTestSupport::CapturingLogger logger;
    LogManager::getInstanceRef().setReceiver(&logger);
    for (const char* text : {"Zm9v Yg==", "Zm9v\nYmFy", "Zm9-", "Zm9_", "Zm9v=Yg=", "=m9v", "Zm9v\xc3\xa9"})
        EXPECT_EQ(decode(text), "") << text;
    const std::string withNul("Zm\0v", 4);
    EXPECT_EQ(decode(withNul), "");
    // Detached while the local logger is still alive, so that no later message goes to a dead
    // object.
    LogManager::getInstanceRef().setReceiver(nullptr);
    // Seven texts and the one with a NUL: one message for each refused decode.
    ASSERT_EQ(logger.entries.size(), 8u);
    for (const auto& entry : logger.entries)
        EXPECT_EQ(entry.source, "Base64Encoder");
    EXPECT_NE(logger.entries[0].message.find("32 at offset 4"), std::string::npos);
}
